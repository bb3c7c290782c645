/*
 * Renders a block by cutting it into stretches in which the engine's modulation stands still,
 * mixing the voices of each stretch and running the mix through the master bus into the target
 * buffers. Active voices take on the working patch before the first stretch. Within a stretch the
 * order matters: global modulation and rhythm routes move first, the voices render with those
 * values, and the master bus comes last, reading the patch copy the routes wrote. Output gain and
 * the block's meters carry over from stretch to stretch.
 */
#include "engine/synth/SynthEngine.h"

#include "engine/dsp/Float4.h"
#include "engine/synth/MasterBusControls.h"
#include "model/ControlAccess.h"
#include "model/ControlMapping.h"
#include "model/ControlTable.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

namespace {

float FiniteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

} // namespace

template <Architecture A>
void SynthEngine::RenderArchitecture(const RenderTarget& target)
{
    const std::uint64_t count = std::min(target.left_length, target.right_length);
    // Cleared before the empty-block return, so a block of no samples reports silent meters rather
    // than the last block's.
    meters_ = BlockMeters{};
    if (count == 0)
        return;

    Patch& working = patches_->working;
    const double beatsPerSecond = static_cast<double>(PlayingTempo()) / 60.0;
    for (int v = 0; v < kVoiceCount; ++v) {
        Voice& voice = voices_[v];
        if (voice.IsActive()) {
            voice.AdoptPatch(working, patchGeneration_, &patches_->changes);
            voice.SetBeatsPerSecond(beatsPerSecond);
        }
    }

    const RhythmModulation& rhythm = rhythmRoutes_.Modulation();
    const VoiceRenderContext context{working, controllers_, rhythm, global_.route_outputs, &routeShare_};
    VoiceMix& mix = *mix_;
    std::uint64_t done = 0;
    while (done < count) {
        // The counter moves by one per sample, and only while global routes exist: without them
        // the && stops before the increment.
        if (global_.has_global_routes && (global_.control_counter++ & 15u) == 0)
            UpdateGlobalModulation();
        if (rhythm.destination_count > 0)
            ApplyRhythmRoutes();

        // The voices read the engine's modulation, which moves at every engine control tick and,
        // while rhythm gains glide, at every sample: a stretch ends before the next move. Settled
        // rhythm gains hold until the next change of the lane values, between renders.
        std::uint64_t length = std::min<std::uint64_t>(count - done, VoiceMix::kMaxSamples);
        if (rhythm.destination_count > 0 && !rhythmRoutes_.Settled())
            length = 1;
        // Example: a counter of 5 is no tick and becomes 6, so toTick is 16 - 5 = 11. A full
        // stretch then adds the other 10 and leaves 16, where the next pass ticks.
        if (global_.has_global_routes) {
            const std::uint32_t toTick = 16u - ((global_.control_counter - 1u) & 15u);
            length = std::min<std::uint64_t>(length, toTick);
            global_.control_counter += static_cast<std::uint32_t>(length - 1);
        }
        const auto n = static_cast<std::uint32_t>(length);

        mix.Clear(n);
        // Qualifying voices render together first; the mix still adds every voice in voice order.
        const bool lanes = voiceLanesOn_;
        if (lanes)
            lanes_->Render(voices_.get(), kVoiceCount, n, context, A);
        for (int v = 0; v < kVoiceCount; ++v) {
            // The number of samples the lanes already supplied for this voice; its own render
            // fills the rest, from `first` up to n.
            const std::uint32_t first = lanes ? lanes_->AddInto(voices_.get(), v, mix) : 0;
            laneSamples_ += first;
            if (first < n)
                voices_[v].RenderInto<A>(context, n, mix, first);
        }
        for (int s = 0; s < kSourceSlotCount; ++s)
            meters_.source_peak[s] = std::max(meters_.source_peak[s], mix.sourcePeak[s]);
        FinishOutput(mix, n, target.left + done, target.right + done);
        done += length;
    }
}

// The master bus of a stretch of mixed voices: output gain, effects, limiter, meters.
void SynthEngine::FinishOutput(const VoiceMix& mix, std::uint32_t count, float* outLeft, float* outRight)
{
    const RhythmModulation& rhythm = rhythmRoutes_.Modulation();
    // The loop below applies the rhythm's gain offset and scale, so the lean path is open only
    // when rhythm drives nothing.
    if (KESTRUNE_HAS_FLOAT4 && leanMasterBus_ && rhythm.destination_count == 0) {
        FinishOutputLean(mix, count, outLeft, outRight);
        return;
    }
    // ApplyRhythmRoutes refreshes the rhythm copy only while there are destinations; without them
    // it may be stale.
    const Patch& fxPatch = rhythm.destination_count > 0 ? patches_->rhythm : patches_->global;
    for (std::uint32_t i = 0; i < count; ++i) {
        float left = mix.left[i];
        float right = mix.right[i];
        float sends[kVoiceSendCount];
        for (int k = 0; k < kVoiceSendCount; ++k)
            sends[k] = mix.sends[k][i];

        // Glides towards the target once per sample, so stretch length does not change its speed.
        // With target 1, gain 0 and coefficient 0.9 it gives 0.1, then 0.19.
        outputGain_ = outputGainTarget_ + (outputGain_ - outputGainTarget_) * outputGainCoefficient_;
        float gain = outputGain_;
        // The offset is added on the control's normalized scale and goes into a local, so the
        // glide state stays unmodulated. A zero offset skips the round trip through the mapping.
        const float gainOffset = rhythm.offsets[kGainControl];
        if (gainOffset != 0.0f)
            gain = NormalizedToValue(kGainControl,
                                     std::clamp(ValueToNormalized(kGainControl, outputGain_) + gainOffset, 0.0f, 1.0f));
        left *= gain;
        right *= gain;
        // The sends take the same gain as the dry signal, which keeps their balance.
        for (float& send : sends)
            send *= gain;

        effects_.Process(left, right, {sends[0], sends[1]}, {sends[2], sends[3]}, fxPatch.fx);
        // The scale follows the effects and so also scales what they return, while the offset
        // above changes what enters them.
        left *= rhythm.scales[kGainControl];
        right *= rhythm.scales[kGainControl];
        // Must come before the limiter, so that it is never fed a NaN or an infinity.
        left = FiniteOrZero(left);
        right = FiniteOrZero(right);

        const double g = limiter_.Next(left, right);
        const float outL = static_cast<float>(static_cast<double>(left) * g);
        const float outR = static_cast<float>(static_cast<double>(right) * g);
        // Adds to what the buffer already holds; the meters below read this engine's own share,
        // not the sum.
        outLeft[i] += outL;
        outRight[i] += outR;
        meters_.output_peak_left = std::max(meters_.output_peak_left, std::fabs(outL));
        meters_.output_peak_right = std::max(meters_.output_peak_right, std::fabs(outR));
        if (outL > 1.0f || outL < -1.0f || outR > 1.0f || outR < -1.0f)
            meters_.clipped = true;
    }
}

void SynthEngine::ApplyRhythmRoutes()
{
    const Patch& global = patches_->global;
    Patch& rhythmPatch = patches_->rhythm;
    // Starts again from the global copy on each call, so offsets and scales do not pile up from
    // one step to the next.
    rhythmPatch.gain = global.gain;
    rhythmPatch.fx = global.fx;
    rhythmRoutes_.Step();
    const RhythmModulation& rhythm = rhythmRoutes_.Modulation();
    // The plan lists each master-bus destination once, all of them live controls.
    for (std::uint64_t i = 0; i < rhythmRoutes_.MasterBusCount(); ++i) {
        const ControlId d = rhythmRoutes_.MasterBusDestination(i);
        const ControlMapping& mapping = MappingOf(d);
        // The offset acts on the normalized value, the scale on the mapped one. For a linear
        // control from 0 to 10 at 4, offset 0.2 and scale 0.5 give 0.6, then 6, then 3.
        const float n = std::clamp(MappedToNormalized(mapping, ReadControl(global, d)) + rhythm.offsets[d], 0.0f, 1.0f);
        const float v = std::clamp(NormalizedToMapped(mapping, n) * rhythm.scales[d], mapping.min, mapping.max);
        WriteControl(rhythmPatch, d, v);
    }
}

// The template's body is in this source file, so each architecture that other files call needs its
// instantiation here to link.
template void SynthEngine::RenderArchitecture<Architecture::Subtractive>(const RenderTarget&);
template void SynthEngine::RenderArchitecture<Architecture::Fm>(const RenderTarget&);
template void SynthEngine::RenderArchitecture<Architecture::Additive>(const RenderTarget&);
template void SynthEngine::RenderArchitecture<Architecture::Hybrid>(const RenderTarget&);

} // namespace kestrune::dsp
