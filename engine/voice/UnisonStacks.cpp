#include "engine/voice/UnisonWaves.h"

#include <algorithm>
#include <type_traits>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/UnisonStacks.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/UnisonSample-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// A row's (or two rows') centre gains and pans, and whether any gain is not 1 (times 1 changes
// nothing).
template <class DD>
struct Gains {
    lane::VF<DD> gain, panLeft, panRight;
    bool gained;
};

template <class DD>
HWY_INLINE Gains<DD> LoadGains(DD, const UnisonStacks& s, std::uint32_t at)
{
    const lane::FloatOf<DD> df;
    const auto gain = hn::Load(df, s.gain + at);
    return {gain, hn::Load(df, s.panLeft + at), hn::Load(df, s.panRight + at),
            !hn::AllTrue(df, hn::Eq(gain, hn::Set(df, 1.0f)))};
}

// One row of the stacks (unison voice `row` of the members from m0, as many as a vector of d
// holds) over the run, each sample added into the members' sums, which start at +0, so that each
// member's sum runs over its voices in voice order as RenderUnisonRun's does.
template <class DD, class Parts>
HWY_INLINE void RunRow(DD d, UnisonStacks& s, Parts parts, std::uint32_t row, std::uint32_t m0)
{
    const lane::FloatOf<DD> df;
    const std::uint32_t at = row * UnisonStacks::kMembers + m0;
    States<DD> o = LoadStates(d, s, at);
    const Weights<DD> w{hn::Load(df, s.saw + m0),        hn::Load(df, s.sine + m0),   hn::Load(df, s.square + m0),
                        hn::Load(df, s.triangle + m0),   hn::Load(df, s.normaliser + m0),
                        hn::Load(df, s.level1 + m0),     hn::Load(df, s.level2 + m0)};
    const Gains<DD> g = LoadGains(d, s, at);
    EachSample(d, parts, o, s.samples, [&](auto clear, std::uint32_t j) HWY_ATTR {
        auto x = UnisonSample<decltype(clear)::value>(d, parts, w, o);
        if (g.gained)
            x = hn::Mul(x, g.gain);
        float* left = s.left[j] + m0;
        float* right = s.right[j] + m0;
        const auto sumLeft = hn::Load(df, left);
        const auto sumRight = hn::Load(df, right);
        hn::Store(hn::Add(sumLeft, hn::Mul(x, g.panLeft)), df, left);
        hn::Store(hn::Add(sumRight, hn::Mul(x, g.panRight)), df, right);
        Advance<decltype(clear)::value>(d, parts, o);
    });
    StoreStates(d, o, s, at);
}

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
// Two rows at once where the target has eight doubles to a vector: row `row` in the lower half,
// the next in the upper, each sample's lower half added into the sums before the upper, so each
// member's voices still add in voice order.
template <class Parts>
HWY_INLINE void RunRowPair(UnisonStacks& s, Parts parts, std::uint32_t row)
{
    using D8 = hn::FixedTag<double, 8>;
    const D8 d;
    const lane::FloatOf<D8> df;
    const hn::FixedTag<float, 4> d4;
    const std::uint32_t at = row * UnisonStacks::kMembers;
    States<D8> o = LoadStates(d, s, at);
    const auto twice = [&](const float* x) HWY_ATTR {
        const auto v = hn::Load(d4, x);
        return hn::Combine(df, v, v);
    };
    const Weights<D8> w{twice(s.saw),        twice(s.sine),   twice(s.square), twice(s.triangle),
                        twice(s.normaliser), twice(s.level1), twice(s.level2)};
    const Gains<D8> g = LoadGains(d, s, at);
    EachSample(d, parts, o, s.samples, [&](auto clear, std::uint32_t j) HWY_ATTR {
        auto x = UnisonSample<decltype(clear)::value>(d, parts, w, o);
        if (g.gained)
            x = hn::Mul(x, g.gain);
        const auto l = hn::Mul(x, g.panLeft);
        const auto r = hn::Mul(x, g.panRight);
        auto sumLeft = hn::Load(d4, s.left[j]);
        auto sumRight = hn::Load(d4, s.right[j]);
        sumLeft = hn::Add(hn::Add(sumLeft, hn::LowerHalf(d4, l)), hn::UpperHalf(d4, l));
        sumRight = hn::Add(hn::Add(sumRight, hn::LowerHalf(d4, r)), hn::UpperHalf(d4, r));
        hn::Store(sumLeft, d4, s.left[j]);
        hn::Store(sumRight, d4, s.right[j]);
        Advance<decltype(clear)::value>(d, parts, o);
    });
    StoreStates(d, o, s, at);
}
#endif

// The members' sums finished into their frames: all four members side by side where every one
// is finished, else member by member.
HWY_INLINE void FinishStacks(UnisonStacks& s)
{
    std::uint32_t j = 0;
#if HWY_TARGET != HWY_SCALAR
    if (s.finished == 0xFu) {
        const hn::FixedTag<float, 4> d4;
        const auto level = hn::Load(d4, s.level);
        for (; j < s.samples; ++j) {
            auto left = hn::Load(d4, s.left[j]);
            auto right = hn::Load(d4, s.right[j]);
            if (s.noisy) {
                left = hn::Add(left, hn::Load(d4, s.noiseLeft[j]));
                right = hn::Add(right, hn::Load(d4, s.noiseRight[j]));
            }
            left = hn::Mul(left, level);
            right = hn::Mul(right, level);
            hn::StoreU(hn::InterleaveLower(d4, left, right), d4, s.frames[j]);
            hn::StoreU(hn::InterleaveUpper(d4, left, right), d4, s.frames[j] + 4);
        }
    }
#endif
    for (unsigned rest = s.finished; rest != 0; rest &= rest - 1) {
        const int m = hwy::Num0BitsBelowLS1Bit_Nonzero32(rest);
        for (std::uint32_t k = j; k < s.samples; ++k) {
            float left = s.left[k][m], right = s.right[k][m];
            if (s.noisy) {
                left = left + s.noiseLeft[k][m];
                right = right + s.noiseRight[k][m];
            }
            s.frames[k][2 * m] = left * s.level[m];
            s.frames[k][2 * m + 1] = right * s.level[m];
        }
    }
}

// Row after row, four doubles to a vector at most, or two rows to a vector of eight: a row is one
// unison voice of every member. An odd last row takes four doubles, not half of a pair of rows.
template <class Parts>
HWY_INLINE void RunRows(UnisonStacks& s, Parts parts)
{
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    std::uint32_t row = 0;
    for (; row + 2 <= s.rows; row += 2)
        RunRowPair(s, parts, row);
    if (row < s.rows)
        RunRow(hn::FixedTag<double, UnisonStacks::kMembers>(), s, parts, row, 0);
#else
    const hn::CappedTag<double, UnisonStacks::kMembers> d;
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(d));
    for (std::uint32_t row = 0; row < s.rows; ++row)
        for (std::uint32_t m0 = 0; m0 < UnisonStacks::kMembers; m0 += n)
            RunRow(d, s, parts, row, m0);
#endif
}

// The sums start from +0, as each voice's own sum does. Where the stacks run (AVX2 and wider),
// the sets of waves that unison patches commonly weigh run with their tests folded away; any
// other set tests its parts on every sample.
void RenderUnisonStacksImpl(UnisonStacks& s)
{
    bool saw = false, sine = false, square = false, triangle = false, level2On = false;
    for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m) {
        saw = saw || s.saw[m] != 0.0f;
        sine = sine || s.sine[m] != 0.0f;
        square = square || s.square[m] != 0.0f;
        triangle = triangle || s.triangle[m] != 0.0f;
        level2On = level2On || s.level2[m] != 0.0f;
    }
    const unsigned parts = PartsOf(saw, sine, square, triangle, level2On, static_cast<ClassicWave>(s.wave2));
    std::fill(s.left[0], s.left[0] + s.samples * UnisonStacks::kMembers, 0.0f);
    std::fill(s.right[0], s.right[0] + s.samples * UnisonStacks::kMembers, 0.0f);
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    switch (parts) {
    case kSaw: RunRows(s, std::integral_constant<unsigned, kSaw>()); break;
    case kSaw | kSine: RunRows(s, std::integral_constant<unsigned, kSaw | kSine>()); break;
    case kSaw | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kSaw2>()); break;
    case kSaw | kSine | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kSine | kSaw2>()); break;
    case kSaw | kSquare | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kSquare | kSaw2>()); break;
    case kSaw | kTriangle | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kTriangle | kSaw2>()); break;
    default: RunRows(s, parts); break;
    }
#else
    RunRows(s, parts);
#endif
    FinishStacks(s);
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RenderUnisonStacksImpl);

void RenderUnisonStacks(UnisonStacks& s) { HWY_DYNAMIC_DISPATCH(RenderUnisonStacksImpl)(s); }

} // namespace kestrune::dsp
#endif
