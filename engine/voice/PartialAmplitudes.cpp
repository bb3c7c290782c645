/*
 * Computes each partial's amplitude as its odd or even weight, optionally varied by a sine, over
 * its slope power. AmplitudesImpl turns the two null checks into template arguments, so the loop
 * in Weigh does not branch on them. Choose picks which target's build the caller gets.
 */
#include "engine/voice/PartialAmplitudes.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/PartialAmplitudes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::partial_amplitudes::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 8 lanes, so that the vectors tile the partials (a multiple of 8).
using D = hn::CappedTag<double, 8>;

// Works in whole vectors from in.from, so the last one may read and write past count: from 0 with
// 4 lanes and a count of 13, it covers partials 12 to 15.
template <bool kVaried, bool kNarrow>
HWY_INLINE void Weigh(const AmplitudeInputs& in, float* HWY_RESTRICT amplitudes, double* HWY_RESTRICT wide)
{
    const D d;
    const hn::Rebind<float, D> df;
    constexpr std::size_t N = hn::MaxLanes(D());
    // The weights of partials i, i + 1, .. from pattern + i % 2 (partial 0 is harmonic 1, odd).
    double pattern[N + 1];
    for (std::size_t k = 0; k <= N; ++k)
        pattern[k] = k % 2 == 0 ? in.oddWeight : in.evenWeight;
    const auto shimmer = hn::Set(d, in.shimmer);
    for (std::size_t i = in.from; i < in.count; i += N) {
        // An odd start reads up to pattern[N], hence the extra element. With 4 lanes, i = 3 begins
        // at the even weight, as partial 3 is harmonic 4.
        const auto weight = hn::LoadU(d, pattern + i % 2);
        auto numerator = weight;
        if constexpr (kVaried) {
            const auto sine = hn::LoadU(d, in.variationSines + i);
            // The factor is 1 + 0.18 * shimmer * sine: a shimmer of 0.5 at a sine of 1 gives 1.09.
            numerator = hn::Mul(hn::Add(hn::Mul(hn::Mul(sine, shimmer), hn::Set(d, 0.18)), hn::Set(d, 1.0)), weight);
        }
        const auto amplitude = hn::DemoteTo(df, hn::Div(numerator, hn::LoadU(d, in.slopePowers + i)));
        if constexpr (kNarrow)
            hn::StoreU(amplitude, df, amplitudes + i);
        // Widened from the rounded float, not the quotient, so both outputs hold equal values.
        hn::StoreU(hn::PromoteTo(d, amplitude), d, wide + i);
    }
}

void AmplitudesImpl(const AmplitudeInputs& in, float* amplitudes, double* wide)
{
    const bool varied = in.variationSines != nullptr;
    if (amplitudes != nullptr) {
        if (varied)
            Weigh<true, true>(in, amplitudes, wide);
        else
            Weigh<false, true>(in, amplitudes, wide);
    } else if (varied) {
        Weigh<true, false>(in, amplitudes, wide);
    } else {
        Weigh<false, false>(in, amplitudes, wide);
    }
}

} // namespace kestrune::dsp::partial_amplitudes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp::partial_amplitudes {

HWY_EXPORT(AmplitudesImpl);

Function Choose(bool vectors)
{
    // Without vectors, this is the build for the compiler's baseline target, with no choice at run
    // time.
    if (!vectors)
        return &HWY_STATIC_DISPATCH(AmplitudesImpl);
    return ChosenEntry(HWY_DISPATCH_TABLE(AmplitudesImpl));
}

} // namespace kestrune::dsp::partial_amplitudes
#endif
