#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/ClassicSource.h"
#include "engine/voice/UnisonLanes.h"
#include "engine/voice/Voice.h"

#include <algorithm>

namespace kestrune::dsp {

#if KESTRUNE_AVX2_TARGET && KESTRUNE_HAS_UNISON_LANES
// The unison loop above with four voices to a vector: per voice the same tuning, waveforms,
// phase steps and pan, then the voices added into left and right one by one in voice order.
KESTRUNE_TARGET_AVX2 void Voice::RenderUnisonLanes(const Patch& patch, double pitch, float& left, float& right)
{
    using namespace classic_detail;
    namespace lanes = unison_lanes;
    using lanes::Double4;
    const OscMix& osc = patch.osc;
    const ClassicSection& classic = patch.classic;
    const double ratio1 = tuning_.osc1Ratio;
    const double ratio2 = tuning_.osc2Ratio;
    const std::uint32_t count = unisonCount_;
    const std::uint32_t centre = (count & 1u) != 0 ? (count - 1) / 2 : kUnisonMax;
    const float centreGain = std::clamp(patch.unison.center, 0.0f, 1.5f);
    const float level2 = classic.osc2Level;

    // Tuning and pulse widths only move with the pitch, the ratios and the widths (anything else
    // that retunes the unison voices clears the key); the pans only with the pan offset.
    UnisonLaneKey& key = unisonLaneKey_;
    const bool retune = !(key.tuned && pitch == key.pitch && ratio1 == key.ratio1 && ratio2 == key.ratio2 &&
                          osc.pulse_width == key.width1 && classic.osc2PulseWidth == key.width2);
    const bool repan = !(key.panned && panOffset_ == key.pan);
    if (retune) {
        for (std::uint32_t u = 0; u < count; ++u) {
            const double detune = unisonDetune_[u];
            Tune(osc1_[u], osc1Hertz_[u], pitch * detune * ratio1);
            osc1_[u].SetPulseWidth(osc.pulse_width);
            Tune(osc2_[u], osc2Hertz_[u], pitch * detune * ratio2);
            osc2_[u].SetPulseWidth(classic.osc2PulseWidth);
        }
        key = {pitch, ratio1, ratio2, osc.pulse_width, classic.osc2PulseWidth, key.pan, true, key.panned};
    }
    if (repan) {
        for (std::uint32_t u = 0; u < count; ++u)
            unisonPans_[u].Set(std::clamp(unisonSpread_[u] + panOffset_, -1.0f, 1.0f));
        key.pan = panOffset_;
        key.panned = true;
    }

    // Every group of four voices is read and computed before any is written back, and the patch
    // values sit in locals: no store to an oscillator stands between two groups' arithmetic.
    const float saw = osc.saw;
    const float sine = osc.sine;
    const float square = osc.square;
    const float triangle = osc.triangle;
    const float normaliser = waveformNormaliser_;
    const float level1 = classic.osc1Level;
    const ClassicWave wave2 = classic.osc2_wave;
    const bool triangle2Runs = wave2 == ClassicWave::Triangle;
    const bool width2Used = triangle2Runs || wave2 == ClassicWave::Pulse;
    constexpr std::uint32_t kGroups = kUnisonMax / 4;
    Float4 voices[kGroups];
    Double4 next1[kGroups], next2[kGroups];
    Float4 triangle1[kGroups], triangle2[kGroups];
    const std::uint32_t groups = (count + 3) / 4;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t first = 4 * g;
        Double4 phase1{}, increment1{}, phase2{}, increment2{};
        Float4 width1{}, width2{}, t1{}, t2{};
        const std::uint32_t lanesUsed = std::min<std::uint32_t>(4, count - first);
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t u = first + (k < lanesUsed ? k : 0); // spare lanes repeat the first
            const BlepOscillator& o1 = osc1_[u];
            const BlepOscillator& o2 = osc2_[u];
            phase1[k] = o1.Phase();
            increment1[k] = o1.Increment();
            width1[k] = o1.PulseWidth();
            t1[k] = o1.TriangleState();
            phase2[k] = o2.Phase();
            increment2[k] = o2.Increment();
            if (width2Used)
                width2[k] = o2.PulseWidth();
            if (triangle2Runs)
                t2[k] = o2.TriangleState();
        }

        Float4 s = {};
        if (saw != 0.0f)
            s += lanes::Saw(phase1, increment1) * saw;
        if (sine != 0.0f)
            s += lanes::Sine(phase1) * sine;
        const Float4 pulse = lanes::Pulse(phase1, increment1, width1);
        s += pulse * square;
        s += lanes::TriangleFrom(increment1, pulse, t1) * triangle;
        s = s * normaliser * level1;

        switch (wave2) {
        case ClassicWave::Saw:
            if (level2 != 0.0f)
                s += lanes::Saw(phase2, increment2) * level2;
            break;
        case ClassicWave::Pulse:
            if (level2 != 0.0f)
                s += lanes::Pulse(phase2, increment2, width2) * level2;
            break;
        case ClassicWave::Triangle:
            s += lanes::TriangleFrom(increment2, lanes::Pulse(phase2, increment2, width2), t2) * level2;
            break;
        case ClassicWave::Sine:
            if (level2 != 0.0f)
                s += lanes::Sine(phase2) * level2;
            break;
        default: break;
        }
        voices[g] = s;
        next1[g] = lanes::Advance(phase1, increment1);
        next2[g] = lanes::Advance(phase2, increment2);
        triangle1[g] = t1;
        triangle2[g] = t2;
    }

    // Written back and added into left and right one voice after another, in voice order; the
    // sums stay in registers, as the stores to the oscillators could alias the references.
    float sumLeft = left;
    float sumRight = right;
    for (std::uint32_t u = 0; u < count; ++u) {
        const std::uint32_t g = u / 4;
        const std::uint32_t k = u % 4;
        osc1_[u].SetLaneState(next1[g][k], triangle1[g][k]);
        // Only a triangle moves the second oscillator's integrator.
        osc2_[u].SetLaneState(next2[g][k], triangle2Runs ? triangle2[g][k] : osc2_[u].TriangleState());
        float voice = voices[g][k];
        if (u == centre)
            voice *= centreGain;
        const PanLaw& pan = unisonPans_[u];
        sumLeft += voice * pan.LeftGain();
        sumRight += voice * pan.RightGain();
    }
    left = sumLeft;
    right = sumRight;
}
#else
void Voice::RenderUnisonLanes(const Patch&, double, float&, float&) {} // never called: unisonLanes_ is false
#endif

} // namespace kestrune::dsp
