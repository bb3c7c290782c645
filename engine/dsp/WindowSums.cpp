#include "engine/dsp/WindowSums.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/WindowSums.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <int Count>
HWY_INLINE void SumWindows(const double* const* windows, int channels, const double* c, std::uint32_t first,
                           std::uint32_t last, float* const* out)
{
    // No wider than the channels of a row.
    const hn::CappedTag<double, 4> d;
    const int n = static_cast<int>(hn::Lanes(d));
    constexpr std::ptrdiff_t kRow = kWindowRowWidth;
    const std::uint32_t rows = last - first + 1;
    HWY_ALIGN double sums[Count][8];
    for (int lane = 0; lane < channels; lane += n) {
        const double* w[Count];
        hn::Vec<decltype(d)> even[Count];
        hn::Vec<decltype(d)> odd[Count];
        for (int v = 0; v < Count; ++v) {
            w[v] = windows[v] + first * kRow + lane;
            even[v] = odd[v] = hn::Zero(d);
        }
        const double* k = c + first;
        std::ptrdiff_t offset = 0;
        for (std::uint32_t pairs = rows / 2; pairs > 0; --pairs, offset += 2 * kRow, k += 2) {
            const auto k0 = hn::Set(d, k[0]);
            const auto k1 = hn::Set(d, k[1]);
            for (int v = 0; v < Count; ++v) {
                even[v] = hn::Add(even[v], hn::Mul(k0, hn::LoadU(d, w[v] + offset)));
                odd[v] = hn::Add(odd[v], hn::Mul(k1, hn::LoadU(d, w[v] + offset + kRow)));
            }
        }
        if ((rows & 1u) != 0) {
            const auto k0 = hn::Set(d, k[0]);
            for (int v = 0; v < Count; ++v)
                even[v] = hn::Add(even[v], hn::Mul(k0, hn::LoadU(d, w[v] + offset)));
        }
        for (int v = 0; v < Count; ++v)
            hn::Store(hn::Add(even[v], odd[v]), d, sums[v] + lane);
    }
    for (int v = 0; v < Count; ++v)
        for (int ch = 0; ch < channels; ++ch)
            out[v][ch] = static_cast<float>(sums[v][ch]);
}

void WindowSumsImpl(const double* const* windows, int count, int channels, const double* c, std::uint32_t first,
                    std::uint32_t last, float* const* out)
{
    for (; count >= 4; count -= 4, windows += 4, out += 4)
        SumWindows<4>(windows, channels, c, first, last, out);
    switch (count) {
    case 3: SumWindows<3>(windows, channels, c, first, last, out); break;
    case 2: SumWindows<2>(windows, channels, c, first, last, out); break;
    case 1: SumWindows<1>(windows, channels, c, first, last, out); break;
    default: break;
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(WindowSumsImpl);

void WindowSums(const double* const* windows, int count, int channels, const double* c, std::uint32_t first,
                std::uint32_t last, float* const* out)
{
    HWY_DYNAMIC_DISPATCH(WindowSumsImpl)(windows, count, channels, c, first, last, out);
}

} // namespace kestrune::dsp
#endif
