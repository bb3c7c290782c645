/*
 * Runs the stereo master bus through tone tilt, saturation, chorus, delay, reverb, post tone,
 * warmth, a low pass, DC blocking, and finally width and trim. Prepare sets the coefficients and
 * sizes the delay lines, then Reset clears the running state; until then Process leaves its
 * samples alone. Process carries one sample through the whole chain. With Float4, ProcessBlock
 * instead carries a stretch through one stage after another, or through QuietRoad when most stages
 * are idle. All these paths share the same filter states and smoothers, so a change to the order
 * or arithmetic of one has to be made in the others.
 */
#include "engine/effects/MasterEffects.h"

#include "engine/dsp/DspMath.h"
#include "engine/dsp/FastTanh.h"
#include "engine/effects/Float4Block.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {
namespace {

// Both the highest brightness and the value that means the low pass is off.
constexpr float kBusOpenHz = 24000.0f;
constexpr std::uint64_t kLargestBlock = std::uint64_t{1} << 20; // bounds the lines' slack

float FiniteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }
float FiniteOr(float x, float fallback) { return std::isfinite(x) ? x : fallback; }

float ToneAmount(const EffectsParams& fx) { return fx.tone_enabled ? std::clamp(fx.tone, -1.0f, 1.0f) : 0.0f; }
// Gain of the band above the split: tone 0.4 gives 1.5, 0 gives 1 and -0.4 gives 0.6.
float Tilt(float tone) { return 1.0f + (tone >= 0.0f ? 1.25f * tone : tone); }
float ChorusMix(const EffectsParams& fx) { return fx.chorus_enabled ? SafeClamp(fx.chorus_mix, 0.0f, 1.0f) : 0.0f; }
float BusBrightness(const EffectsParams& fx) {
    // Only NaN differs from itself; it reads as fully open instead of reaching the clamp.
    return fx.brightness == fx.brightness ? std::clamp(fx.brightness, 20.0f, kBusOpenHz) : kBusOpenHz;
}

} // namespace

void MasterEffects::Prepare(double sampleRate, std::uint64_t maxBlockSize) {
    sampleRate_ = AtLeastOne(sampleRate);
    const double r = sampleRate_;
    const std::uint64_t block = std::clamp<std::uint64_t>(maxBlockSize, 1, kLargestBlock);
    // Four seconds is the longest time DelaySample asks for, so the two limits must change
    // together. At 48000 Hz with blocks of 512 the length is 192000 + 512 + 8 = 192520. The chorus
    // needs far less, at most 11 + 30 = 41 ms.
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

// Clears signal history and returns post tone, trim and width to their neutral values, from which
// they glide to the next settings. Coefficients from Prepare stay.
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

// The cutoff restarts fully open, in octaves as BusFilterSample smooths it. A zero counter makes
// the next filtered sample compute coefficients before it uses the filters, and a wet level of
// exactly 0 tells the callers that no further reset is due.
void MasterEffects::ResetBusFilter() {
    busLeft_.Reset();
    busRight_.Reset();
    busLog2Cutoff_.Snap(std::log2(kBusOpenHz));
    busWet_.Snap(0.0f);
    busCounter_ = 0;
}

// Chorus: two taps swinging in opposite directions around an 11 ms delay of the mono sum.
void MasterEffects::ChorusSample(float& l, float& r, float chorusMix, const EffectsParams& fx) {
    const float mono = (l + r) * 0.5f;
    const auto base = static_cast<float>(0.011 * sampleRate_);
    const auto depth = static_cast<float>(SafeClamp(fx.chorus_depth, 0.0f, 30.0f) * 0.001 * sampleRate_);
    const double s = std::sin(kTwoPi * chorusPhase_);
    // Each tap moves between 11 ms and 11 ms plus the depth. At a depth of 10 ms and s = 1 the
    // left reads at 21 ms and the right at 11 ms; at s = -1 they swap.
    const float leftTap = chorus_.Read(static_cast<float>(base + depth * (0.5 + 0.5 * s)));
    const float rightTap = chorus_.Read(static_cast<float>(base + depth * (0.5 - 0.5 * s)));
    l = chorusMix * leftTap + (1.0f - chorusMix) * l;
    r = chorusMix * rightTap + (1.0f - chorusMix) * r;
    const double phase = chorusPhase_ + SafeClamp(fx.chorus_rate, 0.01f, 20.0f) / sampleRate_;
    // Keeping only the fraction holds the phase in one cycle, so it does not lose precision as it
    // runs.
    chorusPhase_ = phase - std::floor(phase);
    // Written after both reads, so the present sample is not yet in the line when the taps are
    // taken.
    chorus_.Write(mono);
}

// Delay, fed by the delay sends; feedback stops at 0.92 so that echoes always die away.
void MasterEffects::DelaySample(float& l, float& r, StereoSample send, const EffectsParams& fx) {
    const auto time = static_cast<float>(SafeClamp(fx.delay_time, 0.001f, 4.0f) * sampleRate_);
    const float mix = std::min(fx.delay_mix, 0.95f);
    const float feedback = SafeClamp(fx.delay_feedback, 0.0f, 0.92f);
    // The echo is read before the line is written because it is part of what goes back in. The
    // line is mono: a send of (1, 0) stores 0.5, and its echo reaches both sides equally.
    const float echo = delay_.Read(time);
    l += mix * echo;
    r += mix * echo;
    delay_.Write(FlushTiny(echo * feedback + (send.left + send.right) * 0.5f));
}

void MasterEffects::ReverbSample(float& l, float& r, StereoSample send, const EffectsParams& fx) {
    const StereoSample wet = reverb_.Process(send, fx);
    // The wet signal is added without lowering the dry one. The square root raises small mixes:
    // 0.25 gives a gain of 0.5.
    const float gain = std::sqrt(SafeClamp(fx.reverb_mix, 0.0f, 1.0f));
    l += gain * wet.left;
    r += gain * wet.right;
}

// Bus low pass: fades in when the brightness drops below 24 kHz, fades out and resets above.
void MasterEffects::BusFilterSample(float& l, float& r, float brightness, float resonance) {
    // At rest the signal passes untouched. A remaining trace of wet causes one reset, which sets
    // it to 0, so later samples return at once and the filters start clean when the brightness
    // next drops.
    if (brightness >= kBusOpenHz && busWet_.current <= 1e-6f) {
        if (busWet_.current != 0.0f) ResetBusFilter();
        return;
    }
    const float wet = busWet_.Next(brightness < kBusOpenHz ? 1.0f : 0.0f);
    // Coefficients are refreshed on samples 0, 16, 32 and so on after a reset. The cutoff glides
    // in octaves, so halfway from 24000 to 6000 Hz is 12000 Hz.
    if (busCounter_++ % 16 == 0) {
        const float cutoff = std::exp2(busLog2Cutoff_.Next(std::log2(brightness)));
        busLeft_.SetCoefficients(cutoff, resonance);
        busRight_.CopyCoefficients(busLeft_.GetCoefficients()); // same inputs, same coefficients
    }
    // Crossfades from dry to filtered: input 1, filtered 0.2 and wet 0.25 give 0.8.
    l = l + (busLeft_.ProcessOutput(l, 0) - l) * wet;
    r = r + (busRight_.ProcessOutput(r, 0) - r) * wet;
}

void MasterEffects::Process(float& left, float& right, StereoSample delaySend, StereoSample reverbSend,
                            const EffectsParams& fx) {
    if (!delay_.IsPrepared()) return;
    // A non-finite sample would stick in the recursive states below and silence the bus for good.
    float l = FiniteOrZero(left);
    float r = FiniteOrZero(right);
    // The sends need the same guard, since the delay line feeds back on itself.
    delaySend = {FiniteOrZero(delaySend.left), FiniteOrZero(delaySend.right)};
    reverbSend = {FiniteOrZero(reverbSend.left), FiniteOrZero(reverbSend.right)};

    // Tone tilt around 2600 Hz: +1 lifts the highs by 2.25, -1 removes them.
    toneLowLeft_ = StepToward(toneLowLeft_, l, toneCoefficient_);
    toneLowRight_ = StepToward(toneLowRight_, r, toneCoefficient_);
    const float tone = ToneAmount(fx);
    if (std::fabs(tone) > 1e-5f) {
        const float tilt = Tilt(tone);
        // Only the part above the split is scaled: with a low part of 0.6, an input of 1 and a
        // tilt of 1.5 the result is 0.6 + 1.5 * 0.4 = 1.2.
        l = toneLowLeft_ + tilt * (l - toneLowLeft_);
        r = toneLowRight_ + tilt * (r - toneLowRight_);
    }

    if (fx.saturation_enabled) saturation_.Process(l, r, fx.saturation);

    const float chorusMix = ChorusMix(fx);
    // At or below this mix the chorus line is neither read nor written and its phase stands still.
    if (chorusMix > 1e-4f) ChorusSample(l, r, chorusMix, fx);
    if (HearsDelaySends(fx)) DelaySample(l, r, delaySend, fx);
    if (HearsReverbSends(fx)) ReverbSample(l, r, reverbSend, fx);

    // Post tone: a smoothed lift (or cut) of the band above 2600 Hz.
    const float post = postTone_.Next(FiniteOr(fx.postTone, 0.0f));
    // The split follows the signal even when post is 0, so a later lift starts from a current low
    // band. With l = 1, a low band of 0.6 and post = 1 the result is 1.4.
    postLowLeft_ = StepToward(postLowLeft_, l, toneCoefficient_);
    postLowRight_ = StepToward(postLowRight_, r, toneCoefficient_);
    l = l + post * (l - postLowLeft_);
    r = r + post * (r - postLowRight_);

    const float warmth = warmth_.Next(GuardedClamp(fx.warmth, 0.0f, 1.0f, 0.0f));
    l = warmthLeft_.Process(l, warmth);
    r = warmthRight_.Process(r, warmth);

    BusFilterSample(l, r, BusBrightness(fx), fx.resonance);

    l = dcLeft_.Process(l);
    r = dcRight_.Process(r);

    // Width scales the side signal: 1 leaves the image, 0 is mono, 2 doubles the side.
    const float width = width_.Next(FiniteOr(fx.stereoWidth, 1.0f));
    const float trim = trim_.Next(FiniteOr(fx.trim, 1.0f));
    // This is the change to the side signal, not the side itself. For l = 1 and r = 0.2, width 0
    // gives -0.4 and both channels become 0.6; width 2 gives 0.4 and they become 1.4 and -0.2.
    const float side = (l - r) * 0.5f * (width - 1.0f);
    left = (l + side) * trim;
    right = (r - side) * trim;
}

#if KESTRUNE_HAS_FLOAT4

void MasterEffects::ToneStage(float* left, float* right, std::uint32_t count, const EffectsParams& fx) {
    const float a = toneCoefficient_;
    // The states are held in locals because writes through the float pointers could alias the
    // float members, which would force a reload on every sample. They must be stored back at the
    // end.
    float lowL = toneLowLeft_, lowR = toneLowRight_;
    const float tone = ToneAmount(fx);
    if (std::fabs(tone) > 1e-5f) {
        const float tilt = Tilt(tone);
        for (std::uint32_t i = 0; i < count; ++i) {
            lowL = StepToward(lowL, left[i], a);
            lowR = StepToward(lowR, right[i], a);
            left[i] = lowL + tilt * (left[i] - lowL);
            right[i] = lowR + tilt * (right[i] - lowR);
        }
    } else {
        for (std::uint32_t i = 0; i < count; ++i) { // the split keeps following for a later tilt
            lowL = StepToward(lowL, left[i], a);
            lowR = StepToward(lowR, right[i], a);
        }
    }
    toneLowLeft_ = lowL;
    toneLowRight_ = lowR;
}

void MasterEffects::PostToneStage(float* left, float* right, std::uint32_t count) {
    const float a = toneCoefficient_;
    float lowL = postLowLeft_, lowR = postLowRight_;
    // Read once for the stretch: a settled smoother supplies one constant, otherwise Next moves it
    // a step per sample toward the target that ProcessBlock has set.
    const bool settled = postTone_.Settled();
    const float held = postTone_.Held();
    for (std::uint32_t i = 0; i < count; ++i) {
        const float post = settled ? held : postTone_.Next();
        lowL = StepToward(lowL, left[i], a);
        lowR = StepToward(lowR, right[i], a);
        left[i] = left[i] + post * (left[i] - lowL);
        right[i] = right[i] + post * (right[i] - lowR);
    }
    // The loop did not advance the smoother, so its current value is brought to the one that was
    // used.
    if (settled) postTone_.current = held;
    postLowLeft_ = lowL;
    postLowRight_ = lowR;
}

void MasterEffects::WarmthStage(float* left, float* right, std::uint32_t count) {
    if (warmth_.Settled() && warmth_.Held() < 1e-6f) {
        // Below 1e-6 the shaper passes the signal; its filters still follow it.
        warmth_.current = warmth_.Held();
        // Taken before the loop overwrites the buffers, since EndFollow wants the last input and
        // not the last output. The index needs count to be at least 1, which ProcessBlock ensures.
        const float lastL = left[count - 1], lastR = right[count - 1];
        for (std::uint32_t i = 0; i < count; ++i) {
            left[i] = warmthLeft_.FollowSample(left[i]);
            right[i] = warmthRight_.FollowSample(right[i]);
        }
        warmthLeft_.EndFollow(lastL);
        warmthRight_.EndFollow(lastR);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const float warmth = warmth_.Next();
        left[i] = warmthLeft_.Process(left[i], warmth);
        right[i] = warmthRight_.Process(right[i], warmth);
    }
}

void MasterEffects::WidthTrimStage(float* left, float* right, std::uint32_t count) {
    // If either is still gliding, both go sample by sample, in the same arithmetic as Process.
    if (!width_.Settled() || !trim_.Settled()) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const float width = width_.Next();
            const float trim = trim_.Next();
            const float l = left[i], r = right[i];
            const float side = (l - r) * 0.5f * (width - 1.0f);
            left[i] = (l + side) * trim;
            right[i] = (r - side) * trim;
        }
        return;
    }
    width_.current = width_.Held();
    trim_.current = trim_.Held();
    // Width 1 still adds its zero side: l + (l - r) * 0 is not l for a -0 or an overflowing
    // difference. Trim 1 is skipped: x * 1 is x for every x.
    const float widthLess1 = width_.current - 1.0f;
    const float trim = trim_.current;
    // The last step may run up to three samples past count, so both buffers must extend to a
    // multiple of four.
    for (std::uint32_t i = 0; i < count; i += 4) {
        const Float4 l = Load4(left + i), r = Load4(right + i);
        const Float4 side = (l - r) * 0.5f * widthLess1;
        Float4 outL = l + side, outR = r - side;
        if (trim != 1.0f) {
            outL *= trim;
            outR *= trim;
        }
        Store4(left + i, outL);
        Store4(right + i, outR);
    }
}

// Saturation of one channel, four samples at a time over `padded` samples.
void MasterEffects::SaturationStage(float* out, const float* in, std::uint32_t padded, const EffectsParams& fx) {
    float gain = 0.0f, tanhGain = 0.0f;
    // With saturation off, or when Gains returns false, the input must still reach `out`. In-place
    // calls need no copy.
    if (fx.saturation_enabled && saturation_.Gains(fx.saturation, gain, tanhGain)) {
        for (std::uint32_t i = 0; i < padded; i += 4) Store4(out + i, FastTanh(gain * Load4(in + i)) / tanhGain);
    } else if (out != in) {
        std::copy(in, in + padded, out);
    }
}

// The bus at rest apart from saturation, post tone and width (the default sound): one pass over
// the stretch for every filter that follows the signal, side by side, so that their recursions
// overlap instead of running one after another.
void MasterEffects::QuietRoad(float* left, float* right, std::uint32_t count, const EffectsParams& fx) {
    // Saturated samples get their own buffer because the tone split below has to follow the input
    // from before saturation, which is still in left and right. Filling it in fours also requires
    // kMaxBlock to be a multiple of four.
    alignas(16) float shaped[2][kMaxBlock];
    const std::uint32_t padded = (count + 3u) & ~3u;
    SaturationStage(shaped[0], left, padded, fx);
    SaturationStage(shaped[1], right, padded, fx);
    const float a = toneCoefficient_;
    float toneL = toneLowLeft_, toneR = toneLowRight_, postL = postLowLeft_, postR = postLowRight_;
    // Local copies for the same aliasing reason as in ToneStage; all of them are stored back after
    // the loop.
    WarmthShaper warmthL = warmthLeft_, warmthR = warmthRight_;
    DcBlocker dcL = dcLeft_, dcR = dcRight_;
    const bool settled = postTone_.Settled();
    const float held = postTone_.Held();
    float lastL = 0.0f, lastR = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        toneL = StepToward(toneL, left[i], a); // the split keeps following for a later tilt
        toneR = StepToward(toneR, right[i], a);
        const float post = settled ? held : postTone_.Next();
        const float xl = shaped[0][i], xr = shaped[1][i];
        postL = StepToward(postL, xl, a);
        postR = StepToward(postR, xr, a);
        // Kept outside the loop because this is the warmth filter's input, and EndFollow needs the
        // last one.
        lastL = xl + post * (xl - postL);
        lastR = xr + post * (xr - postR);
        left[i] = dcL.Process(warmthL.FollowSample(lastL));
        right[i] = dcR.Process(warmthR.FollowSample(lastR));
    }
    // Must come before the copies are stored back, or the members would miss the final input.
    warmthL.EndFollow(lastL);
    warmthR.EndFollow(lastR);
    if (settled) postTone_.current = held;
    toneLowLeft_ = toneL;
    toneLowRight_ = toneR;
    postLowLeft_ = postL;
    postLowRight_ = postR;
    warmthLeft_ = warmthL;
    warmthRight_ = warmthR;
    dcLeft_ = dcL;
    dcRight_ = dcR;
}

void MasterEffects::ProcessBlock(float* left, float* right, const SendBlock& sends, std::uint32_t count,
                                 const EffectsParams& fx) {
    if (!delay_.IsPrepared()) return;
    // Long blocks are cut into stretches of kMaxBlock, with all state carried over in the members.
    // Null send pointers stay null instead of being offset.
    if (count > kMaxBlock) {
        const auto after = [](const float* p) { return p != nullptr ? p + kMaxBlock : p; };
        ProcessBlock(left, right, sends, kMaxBlock, fx);
        ProcessBlock(left + kMaxBlock, right + kMaxBlock,
                     {after(sends.delayLeft), after(sends.delayRight), after(sends.reverbLeft), after(sends.reverbRight)},
                     count - kMaxBlock, fx);
        return;
    }
    if (count == 0) return;
    // Rounds up to a multiple of four: a count of 10 gives 12. The samples from count to padded
    // are read and rewritten, so the buffers must have room for them.
    const std::uint32_t padded = (count + 3u) & ~3u;
    for (std::uint32_t i = 0; i < padded; i += 4) {
        Store4(left + i, FiniteOrZero4(Load4(left + i)));
        Store4(right + i, FiniteOrZero4(Load4(right + i)));
    }
    // Targets are set once per stretch, before the Settled tests that depend on them.
    postTone_.target = FiniteOr(fx.postTone, 0.0f);
    warmth_.target = GuardedClamp(fx.warmth, 0.0f, 1.0f, 0.0f);
    width_.target = FiniteOr(fx.stereoWidth, 1.0f);
    trim_.target = FiniteOr(fx.trim, 1.0f);
    const float chorusMix = ChorusMix(fx);
    const float brightness = BusBrightness(fx);
    const bool busResting = brightness >= kBusOpenHz && busWet_.current <= 1e-6f;
    if (busResting && busWet_.current != 0.0f) ResetBusFilter(); // as the first sample would; the rest pass

    // Each stage that QuietRoad leaves out has to be idle here, so a new stage needs a term of its
    // own. The negated comparisons match the tests that switch those stages on, NaN included.
    const bool quiet = busResting && !(chorusMix > 1e-4f) && !HearsDelaySends(fx) && !HearsReverbSends(fx) &&
                       !(std::fabs(ToneAmount(fx)) > 1e-5f) && warmth_.Settled() && warmth_.Held() < 1e-6f;
    if (quiet) {
        QuietRoad(left, right, count, fx);
    } else {
        ToneStage(left, right, count, fx);
        SaturationStage(left, left, padded, fx);
        SaturationStage(right, right, padded, fx);
        if (chorusMix > 1e-4f)
            for (std::uint32_t i = 0; i < count; ++i) ChorusSample(left[i], right[i], chorusMix, fx);
        // The send pointers are read only when the effect is heard, so they may be null otherwise.
        if (HearsDelaySends(fx))
            for (std::uint32_t i = 0; i < count; ++i)
                DelaySample(left[i], right[i], {FiniteOrZero(sends.delayLeft[i]), FiniteOrZero(sends.delayRight[i])},
                            fx);
        if (HearsReverbSends(fx))
            for (std::uint32_t i = 0; i < count; ++i)
                ReverbSample(left[i], right[i],
                             {FiniteOrZero(sends.reverbLeft[i]), FiniteOrZero(sends.reverbRight[i])}, fx);
        PostToneStage(left, right, count);
        WarmthStage(left, right, count);
        if (!busResting)
            for (std::uint32_t i = 0; i < count; ++i) BusFilterSample(left[i], right[i], brightness, fx.resonance);
        // DC blocking comes after the shaping stages and the low pass, as in Process and
        // QuietRoad.
        for (std::uint32_t i = 0; i < count; ++i) {
            left[i] = dcLeft_.Process(left[i]);
            right[i] = dcRight_.Process(right[i]);
        }
    }
    WidthTrimStage(left, right, count);
}
#else
void MasterEffects::ProcessBlock(float* left, float* right, const SendBlock& sends, std::uint32_t count,
                                 const EffectsParams& fx) {
    // Without Float4 every sample goes through Process, so no padding is needed. Unheard sends are
    // replaced by silence and their pointers are not read.
    const bool delay = HearsDelaySends(fx), reverb = HearsReverbSends(fx);
    for (std::uint32_t i = 0; i < count; ++i) {
        const StereoSample d = delay ? StereoSample{sends.delayLeft[i], sends.delayRight[i]} : StereoSample{};
        const StereoSample v = reverb ? StereoSample{sends.reverbLeft[i], sends.reverbRight[i]} : StereoSample{};
        Process(left[i], right[i], d, v, fx);
    }
}
#endif

} // namespace kestrune::dsp
