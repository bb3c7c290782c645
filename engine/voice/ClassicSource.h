#pragma once
// The classic (subtractive) source of a voice: two band-limited oscillators per unison voice
// and the classic filter stage. Per-sample code, included by the voice render only.
#include "engine/dsp/PowerOfTwo.h"
#include "engine/voice/CycleSine.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

namespace classic_detail {

// The oscillator's sine reader, with the voices' faster sine of the same phase.
inline float Sine(const BlepOscillator& osc) { return static_cast<float>(SineOfCycles(osc.Phase())); }

// SetFrequency divides by the rate; skip it while the frequency stays the same.
inline void Tune(BlepOscillator& osc, double& cachedHertz, double hertz)
{
    if (hertz != cachedHertz) {
        cachedHertz = hertz;
        osc.SetFrequency(hertz);
    }
}

} // namespace classic_detail

inline StereoSample Voice::RenderClassicOscillators(const Patch& patch)
{
    using namespace classic_detail;
    const OscMix& osc = patch.osc;
    const ClassicSection& classic = patch.classic;
    const double pitch = static_cast<double>(frequency_ * vibratoRatios_[kSlotSubtractive]);
    const double ratio1 = tuning_.osc1Ratio;
    const double ratio2 = tuning_.osc2Ratio;
    const std::uint32_t count = unisonCount_;
    const std::uint32_t centre = (count & 1u) != 0 ? (count - 1) / 2 : kUnisonMax;
    const float centreGain = std::clamp(patch.unison.center, 0.0f, 1.5f);

    float left = 0.0f;
    float right = 0.0f;
    if (count >= 2 && unisonLanes_) {
        RenderUnisonLanes(patch, pitch, left, right);
    } else {
        // The unison renderers' key no longer says how the voices are tuned and panned.
        unisonLaneKey_.tuned = unisonLaneKey_.panned = false;
        for (std::uint32_t u = 0; u < count; ++u) {
            BlepOscillator& o1 = osc1_[u];
            BlepOscillator& o2 = osc2_[u];
            const double detune = unisonDetune_[u];

            Tune(o1, osc1Hertz_[u], pitch * detune * ratio1);
            o1.SetPulseWidth(osc.pulse_width);
            float s = 0.0f;
            if (osc.saw != 0.0f)
                s += o1.Saw() * osc.saw;
            if (osc.sine != 0.0f)
                s += Sine(o1) * osc.sine;
            const float pulse = o1.Pulse(); // the pulse and its integrator always run
            s += pulse * osc.square;
            s += o1.TriangleFrom(pulse) * osc.triangle;
            s = s * waveformNormaliser_ * classic.osc1Level;

            Tune(o2, osc2Hertz_[u], pitch * detune * ratio2);
            o2.SetPulseWidth(classic.osc2PulseWidth);
            const float level2 = classic.osc2Level;
            switch (classic.osc2_wave) {
            case ClassicWave::Saw:
                if (level2 != 0.0f)
                    s += o2.Saw() * level2;
                break;
            case ClassicWave::Pulse:
                if (level2 != 0.0f)
                    s += o2.Pulse() * level2;
                break;
            case ClassicWave::Triangle:
                s += o2.Triangle() * level2; // its integrator runs at any level
                break;
            case ClassicWave::Sine:
                if (level2 != 0.0f)
                    s += Sine(o2) * level2;
                break;
            default: break;
            }
            o2.Advance();

            if (u == centre)
                s *= centreGain;
            o1.Advance();

            PanLaw& pan = unisonPans_[u];
            pan.Set(std::clamp(unisonSpread_[u] + panOffset_, -1.0f, 1.0f));
            left += s * pan.LeftGain();
            right += s * pan.RightGain();
        }
    }
    if (osc.noise > 0.0f) {
        const float n = random_.Next() * osc.noise * waveformNormaliser_;
        left += n * voicePan_.LeftGain();
        right += n * voicePan_.RightGain();
    }
    return {left * unisonLevel_, right * unisonLevel_};
}


inline StereoSample Voice::ClassicFilterStage(const Patch& patch, StereoSample in, float env)
{
    const FilterBus& filter = patch.filter;
    float left = in.left;
    float right = in.right;
    classicDrive_.Process(left, right, 0.45f * filter.drive);

    const float e = releaseLevels_[0] >= 0.0f ? releaseLevels_[0] : env;
    const float exponent = (e - patch.env.sustain) * filter.env * 5.0f + keytrack_ + 2.25f * timbre_;
    if (exponent != cutoffExponent_) {
        cutoffExponent_ = exponent;
        cutoffPower_ = PowerOfTwo(exponent);
    }
    cutoff_.target = cutoffPower_ * filter.cutoff;
    resonance_.target = filter.resonance;
    drive_.target = filter.drive;
    cutoff_.Next();
    resonance_.Next();
    drive_.Next();

    // Coefficients every 4th sample, every 2nd at 4x oversampling.
    const std::uint32_t cadence = oversampling_ >= 4 ? 1u : 3u;
    if ((filterUpdateCounter_ & cadence) == 0)
        mainFilter_.SetParams(cutoff_.current, resonance_.current, drive_.current, filter.model, filter.mode);
    ++filterUpdateCounter_;
    mainFilter_.Process(left, right);
    return {left, right};
}

} // namespace kestrune::dsp
