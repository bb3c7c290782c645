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
#include "engine/voice/UnisonStackRows-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The members' sums finished into their frames: all four members side by side where every one
// is finished, else member by member. The frames are read through locals: stores through them
// would otherwise make every sample reload the stacks' fields.
template <bool kNoisy>
HWY_INLINE void FinishStacks(const UnisonStacks& s)
{
    float (*const frames)[2 * UnisonStacks::kMembers] = s.frames;
    const std::uint32_t samples = s.samples;
    std::uint32_t j = 0;
#if HWY_TARGET != HWY_SCALAR
    if (s.finished == 0xFu) {
        const hn::FixedTag<float, 4> d4;
        const auto level = hn::Load(d4, s.level);
        for (; j < samples; ++j) {
            auto left = hn::Load(d4, s.left[j]);
            auto right = hn::Load(d4, s.right[j]);
            if constexpr (kNoisy) {
                left = hn::Add(left, hn::Load(d4, s.noiseLeft[j]));
                right = hn::Add(right, hn::Load(d4, s.noiseRight[j]));
            }
            left = hn::Mul(left, level);
            right = hn::Mul(right, level);
            hn::StoreU(hn::InterleaveLower(d4, left, right), d4, frames[j]);
            hn::StoreU(hn::InterleaveUpper(d4, left, right), d4, frames[j] + 4);
        }
    }
#endif
    for (unsigned rest = s.finished; rest != 0; rest &= rest - 1) {
        const int m = hwy::Num0BitsBelowLS1Bit_Nonzero32(rest);
        const float level = s.level[m];
        for (std::uint32_t k = j; k < samples; ++k) {
            float left = s.left[k][m], right = s.right[k][m];
            if constexpr (kNoisy) {
                left = left + s.noiseLeft[k][m];
                right = right + s.noiseRight[k][m];
            }
            frames[k][2 * m] = left * level;
            frames[k][2 * m + 1] = right * level;
        }
    }
}

// Whether any member's weight is not 0 (as `!= 0.0f` asks: NaN is, -0 is not).
HWY_INLINE bool AnyNonZero(const float (&weights)[UnisonStacks::kMembers])
{
#if HWY_TARGET != HWY_SCALAR
    const hn::FixedTag<float, UnisonStacks::kMembers> d4;
    return !hn::AllTrue(d4, hn::Eq(hn::Load(d4, weights), hn::Zero(d4)));
#else
    return std::any_of(weights, weights + UnisonStacks::kMembers, [](float w) { return w != 0.0f; });
#endif
}

// The sums start from +0, as each voice's own sum does. Where the stacks run (AVX2 and wider),
// the sets of waves that unison patches commonly weigh run with their tests folded away; any
// other set tests its parts on every sample.
void RenderUnisonStacksImpl(UnisonStacks& s)
{
    const unsigned parts = PartsOf(AnyNonZero(s.saw), AnyNonZero(s.sine), AnyNonZero(s.square),
                                   AnyNonZero(s.triangle), AnyNonZero(s.level2), static_cast<ClassicWave>(s.wave2));
    std::fill(s.left[0], s.left[0] + s.samples * UnisonStacks::kMembers, 0.0f);
    std::fill(s.right[0], s.right[0] + s.samples * UnisonStacks::kMembers, 0.0f);
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    switch (parts) {
    case kSaw: RunRows(s, std::integral_constant<unsigned, kSaw>()); break;
    case kSaw | kSine: RunRows(s, std::integral_constant<unsigned, kSaw | kSine>()); break;
    case kSaw | kSine | kSquare: RunDefaultWaveRows(s); break;
    case kSaw | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kSaw2>()); break;
    case kSaw | kSine | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kSine | kSaw2>()); break;
    case kSaw | kSquare | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kSquare | kSaw2>()); break;
    case kSaw | kTriangle | kSaw2: RunRows(s, std::integral_constant<unsigned, kSaw | kTriangle | kSaw2>()); break;
    default: RunRows(s, parts); break;
    }
#else
    RunRows(s, parts);
#endif
    if (s.noisy)
        FinishStacks<true>(s);
    else
        FinishStacks<false>(s);
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RenderUnisonStacksImpl);

void RenderUnisonStacks(UnisonStacks& s) { HWY_DYNAMIC_DISPATCH(RenderUnisonStacksImpl)(s); }

} // namespace kestrune::dsp
#endif
