// The rows of the unison stacks (UnisonStacks.cpp): one unison voice of every member at a time,
// over the run, each sample added into the members' sums. Shared by the stacks' dispatch unit and
// the unit of the commonest set of waves, which each compile the rows for their own sets.
// Re-included once per target (Highway's foreach_target pattern), after UnisonSample-inl.h.

#include "engine/voice/UnisonWaves.h"

#include <cstdint>

#if defined(KESTRUNE_UNISON_STACK_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KESTRUNE_UNISON_STACK_ROWS_INL_H_
#undef KESTRUNE_UNISON_STACK_ROWS_INL_H_
#else
#define KESTRUNE_UNISON_STACK_ROWS_INL_H_
#endif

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

// The members' weights from m0, as many as a vector of d holds: the same on every row.
template <class DD>
HWY_INLINE Weights<DD> LoadWeights(DD, const UnisonStacks& s, std::uint32_t m0)
{
    const lane::FloatOf<DD> df;
    return {hn::Load(df, s.saw + m0),      hn::Load(df, s.sine + m0),       hn::Load(df, s.square + m0),
            hn::Load(df, s.triangle + m0), hn::Load(df, s.normaliser + m0), hn::Load(df, s.level1 + m0),
            hn::Load(df, s.level2 + m0)};
}

// One row of the stacks (unison voice `row` of the members from m0, as many as a vector of d
// holds) over the run, each sample added into the members' sums, which start at +0, so that each
// member's sum runs over its voices in voice order as RenderUnisonRun's does.
template <class DD, class Parts>
HWY_INLINE void RunRow(DD d, UnisonStacks& s, Parts parts, const Weights<DD>& w, std::uint32_t row, std::uint32_t m0)
{
    const lane::FloatOf<DD> df;
    const std::uint32_t at = row * UnisonStacks::kMembers + m0;
    States<DD> o = LoadStates(d, s, at);
    const Gains<DD> g = LoadGains(d, s, at);
    EachSample(d, parts, o, s.samples, [&](auto clear, std::uint32_t j, const auto& held) HWY_ATTR {
        auto x = UnisonSample<decltype(clear)::value>(d, parts, w, o, held);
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
    EachSample(d, parts, o, s.samples, [&](auto clear, std::uint32_t j, const auto& held) HWY_ATTR {
        auto x = UnisonSample<decltype(clear)::value>(d, parts, w, o, held);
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

// Row after row, four doubles to a vector at most, or two rows to a vector of eight: a row is one
// unison voice of every member. An odd last row takes four doubles, not half of a pair of rows.
template <class Parts>
HWY_INLINE void RunRows(UnisonStacks& s, Parts parts)
{
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    std::uint32_t row = 0;
    for (; row + 2 <= s.rows; row += 2)
        RunRowPair(s, parts, row);
    if (row < s.rows) {
        const hn::FixedTag<double, UnisonStacks::kMembers> d;
        RunRow(d, s, parts, LoadWeights(d, s, 0), row, 0);
    }
#else
    // Vectors narrower than the members take them a few at a time, each few's rows in order.
    const hn::CappedTag<double, UnisonStacks::kMembers> d;
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(d));
    for (std::uint32_t m0 = 0; m0 < UnisonStacks::kMembers; m0 += n) {
        const auto w = LoadWeights(d, s, m0);
        for (std::uint32_t row = 0; row < s.rows; ++row)
            RunRow(d, s, parts, w, row, m0);
    }
#endif
}
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
// RunRows for the waves of the default patch, a saw, a sine and a square on the first oscillator
// and no second (UnisonStackDefaultWaves.cpp).
void RunDefaultWaveRows(UnisonStacks& s);
#endif

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif // KESTRUNE_UNISON_STACK_ROWS_INL_H_
