#include "engine/effects/MasterEffects.h"

#include "engine/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {
namespace {

constexpr float kBusOpenHz = 24000.0f;
constexpr std::uint64_t kLargestBlock = std::uint64_t{1} << 20; // bounds the lines' slack

float FiniteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }
float FiniteOr(float x, float fallback) { return std::isfinite(x) ? x : fallback; }

} // namespace

void MasterEffects::Prepare(double sampleRate, std::uint64_t maxBlockSize) {
    sampleRate_ = AtLeastOne(sampleRate);
    const double r = sampleRate_;
    const std::uint64_t block = std::clamp<std::uint64_t>(maxBlockSize, 1, kLargestBlock);
    const auto lineLength = static_cast<std::size_t>(std::ceil(4.0 * r) + static_cast<double>(block) + 8.0);
    delay_.Prepare(lineLength);
    chorus_.Prepare(lineLength);

    toneCoefficient_ = StepCoefficientForCorner(2600.0, r);
    dcLeft_.Prepare(r, 5.0);
    dcRight_.Prepare(r, 5.0);
    warmthLeft_.Prepare(r);
    warmthRight_.Prepare(r);
    warmth_.coefficient = RetainCoefficient(0.02, std::max(r, 1000.0));
    busLeft_.Prepare(r);
    busRight_.Prepare(r);
    // The cutoff moves once per 16 samples: 15 ms at a sixteenth of the rate.
    busLog2Cutoff_.coefficient = static_cast<float>(std::exp(-1.0 / (r * 0.0625 * 0.015)));
    busWet_.coefficient = RetainCoefficient(0.008, r);
    trim_.coefficient = width_.coefficient = postTone_.coefficient = RetainCoefficient(0.005, r);
    reverb_.Prepare(r);
    Reset();
}

void MasterEffects::Reset() {
    delay_.Clear();
    chorus_.Clear();
    chorusPhase_ = 0.0;
    dcLeft_.Reset();
    dcRight_.Reset();
    toneLowLeft_ = toneLowRight_ = 0.0f;
    reverb_.Reset();
    warmthLeft_.Reset();
    warmthRight_.Reset();
    ResetBusFilter();
    postTone_.Snap(0.0f);
    postLowLeft_ = postLowRight_ = 0.0f;
    trim_.Snap(1.0f);
    width_.Snap(1.0f);
}

void MasterEffects::ResetBusFilter() {
    busLeft_.Reset();
    busRight_.Reset();
    busLog2Cutoff_.Snap(std::log2(kBusOpenHz));
    busWet_.Snap(0.0f);
    busCounter_ = 0;
}

void MasterEffects::Process(float& left, float& right, StereoSample delaySend, StereoSample reverbSend,
                            const EffectsParams& fx) {
    if (!delay_.IsPrepared()) return;
    // A non-finite sample would stick in the recursive states below and silence the bus for good.
    float l = FiniteOrZero(left);
    float r = FiniteOrZero(right);
    delaySend = {FiniteOrZero(delaySend.left), FiniteOrZero(delaySend.right)};
    reverbSend = {FiniteOrZero(reverbSend.left), FiniteOrZero(reverbSend.right)};

    // Tone tilt around 2600 Hz: +1 lifts the highs by 2.25, -1 removes them.
    toneLowLeft_ = StepToward(toneLowLeft_, l, toneCoefficient_);
    toneLowRight_ = StepToward(toneLowRight_, r, toneCoefficient_);
    const float tone = fx.tone_enabled ? std::clamp(fx.tone, -1.0f, 1.0f) : 0.0f;
    if (std::fabs(tone) > 1e-5f) {
        const float tilt = 1.0f + (tone >= 0.0f ? 1.25f * tone : tone);
        l = toneLowLeft_ + tilt * (l - toneLowLeft_);
        r = toneLowRight_ + tilt * (r - toneLowRight_);
    }

    if (fx.saturation_enabled) saturation_.Process(l, r, fx.saturation);

    const float mono = (l + r) * 0.5f;

    // Chorus: two taps swinging in opposite directions around an 11 ms delay of the mono sum.
    const float chorusMix = fx.chorus_enabled ? SafeClamp(fx.chorus_mix, 0.0f, 1.0f) : 0.0f;
    if (chorusMix > 1e-4f) {
        const auto base = static_cast<float>(0.011 * sampleRate_);
        const auto depth = static_cast<float>(SafeClamp(fx.chorus_depth, 0.0f, 30.0f) * 0.001 * sampleRate_);
        const double s = std::sin(kTwoPi * chorusPhase_);
        const float leftTap = chorus_.Read(static_cast<float>(base + depth * (0.5 + 0.5 * s)));
        const float rightTap = chorus_.Read(static_cast<float>(base + depth * (0.5 - 0.5 * s)));
        l = chorusMix * leftTap + (1.0f - chorusMix) * l;
        r = chorusMix * rightTap + (1.0f - chorusMix) * r;
        const double phase = chorusPhase_ + SafeClamp(fx.chorus_rate, 0.01f, 20.0f) / sampleRate_;
        chorusPhase_ = phase - std::floor(phase);
        chorus_.Write(mono);
    }

    // Delay, fed by the delay sends; feedback stops at 0.92 so that echoes always die away.
    if (fx.delay_enabled && fx.delay_mix > 1e-4f) {
        const auto time = static_cast<float>(SafeClamp(fx.delay_time, 0.001f, 4.0f) * sampleRate_);
        const float mix = std::min(fx.delay_mix, 0.95f);
        const float feedback = SafeClamp(fx.delay_feedback, 0.0f, 0.92f);
        const float echo = delay_.Read(time);
        l += mix * echo;
        r += mix * echo;
        delay_.Write(FlushTiny(echo * feedback + (delaySend.left + delaySend.right) * 0.5f));
    }

    if (fx.reverb_enabled) {
        const float mix = SafeClamp(fx.reverb_mix, 0.0f, 1.0f);
        if (mix > 1e-4f) {
            const StereoSample wet = reverb_.Process(reverbSend, fx);
            const float gain = std::sqrt(mix);
            l += gain * wet.left;
            r += gain * wet.right;
        }
    }

    // Post tone: a smoothed lift (or cut) of the band above 2600 Hz.
    const float post = postTone_.Next(FiniteOr(fx.postTone, 0.0f));
    postLowLeft_ = StepToward(postLowLeft_, l, toneCoefficient_);
    postLowRight_ = StepToward(postLowRight_, r, toneCoefficient_);
    l = l + post * (l - postLowLeft_);
    r = r + post * (r - postLowRight_);

    const float warmth = warmth_.Next(GuardedClamp(fx.warmth, 0.0f, 1.0f, 0.0f));
    l = warmthLeft_.Process(l, warmth);
    r = warmthRight_.Process(r, warmth);

    // Bus low pass: fades in when the brightness drops below 24 kHz, fades out and resets above.
    const float brightness = fx.brightness == fx.brightness ? std::clamp(fx.brightness, 20.0f, kBusOpenHz) : kBusOpenHz;
    if (brightness >= kBusOpenHz && busWet_.current <= 1e-6f) {
        if (busWet_.current != 0.0f) ResetBusFilter();
    } else {
        const float wet = busWet_.Next(brightness < kBusOpenHz ? 1.0f : 0.0f);
        if (busCounter_++ % 16 == 0) {
            const float cutoff = std::exp2(busLog2Cutoff_.Next(std::log2(brightness)));
            busLeft_.SetCoefficients(cutoff, fx.resonance);
            busRight_.CopyCoefficients(busLeft_.GetCoefficients()); // same inputs, same coefficients
        }
        l = l + (busLeft_.ProcessOutput(l, 0) - l) * wet;
        r = r + (busRight_.ProcessOutput(r, 0) - r) * wet;
    }

    l = dcLeft_.Process(l);
    r = dcRight_.Process(r);

    // Width scales the side signal: 1 leaves the image, 0 is mono, 2 doubles the side.
    const float width = width_.Next(FiniteOr(fx.stereoWidth, 1.0f));
    const float trim = trim_.Next(FiniteOr(fx.trim, 1.0f));
    const float side = (l - r) * 0.5f * (width - 1.0f);
    left = (l + side) * trim;
    right = (r - side) * trim;
}

} // namespace kestrune::dsp
