#include "engine/synth/SynthEngine.h"

#include "engine/effects/Float4Block.h"
#include "model/ControlTable.h"

#include <algorithm>

namespace kestrune::dsp {

#if KESTRUNE_HAS_FLOAT4
namespace {

// One stream times the output gain, four samples at a time (the streams hold `padded` samples).
void ScaleInto(float* out, const float* in, float gain, std::uint32_t padded)
{
    for (std::uint32_t i = 0; i < padded; i += 4)
        Store4(out + i, Load4(in + i) * gain);
}
void ScaleInto(float* out, const float* in, const float* gains, std::uint32_t padded)
{
    for (std::uint32_t i = 0; i < padded; i += 4)
        Store4(out + i, Load4(in + i) * Load4(gains + i));
}

} // namespace

// The master bus of a stretch without rhythm routes, stage by stage: bit for bit what the sample
// loop of FinishOutput gives, without the work of settled smoothers, unheard sends and a limiter
// resting at exactly 1.
void SynthEngine::FinishOutputLean(const VoiceMix& mix, std::uint32_t count, float* outLeft, float* outRight)
{
    constexpr std::uint32_t kMax = VoiceMix::kMaxSamples; // a multiple of 4
    alignas(16) float left[kMax];
    alignas(16) float right[kMax];
    alignas(16) float sends[kVoiceSendCount][kMax];
    const EffectsParams& fx = patches_->global.fx;
    const bool heard[kVoiceSendCount] = {MasterEffects::HearsDelaySends(fx), MasterEffects::HearsDelaySends(fx),
                                         MasterEffects::HearsReverbSends(fx), MasterEffects::HearsReverbSends(fx)};
    const std::uint32_t padded = (count + 3u) & ~3u;

    // Output gain; a settled smoother gives its target + 0 for ever.
    const float target = outputGainTarget_;
    const auto scaleAll = [&](const auto& gain) {
        ScaleInto(left, mix.left, gain, padded);
        ScaleInto(right, mix.right, gain, padded);
        for (int k = 0; k < kVoiceSendCount; ++k)
            if (heard[k])
                ScaleInto(sends[k], mix.sends[k], gain, padded);
    };
    if (outputGain_ == target && target - target == 0.0f) {
        outputGain_ = target + 0.0f;
        scaleAll(outputGain_);
    } else {
        alignas(16) float gains[kMax];
        for (std::uint32_t i = 0; i < count; ++i)
            gains[i] = outputGain_ = target + (outputGain_ - target) * outputGainCoefficient_;
        std::fill(gains + count, gains + padded, 0.0f);
        scaleAll(static_cast<const float*>(gains));
    }
    for (std::uint32_t i = count; i < padded; ++i)
        left[i] = right[i] = 0.0f;

    effects_.ProcessBlock(left, right, {sends[0], sends[1], sends[2], sends[3]}, count, fx);

    // Rhythm gain scale (exactly 1 without rhythm routes), the guard against non-finite samples,
    // and the peaks the limiter will see.
    const float scale = rhythmRoutes_.Modulation().scales[kGainControl];
    Float4 peakLeft{}, peakRight{};
    std::uint32_t whole = count & ~3u;
    for (std::uint32_t i = 0; i < padded; i += 4) {
        Float4 l = Load4(left + i), r = Load4(right + i);
        if (scale != 1.0f) {
            l *= scale;
            r *= scale;
        }
        l = FiniteOrZero4(l);
        r = FiniteOrZero4(r);
        Store4(left + i, l);
        Store4(right + i, r);
        if (i < whole) {
            peakLeft = Max4(peakLeft, Abs4(l));
            peakRight = Max4(peakRight, Abs4(r));
        }
    }
    float peakL = LargestLane(peakLeft), peakR = LargestLane(peakRight);
    for (std::uint32_t i = whole; i < count; ++i) {
        peakL = std::max(peakL, std::fabs(left[i]));
        peakR = std::max(peakR, std::fabs(right[i]));
    }

    if (limiter_.Gain() != 1.0 || std::max(peakL, peakR) > OutputLimiter::kCeilingFloat) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const double g = limiter_.Next(left[i], right[i]);
            left[i] = static_cast<float>(static_cast<double>(left[i]) * g);
            right[i] = static_cast<float>(static_cast<double>(right[i]) * g);
        }
        peakL = peakR = 0.0f;
        for (std::uint32_t i = 0; i < count; ++i) {
            peakL = std::max(peakL, std::fabs(left[i]));
            peakR = std::max(peakR, std::fabs(right[i]));
        }
    } // else the limiter rests at exactly 1, where the products in double give the samples back

    for (std::uint32_t i = 0; i < whole; i += 4) {
        Store4(outLeft + i, Load4(outLeft + i) + Load4(left + i));
        Store4(outRight + i, Load4(outRight + i) + Load4(right + i));
    }
    for (std::uint32_t i = whole; i < count; ++i) {
        outLeft[i] += left[i];
        outRight[i] += right[i];
    }
    meters_.output_peak_left = std::max(meters_.output_peak_left, peakL);
    meters_.output_peak_right = std::max(meters_.output_peak_right, peakR);
    if (peakL > 1.0f || peakR > 1.0f)
        meters_.clipped = true;
}
#else
void SynthEngine::FinishOutputLean(const VoiceMix&, std::uint32_t, float*, float*) {}
#endif

} // namespace kestrune::dsp
