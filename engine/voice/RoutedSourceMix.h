/*
 * Renders one stereo sample of a voice from its four sources. MixRoutedSources first walks the
 * patch's routes, gathering a filter bus and a master sum and moving the level followers, then
 * builds the primary slot's output around that bus. Both stages fetch sources through
 * RenderSlotOnce, whose per-sample cache lets a source feed several places while its chain runs
 * once.
 */
#pragma once
// The source step of a voice with typed engine routes: sources rendered once per sample as the
// routes and the primary mix ask for them, audio routed into the filter bus or to the master.
// Per-sample code, included by the voice render only.
#include "engine/voice/AudioSources.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

// slotsDone_ holds one bit per slot (slot 2 has the value 4). A set bit means slotSamples_ already
// has this sample's result, so a second request does not run the chain again. The bits must be
// cleared before each new sample, or the previous one would be returned.
inline StereoSample Voice::RenderSlotOnce(const Patch& patch, int slot)
{
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << slot);
    if ((slotsDone_ & bit) != 0)
        return slotSamples_[slot];
    StereoSample s;
    switch (slot) {
    case kSlotSubtractive: s = RenderSourceLayer(patch, kSlotSubtractive, RenderClassicOscillators(patch)); break;
    case kSlotFm: s = FmChain(patch); break;
    case kSlotAdditive: s = AdditiveChain(patch); break;
    case kSlotWavetable: s = WavetableChain(patch); break;
    default: break;
    }
    slotsDone_ |= bit;
    slotSamples_[slot] = s;
    return s;
}

inline StereoSample Voice::MixRoutedSources(const Patch& patch, float env, int primarySlot)
{
    slotsDone_ = 0;
    // Takes a source's sample and moves its follower.
    const auto take = [&](int source) {
        const StereoSample s = RenderSlotOnce(patch, kAudioSourceSlots[source]);
        sourceMono_[source] = (s.left + s.right) * 0.5f;
        const float level = std::min((std::fabs(s.left) + std::fabs(s.right)) * 0.5f, 2.0f);
        // One-pole smoothing: with a coefficient of 0.25 and a steady level of 1, a follower at 0
        // moves to 0.25 and on the next call to 0.4375.
        sourceFollowers_[source] += (level - sourceFollowers_[source]) * sourceFollowerCoefficient_;
        return s;
    };

    bool routed[kAudioSourceCount] = {};
    StereoSample bus;
    StereoSample master;
    for (const EngineRoute& route : patch.route.engine) {
        if (!route.enabled || !IsAudioSource(route.source))
            continue;
        const int source = AudioSourceIndex(route.source);
        const StereoSample s = take(source);
        if (route.target == EngineRouteTarget::FilterBus) {
            // A bus route of near-zero amount does not claim the source, and neither does a master
            // route, so the source can still be heard directly. A negative amount does claim it.
            routed[source] = routed[source] || std::fabs(route.amount) > 0.000001f;
            bus.left += route.amount * s.left;
            bus.right += route.amount * s.right;
        } else if (route.target == EngineRouteTarget::MasterAudio) {
            master.left += route.amount * s.left;
            master.right += route.amount * s.right;
        }
    }
    // Audio that drives a control moves its follower once more per route.
    for (const EngineRoute& route : patch.route.engine) {
        if (route.enabled && route.target == EngineRouteTarget::Control && IsAudioSource(route.source))
            take(AudioSourceIndex(route.source));
    }

    StereoSample out;
    const auto add = [](StereoSample a, StereoSample b) { return StereoSample{a.left + b.left, a.right + b.right}; };
    const auto scale = [](float w, StereoSample a) { return StereoSample{w * a.left, w * a.right}; };
    // A source the filter bus has claimed gives silence here, or it would be heard twice.
    const auto direct = [&](int source) { return routed[source] ? StereoSample{} : RenderSlotOnce(patch, kAudioSourceSlots[source]); };
    const bool busCarries = std::fabs(bus.left) + std::fabs(bus.right) > 0.00000001f;
    switch (primarySlot) {
    case kSlotSubtractive: out = ClassicFilterStage(patch, add(direct(0), bus), env); break;
    case kSlotFm:
        out = direct(1);
        if (busCarries)
            out = add(out, ClassicFilterStage(patch, bus, env));
        break;
    case kSlotAdditive:
        out = direct(2);
        if (busCarries)
            out = add(out, ClassicFilterStage(patch, bus, env));
        break;
    case kSlotWavetable: {
        const HybridWeights& h = patch.hybrid;
        const float w0 = std::max(h.subtractive, 0.0f);
        const float w1 = std::max(h.fm, 0.0f);
        const float w2 = std::max(h.additive, 0.0f);
        const float w4 = std::max(h.wavetable, 0.0f);
        // The mix is divided by the root of the summed squares: two weights of 1 give about 1.414.
        // The bus goes through the filter into that sum and is divided too; with every weight near
        // 0 it is dropped and only the master sum remains.
        const float norm = std::sqrt(w0 * w0 + w1 * w1 + w2 * w2 + w4 * w4);
        if (norm > 0.000001f) {
            // The subtractive sample always feeds the filter bus here, routed or not.
            const StereoSample f =
                ClassicFilterStage(patch, add(scale(w0, RenderSlotOnce(patch, kSlotSubtractive)), bus), env);
            StereoSample a = scale(w1, direct(1));
            a = add(a, scale(w2, direct(2)));
            if (w4 > 0.0001f)
                a = add(a, scale(w4, direct(3)));
            const StereoSample sum = add(f, a);
            out = {sum.left / norm, sum.right / norm};
        }
        break;
    }
    default: break;
    }
    // Master routes join after the filter and the division by the weights, so neither changes
    // their level.
    return add(out, master);
}

} // namespace kestrune::dsp
