/*
 * Renders one voice and adds it into the shared mix. RenderInto asks RenderSample for one output
 * sample at a time while the voice is active, then takes its samples from FinishFade until the
 * fade runs out. RenderSample moves the envelope, smoothers, modulation and pitch forward once per
 * sub-sample, in that order, before the source step runs, and the decimators turn the sub-samples
 * into one output. Phases, counters and filters carry over in the voice, so samples must be
 * rendered in sequence.
 */
#include "engine/voice/Voice.h"

#include "engine/voice/CycleSine.h"
#include "engine/voice/SourceChains.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace kestrune::dsp {

void Voice::UpdateVibrato(const Patch& patch)
{
    // At rest in every slot (no depth, none to glide to, the ratio 1) the update below leaves
    // depths, ratios and phases exactly as they are.
    int resting = 0;
    // The depth is tested by its bits because a negative zero equals 0.0f, yet the update would
    // rewrite it as positive zero.
    while (resting < kSourceSlotCount && patch.mix.engine[resting].vibrato_depth == 0.0f &&
           std::bit_cast<std::uint32_t>(vibratoDepths_[resting]) == 0u && vibratoRatios_[resting] == 1.0f)
        ++resting;
    if (resting == kSourceSlotCount)
        return;
    // Seconds per update, which runs every 16 sub-samples: at 96000 Hz, a rate of 6 moves the
    // phase by 6 * 16 / 96000 = 0.001 cycles.
    const double step = 16.0 / oversampledRate_;
    for (int s = 0; s < kSourceSlotCount; ++s) {
        const SourceLayer& layer = patch.mix.engine[s];
        const float target = layer.vibrato_depth;
        float& depth = vibratoDepths_[s];
        depth = depth + (target - depth) * vibratoCoefficient_;
        // The glide only approaches zero, so a tiny remainder is snapped there to let the resting
        // test hold. The target test spares a depth that is just starting to rise.
        if (depth < 0.000001f && target == 0.0f) {
            depth = 0.0f;
            vibratoRatios_[s] = 1.0f; // the phase waits where it is
            continue;
        }
        const float wobble = static_cast<float>(SineOfCycles(vibratoPhases_[s]));
        // Depth is in cents: a wobble of 1 at depth 50 gives 2^(50/1200), about 1.029.
        vibratoRatios_[s] = std::exp2(wobble * depth / 1200.0f);
        const double p = vibratoPhases_[s] + static_cast<double>(layer.vibrato_rate) * step;
        vibratoPhases_[s] = p - std::floor(p);
    }
}

template <Architecture A>
StereoSample Voice::RenderSample(const VoiceRenderContext& context)
{
    ClearMeters();
    const Patch& patch = patch_;
    const bool controlWork = ControlWork(context.rhythm);
    const float rate = static_cast<float>(oversampledRate_);
    for (std::uint32_t sub = 0; sub < oversampling_; ++sub) {
        sourceMask_ = 0;
        std::fill(std::begin(sendAccumulators_), std::end(sendAccumulators_), 0.0f);
        // The voice lanes took this sample up to and through its control tick (a tick falls on
        // an output sample's first sub-sample).
        const bool resumed = resumeAfterTick_;
        // Cleared at once, so only the first sub-sample skips the steps already taken; repeating
        // them would advance the envelope and smoothers twice.
        resumeAfterTick_ = false;
        if (!resumed) {
            amplitudeLevel_ = ampEnvelope_.Next();
            bend_.Next();
            pressure_ = pressureSmoother_.Next();
            timbre_ = timbreSmoother_.Next();
            panOffset_ = panSmoother_.Next();
            voicePan_.Set(panOffset_);
        }
        const float env = amplitudeLevel_;

        if (controlWork) {
            // A resumed sub-sample leaves the counter alone too. UpdateModulation runs before the
            // clocks and LFO phases move, so it sees their values from before this step.
            if (!resumed && (controlCounter_++ & 15u) == 0) {
                UpdateModulation(context, env);
                if (timeRunning_) {
                    const double t = 16.0 / oversampledRate_;
                    seconds_ += t;
                    beats_ += t * beatsPerSecond_;
                }
            }
            // Each LFO's increment is divided out again only when its rate or the sample rate moves.
            if (rate != lfoStepRate_) {
                lfoStepRate_ = rate;
                // NaN differs from every rate, which forces each step to be recomputed below.
                std::fill(std::begin(lfoStepFor_), std::end(lfoStepFor_), std::numeric_limits<float>::quiet_NaN());
            }
            for (int l = 0; l < kLfoCount; ++l) {
                const float lfoRate = patch.mod.lfo[l].rate;
                if (lfoRate != lfoStepFor_[l]) {
                    lfoStepFor_[l] = lfoRate;
                    // The cache key is the unclamped rate: an LFO set to 200 is stored as 200 but
                    // steps at 80 / rate.
                    lfoSteps_[l] = std::clamp(lfoRate, 0.001f, 80.0f) / rate;
                }
                const float p = lfoPhases_[l] + lfoSteps_[l];
                lfoPhases_[l] = p - std::floor(p);
            }
        }

        if (bend_.current != cachedBend_) {
            cachedBend_ = bend_.current;
            bendRatio_ = std::exp2(cachedBend_ / 12.0f);
        }
        frequency_ = baseFrequency_ * bendRatio_;
        // This counter is separate from the control counter, so vibrato keeps moving when there is
        // no control work.
        if ((vibratoCounter_++ & 15u) == 0)
            UpdateVibrato(patch);

        const StereoSample s = SourceStep<A>(patch, env);

        const float gain = (pressure_ * 0.22f + 1.0f) * velocityGain_;
        // A negative release level means the envelope applies; zero or above replaces it.
        const float level = releaseLevels_[0] >= 0.0f ? releaseLevels_[0] : env;
        // Channels 0 and 1 are the stereo pair and the rest are sends, which take the gain but not
        // the level.
        const float frame[VoiceDecimators::kChannels] = {
            s.left * level * gain,          s.right * level * gain,         sendAccumulators_[0] * gain,
            sendAccumulators_[1] * gain, sendAccumulators_[2] * gain, sendAccumulators_[3] * gain};
        decimators_.Push(frame);
    }
    float decimated[VoiceDecimators::kChannels];
    decimators_.Output(decimated);
    std::copy(decimated + 2, decimated + VoiceDecimators::kChannels, sends_);

    // The tail counts output samples, not sub-samples, and is refilled for as long as the voice
    // sounds.
    if (IsSounding())
        tailCounter_ = kVoiceTailSamples;
    else if (tailCounter_ > 0)
        --tailCounter_;

    return FinishOutput({decimated[0], decimated[1]});
}

template <Architecture A>
void Voice::RenderInto(const VoiceRenderContext& context, std::uint32_t count, VoiceMix& mix, std::uint32_t first)
{
    // count is an end index, not a length: first 32 and count 64 render 32 samples.
    for (std::uint32_t i = first; i < count; ++i) {
        StereoSample out;
        if (IsActive()) {
            out = RenderSample<A>(context);
        } else if (fadeRemaining_ > 0) {
            out = FinishFade();
        } else {
            // Nothing more sounds: the meters stay clear for the rest of the stretch.
            ClearMeters();
            return;
        }
        mix.left[i] += out.left;
        mix.right[i] += out.right;
        for (int k = 0; k < kVoiceSendCount; ++k)
            mix.sends[k][i] += sends_[k];
        // Peaks are only ever raised here, so they build up over samples and calls until the mix
        // is reset elsewhere.
        for (int s = 0; s < kSourceSlotCount; ++s)
            mix.sourcePeak[s] = std::max(mix.sourcePeak[s], meters_[s]);
    }
}

// The template bodies live in this source file, so other files can link only to the architectures
// instantiated here; a new one needs a line for both functions.
template StereoSample Voice::RenderSample<Architecture::Subtractive>(const VoiceRenderContext&);
template StereoSample Voice::RenderSample<Architecture::Fm>(const VoiceRenderContext&);
template StereoSample Voice::RenderSample<Architecture::Additive>(const VoiceRenderContext&);
template StereoSample Voice::RenderSample<Architecture::Hybrid>(const VoiceRenderContext&);
template void Voice::RenderInto<Architecture::Subtractive>(const VoiceRenderContext&, std::uint32_t, VoiceMix&, std::uint32_t);
template void Voice::RenderInto<Architecture::Fm>(const VoiceRenderContext&, std::uint32_t, VoiceMix&, std::uint32_t);
template void Voice::RenderInto<Architecture::Additive>(const VoiceRenderContext&, std::uint32_t, VoiceMix&, std::uint32_t);
template void Voice::RenderInto<Architecture::Hybrid>(const VoiceRenderContext&, std::uint32_t, VoiceMix&, std::uint32_t);

} // namespace kestrune::dsp
