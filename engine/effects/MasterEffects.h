#pragma once

#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/DspMath.h"
#include "engine/dsp/SoftDrive.h"
#include "engine/dsp/Smoothers.h"
#include "engine/dsp/StateVariableFilter.h"
#include "engine/dsp/StereoSample.h"
#include "engine/effects/ReverbNetwork.h"
#include "engine/effects/WarmthShaper.h"
#include "model/Effects.h"

#include <cstdint>

namespace kestrune::dsp {

// The master bus, once per output sample in a fixed order: tone tilt, saturation, chorus, delay,
// reverb, post tone, warmth, bus low pass, DC blockers, stereo width and trim. The delay and the
// reverb hear only the voices' send buses; the chorus runs on the main signal. Every stage is
// switched by its enable flag or its amount, and the smoothed controls carry parameter changes
// over their time constants, so tails survive patch changes.
class MasterEffects {
public:
    // Sizes the delay, chorus and reverb lines for the rate and the largest block, sets every
    // coefficient and clears all state. The only call that allocates.
    void Prepare(double sampleRate, std::uint64_t maxBlockSize);
    // Silences every stage without resizing: lines, filters, phases and smoothers to their start.
    void Reset();
    // Clears the bus filters, parks their smoothed cutoff at 24 kHz and makes the bus fully dry.
    void ResetBusFilter();

    // Processes one sample in place. Before Prepare the sample passes unchanged.
    void Process(float& left, float& right, StereoSample delaySend, StereoSample reverbSend, const EffectsParams& fx);

    // The send streams of a stretch: delay left and right, reverb left and right. A stream that
    // HearsDelaySends or HearsReverbSends says is not heard is never read and may be null.
    struct SendBlock {
        const float* delayLeft = nullptr;
        const float* delayRight = nullptr;
        const float* reverbLeft = nullptr;
        const float* reverbRight = nullptr;
    };
    static bool HearsDelaySends(const EffectsParams& fx) { return fx.delay_enabled && fx.delay_mix > 1e-4f; }
    static bool HearsReverbSends(const EffectsParams& fx) {
        return fx.reverb_enabled && SafeClamp(fx.reverb_mix, 0.0f, 1.0f) > 1e-4f;
    }

    // Processes `count` samples in place with one set of parameters, stage after stage: bit for
    // bit what Process gives sample after sample, state included. Stages that leave the signal
    // unchanged at their settings (settled smoothers, a zero tone, warmth 0, an open bus filter,
    // trim 1) only advance the filters that follow the signal. The left and right buffers hold `count` rounded up to
    // a multiple of 4; the padding is processed too and its values are meaningless.
    void ProcessBlock(float* left, float* right, const SendBlock& sends, std::uint32_t count, const EffectsParams& fx);

    bool IsPrepared() const { return delay_.IsPrepared(); }
    double SampleRate() const { return sampleRate_; }
    std::size_t DelayLineLength() const { return delay_.Length(); }
    float BusFilterWet() const { return busWet_.current; }
    const ReverbNetwork& Reverb() const { return reverb_; }

private:
    static constexpr std::uint32_t kMaxBlock = 256; // longer stretches go in parts
    void SaturationStage(float* out, const float* in, std::uint32_t padded, const EffectsParams& fx);
    void QuietRoad(float* left, float* right, std::uint32_t count, const EffectsParams& fx);
    void ToneStage(float* left, float* right, std::uint32_t count, const EffectsParams& fx);
    void ChorusSample(float& l, float& r, float chorusMix, const EffectsParams& fx);
    void DelaySample(float& l, float& r, StereoSample send, const EffectsParams& fx);
    void ReverbSample(float& l, float& r, StereoSample send, const EffectsParams& fx);
    void BusFilterSample(float& l, float& r, float brightness, float resonance);
    void PostToneStage(float* left, float* right, std::uint32_t count);
    void WarmthStage(float* left, float* right, std::uint32_t count);
    void WidthTrimStage(float* left, float* right, std::uint32_t count);

    double sampleRate_ = 48000.0;
    float toneCoefficient_ = 0.0f; // step form at 2600 Hz, shared by the tone split and the post tone
    float toneLowLeft_ = 0.0f, toneLowRight_ = 0.0f;
    SoftDrive saturation_;
    DelayLine chorus_;
    double chorusPhase_ = 0.0;
    DelayLine delay_;
    ReverbNetwork reverb_;
    RetainSmoother postTone_;
    float postLowLeft_ = 0.0f, postLowRight_ = 0.0f;
    RetainSmoother warmth_;
    WarmthShaper warmthLeft_, warmthRight_;
    StateVariableFilter busLeft_, busRight_;
    RetainSmoother busLog2Cutoff_;
    RetainSmoother busWet_;
    std::uint32_t busCounter_ = 0;
    DcBlocker dcLeft_, dcRight_;
    RetainSmoother width_;
    RetainSmoother trim_;
};

} // namespace kestrune::dsp
