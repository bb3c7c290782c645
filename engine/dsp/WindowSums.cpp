/*
 * Computes FIR sums of float samples held as doubles, either over separate windows of six-channel
 * rows or over successive windows along one line. The run-time counts of channels, windows and
 * lanes pass through switches that turn them into template arguments, so the innermost loops have
 * fixed bounds. Both kernels keep an even-row and an odd-row sum per vector, add the two at the
 * end and only then narrow to float. The kernels are compiled once per Highway target, and the
 * Choose functions return an entry of the resulting tables.
 */
#include "engine/dsp/WindowSums.h"

#include <type_traits>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/WindowSums.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The products of float samples with float coefficients are exact in double, so a fused
// multiply-add rounds as the separate multiply and add do.
template <int Count, int Channels>
HWY_INLINE void SumWindows(const double* const* windows, const double* c, std::uint32_t first, std::uint32_t last,
                           float* const* out)
{
    // No wider than the channels of a row.
    const hn::CappedTag<double, 4> d;
    const hn::Rebind<float, decltype(d)> df;
    constexpr int n = static_cast<int>(hn::MaxLanes(d));
    // Rounded up, so the last vector may reach past the channels: 6 channels take 2 vectors of 4
    // lanes, and the second loads 2 doubles of the next row. This is why a row must exist after
    // the last one summed.
    constexpr int kVectors = (Channels + n - 1) / n;
    constexpr std::ptrdiff_t kRow = kWindowRowWidth;
    // Both ends count: first = 3 and last = 7 give 5 rows, which are two pairs and one leftover.
    const std::uint32_t rows = last - first + 1;
    hn::Vec<decltype(d)> even[Count][kVectors];
    hn::Vec<decltype(d)> odd[Count][kVectors];
    const double* w[Count];
    for (int v = 0; v < Count; ++v) {
        w[v] = windows[v] + first * kRow;
        for (int i = 0; i < kVectors; ++i)
            even[v][i] = odd[v][i] = hn::Zero(d);
    }
    // Rows and coefficients share the index j, so both pointers skip the same `first` entries.
    const double* k = c + first;
    std::ptrdiff_t offset = 0;
    // The two sums do not depend on each other, so the odd row's multiply-add need not wait for
    // the even row's. Changing how rows are split between them would change the rounding of the
    // result.
    for (std::uint32_t pairs = rows / 2; pairs > 0; --pairs, offset += 2 * kRow, k += 2) {
        const auto k0 = hn::Set(d, k[0]);
        const auto k1 = hn::Set(d, k[1]);
        for (int v = 0; v < Count; ++v) {
            for (int i = 0; i < kVectors; ++i) {
                even[v][i] = hn::MulAdd(k0, hn::LoadU(d, w[v] + offset + i * n), even[v][i]);
                odd[v][i] = hn::MulAdd(k1, hn::LoadU(d, w[v] + offset + kRow + i * n), odd[v][i]);
            }
        }
    }
    // The leftover row lies an even number of rows after `first`, so it belongs to the even sum.
    if ((rows & 1u) != 0) {
        const auto k0 = hn::Set(d, k[0]);
        for (int v = 0; v < Count; ++v)
            for (int i = 0; i < kVectors; ++i)
                even[v][i] = hn::MulAdd(k0, hn::LoadU(d, w[v] + offset + i * n), even[v][i]);
    }
    for (int v = 0; v < Count; ++v) {
        // The full vectors go to a scratch array first because they can be wider than the output:
        // 6 channels in 4-lane vectors fill 8 floats, of which 6 are copied. Storing straight to
        // out[v] would write past its channels.
        HWY_ALIGN float sums[kVectors * n];
        for (int i = 0; i < kVectors; ++i)
            hn::Store(hn::DemoteTo(df, hn::Add(even[v][i], odd[v][i])), df, sums + i * n);
        for (int ch = 0; ch < Channels; ++ch)
            out[v][ch] = sums[ch];
    }
}

template <int Channels>
HWY_INLINE void SumAll(const double* const* windows, int count, const double* c, std::uint32_t first,
                       std::uint32_t last, float* const* out)
{
    // Eleven windows run as 4 + 4 + 3. A count of zero or less writes nothing.
    for (; count >= 4; count -= 4, windows += 4, out += 4)
        SumWindows<4, Channels>(windows, c, first, last, out);
    switch (count) {
    case 3: SumWindows<3, Channels>(windows, c, first, last, out); break;
    case 2: SumWindows<2, Channels>(windows, c, first, last, out); break;
    case 1: SumWindows<1, Channels>(windows, c, first, last, out); break;
    default: break;
    }
}

void WindowSumsImpl(const double* const* windows, int count, int channels, const double* c, std::uint32_t first,
                    std::uint32_t last, float* const* out)
{
    // Any other channel count leaves the outputs untouched.
    switch (channels) {
    case 2: SumAll<2>(windows, count, c, first, last, out); break;
    case 4: SumAll<4>(windows, count, c, first, last, out); break;
    case 6: SumAll<6>(windows, count, c, first, last, out); break;
    default: break;
    }
}

// Each output's window of a line, lane by lane the operations of SumWindows. The products of float
// samples with float coefficients are exact in double, so a fused multiply-add rounds as the
// separate multiply and add do. Blocks of eight lanes (a channel pair of four voices each), of
// which the first PerBlock vectors are summed; Outputs outputs at a time, which share each
// coefficient (every lane's sum still takes its rows in the same order).
template <int Blocks, int PerBlock, int Outputs>
HWY_INLINE void SumLineOutputs(const double* line, std::size_t stride, std::uint32_t factor, const double* c,
                               std::uint32_t first, std::uint32_t last, float* out, std::size_t outStride)
{
    const hn::CappedTag<double, 8> d;
    const hn::Rebind<float, decltype(d)> df;
    constexpr int n = static_cast<int>(hn::MaxLanes(d));
    constexpr int kVectors = Blocks * PerBlock;
    static_assert(PerBlock * n <= 8);
    // Maps a vector's number to its first lane, skipping the unsummed tail of each block. With n =
    // 2 and PerBlock = 3, vector 4 is the second of block 1 and starts at lane 8 + 2 = 10.
    const auto at = [](int v) { return v / PerBlock * 8 + v % PerBlock * n; };
    const std::uint32_t rows = last - first + 1;
    const std::size_t apart = static_cast<std::size_t>(factor) * stride; // from one output's window to the next
    // With factor 2 and first 3, output 0 begins at row 4 and output 1 at row 6.
    const double* w = line + (static_cast<std::size_t>(factor) - 1 + first) * stride;
    hn::Vec<decltype(d)> even[Outputs][kVectors];
    hn::Vec<decltype(d)> odd[Outputs][kVectors];
    for (int o = 0; o < Outputs; ++o)
        for (int v = 0; v < kVectors; ++v)
            even[o][v] = odd[o][v] = hn::Zero(d);
    const double* k = c + first;
#if HWY_COMPILER_GCC_ACTUAL || HWY_COMPILER_CLANG
#pragma GCC unroll 4
#endif
    for (std::uint32_t pairs = rows / 2; pairs > 0; --pairs, w += 2 * stride, k += 2) {
        const auto k0 = hn::Set(d, k[0]);
        const auto k1 = hn::Set(d, k[1]);
        for (int o = 0; o < Outputs; ++o) {
            for (int v = 0; v < kVectors; ++v) {
                // Neighbouring outputs apply the same coefficient to rows `factor` apart, so one
                // broadcast serves them all.
                even[o][v] = hn::MulAdd(k0, hn::LoadU(d, w + o * apart + at(v)), even[o][v]);
                odd[o][v] = hn::MulAdd(k1, hn::LoadU(d, w + o * apart + stride + at(v)), odd[o][v]);
            }
        }
    }
    if ((rows & 1u) != 0) {
        const auto k0 = hn::Set(d, k[0]);
        for (int o = 0; o < Outputs; ++o)
            for (int v = 0; v < kVectors; ++v)
                even[o][v] = hn::MulAdd(k0, hn::LoadU(d, w + o * apart + at(v)), even[o][v]);
    }
    // Whole vectors are stored: with used = 3 and 4 lanes, lanes 0 to 3 of each block are written
    // and 4 to 7 keep their old contents.
    for (int o = 0; o < Outputs; ++o)
        for (int v = 0; v < kVectors; ++v)
            hn::StoreU(hn::DemoteTo(df, hn::Add(even[o][v], odd[o][v])), df, out + o * outStride + at(v));
}

template <int Blocks, int PerBlock>
HWY_INLINE void SumLine(const double* line, std::size_t stride, std::uint32_t outputs, std::uint32_t factor,
                        const double* c, std::uint32_t first, std::uint32_t last, float* out, std::size_t outStride)
{
    constexpr int kVectors = Blocks * PerBlock;
    // Four or two outputs at a time while their sums and the two coefficients fit in the registers.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    constexpr int kRegisters = 32;
#else
    constexpr int kRegisters = 16;
#endif
    // Each output needs two sums per vector, and two registers go to k0 and k1. With 16 registers,
    // one vector needs 8 + 2 = 10 for four outputs, but two vectors would need 18, so they drop to
    // two outputs at 10.
    constexpr int kTogether = 2 * 4 * kVectors + 2 <= kRegisters ? 4 : 2 * 2 * kVectors + 2 <= kRegisters ? 2 : 1;
    const std::size_t apart = static_cast<std::size_t>(factor) * stride;
    std::uint32_t i = 0;
    for (; i + kTogether <= outputs; i += kTogether)
        SumLineOutputs<Blocks, PerBlock, kTogether>(line + i * apart, stride, factor, c, first, last,
                                                    out + i * outStride, outStride);
    // After groups of four up to three outputs remain, so 7 run as 4 + 2 + 1. With smaller groups
    // the loop below is enough.
    if constexpr (kTogether == 4) {
        if (i + 2 <= outputs) {
            SumLineOutputs<Blocks, PerBlock, 2>(line + i * apart, stride, factor, c, first, last, out + i * outStride,
                                                outStride);
            i += 2;
        }
    }
    for (; i < outputs; ++i)
        SumLineOutputs<Blocks, PerBlock, 1>(line + i * apart, stride, factor, c, first, last, out + i * outStride,
                                            outStride);
}

template <int Blocks>
HWY_INLINE void SumLineBlocks(const double* line, std::size_t stride, int used, std::uint32_t outputs,
                              std::uint32_t factor, const double* c, std::uint32_t first, std::uint32_t last,
                              float* out, std::size_t outStride)
{
    constexpr int n = static_cast<int>(hn::MaxLanes(hn::CappedTag<double, 8>()));
    // The vectors that cover the lanes in use of each block.
    const int perBlock = (used + n - 1) / n;
    // The argument's type carries the count, which makes it usable as a template argument. The
    // constexpr test drops counts wider than a block, such as 3 vectors of 4 lanes, which would
    // otherwise fail the static_assert in SumLineOutputs.
    const auto run = [&](auto per) HWY_ATTR {
        constexpr int kPer = decltype(per)::value;
        if constexpr (kPer * n <= 8)
            SumLine<Blocks, kPer>(line, stride, outputs, factor, c, first, last, out, outStride);
    };
    switch (perBlock) {
    case 1: run(std::integral_constant<int, 1>()); break;
    case 2: run(std::integral_constant<int, 2>()); break;
    case 3: run(std::integral_constant<int, 3>()); break;
    case 4: run(std::integral_constant<int, 4>()); break;
    case 5: run(std::integral_constant<int, 5>()); break;
    case 6: run(std::integral_constant<int, 6>()); break;
    case 7: run(std::integral_constant<int, 7>()); break;
    // Reached by 8 vectors of one lane, and by used = 0, which sums the whole block.
    default: run(std::integral_constant<int, 8 / n>()); break;
    }
}

void LineSumsImpl(const double* line, std::size_t stride, int width, int used, std::uint32_t outputs,
                  std::uint32_t factor, const double* c, std::uint32_t first, std::uint32_t last, float* out,
                  std::size_t outStride)
{
    // Only one to three blocks of eight lanes have a build; any other width writes nothing.
    switch (width) {
    case 8: SumLineBlocks<1>(line, stride, used, outputs, factor, c, first, last, out, outStride); break;
    case 16: SumLineBlocks<2>(line, stride, used, outputs, factor, c, first, last, out, outStride); break;
    case 24: SumLineBlocks<3>(line, stride, used, outputs, factor, c, first, last, out, outStride); break;
    default: break;
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp {

// The tables are defined in the part compiled once, after the kernels exist for each target.
HWY_EXPORT(WindowSumsImpl);
HWY_EXPORT(LineSumsImpl);

WindowSumsFunction ChooseWindowSums()
{
    return ChosenEntry(HWY_DISPATCH_TABLE(WindowSumsImpl));
}

LineSumsFunction ChooseLineSums()
{
    return ChosenEntry(HWY_DISPATCH_TABLE(LineSumsImpl));
}

} // namespace kestrune::dsp
#endif
