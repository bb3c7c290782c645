/*
 * Renders one sample of a voice's source. SourceStep picks the route: the routed mix when layered_
 * is set, otherwise a single chain or the hybrid mix, in AVX2 form for all but the subtractive
 * chain when sourceAvx2_ is set. A chain runs its generator first and then RenderSourceLayer with
 * its slot, so the strip's envelopes, meter and sends move on with each call that finds the layer
 * enabled.
 */
#pragma once
// Each source's chain from generator to layer strip, the hybrid mix of all four, and the
// source step of each architecture. Per-sample code, included by the voice render only.
#include "engine/voice/AdditivePartials.h"
#include "engine/voice/ClassicSource.h"
#include "engine/voice/FmOperators.h"
#include "engine/voice/RoutedSourceMix.h"
#include "engine/voice/SourceLayerStrip.h"
#include "engine/voice/Voice.h"
#include "engine/voice/WavetableSourceStep.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

inline StereoSample Voice::SubtractiveChain(const Patch& patch, float env)
{
    return RenderSourceLayer(patch, kSlotSubtractive, ClassicFilterStage(patch, RenderClassicOscillators(patch), env));
}

inline StereoSample Voice::FmChain(const Patch& patch)
{
    // The generator yields one mono sample, so the voice pan is applied here, ahead of the strip.
    // It runs before the strip looks at layer.enabled: a disabled layer silences the output but
    // does not skip this call.
    const float x = RenderFmOperators(patch);
    return RenderSourceLayer(patch, kSlotFm, {x * voicePan_.LeftGain(), x * voicePan_.RightGain()});
}

inline StereoSample Voice::AdditiveChain(const Patch& patch)
{
    const float x = RenderAdditivePartials(patch);
    return RenderSourceLayer(patch, kSlotAdditive, {x * voicePan_.LeftGain(), x * voicePan_.RightGain()});
}

inline StereoSample Voice::WavetableChain(const Patch& patch)
{
    const float x = RenderWavetableSource(patch);
    return RenderSourceLayer(patch, kSlotWavetable, {x * voicePan_.LeftGain(), x * voicePan_.RightGain()});
}

inline StereoSample Voice::RenderHybridMix(const Patch& patch, float env)
{
    const HybridWeights& h = patch.hybrid;
    const float w[4] = {std::max(0.0f, h.subtractive), std::max(0.0f, h.fm), std::max(0.0f, h.additive),
                        std::max(0.0f, h.wavetable)};
    // Dividing by the root of the summed squares keeps the balance and drops the overall scale:
    // weights 1 and 1 give a norm of 1.414 and so 0.707 each, while a lone weight of 0.3 comes out
    // at full level.
    const float norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
    // With every weight zero or negative the result is silence, returned before the division by
    // norm.
    if (norm < 1e-6f)
        return {};
    // A source at negligible weight does not run: its state waits until the weight returns.
    float left = 0.0f;
    float right = 0.0f;
    const auto add = [&](float weight, StereoSample s) {
        left += weight * s.left;
        right += weight * s.right;
    };
    if (w[0] > 1e-4f)
        add(w[0], SubtractiveChain(patch, env));
    if (w[1] > 1e-4f)
        add(w[1], FmChain(patch));
    if (w[2] > 1e-4f)
        add(w[2], AdditiveChain(patch));
    if (w[3] > 1e-4f)
        add(w[3], WavetableChain(patch));
    return {left / norm, right / norm};
}

template <Architecture A>
inline StereoSample Voice::SourceStep(const Patch& patch, float env)
{
    if constexpr (A == Architecture::Subtractive)
        return layered_ ? MixRoutedSources(patch, env, kSlotSubtractive) : SubtractiveChain(patch, env);
    else if constexpr (A == Architecture::Fm)
        return layered_ ? MixRoutedSources(patch, env, kSlotFm) : sourceAvx2_ ? FmChainAvx2(patch) : FmChain(patch);
    else if constexpr (A == Architecture::Additive)
        return layered_      ? MixRoutedSources(patch, env, kSlotAdditive)
               : sourceAvx2_ ? AdditiveChainAvx2(patch)
                             : AdditiveChain(patch);
    else
        return layered_      ? MixRoutedSources(patch, env, kSlotWavetable)
               : sourceAvx2_ ? RenderHybridMixAvx2(patch, env)
                             : RenderHybridMix(patch, env);
}

} // namespace kestrune::dsp
