#pragma once
#include "engine/voice/SvfCoefficientBatch.h"

#include <cstdint>

namespace kestrune::dsp {

// Four voices' stereo pairs side by side, one float lane each (voice 0 left, voice 0 right,
// voice 1 left, ...), over a run of oversampled samples: the inputs a voice's scalar front end
// produced, the per-lane constants of the run and the filter states. RunVoiceLaneGroup runs
// the classic oscillators, the classic drive, the classic filter, the layer filter
// (state-variable or ladder, by lane), the tone tilt, the layer drive and the layer level on all
// eight lanes at once, lane by lane the scalar operations in the scalar order.
struct VoiceLaneGroup {
    static constexpr int kLanes = 8;
    static constexpr std::uint32_t kMaxRun = 64;

    // Per oversampled sample. `signal` holds the oscillators' output going in and the layer's
    // output (held level or wet) coming out; `wet` the layer's enveloped output for meters and sends.
    alignas(32) float signal[kMaxRun][kLanes];
    alignas(32) float wet[kMaxRun][kLanes];
    // Coefficients of the classic and the layer filter: a1, a2, a3, k of a state-variable lane;
    // drive gain, bias, tanh of the bias, h, feedback, output compensation of a ladder lane.
    static constexpr int kCoefficients = 6;
    alignas(32) float mainCoefficients[kMaxRun][kCoefficients][kLanes];
    alignas(32) float layerCoefficients[kMaxRun][kCoefficients][kLanes];
    // A bit per voice (lanes 2v and 2v+1) whose coefficient rows above were set at that sample;
    // the lanes of the others keep their coefficients from the sample before. Row 0 is read whole.
    std::uint8_t mainSet[kMaxRun];
    std::uint8_t layerSet[kMaxRun];
    alignas(32) float layerEnvelope[kMaxRun][kLanes];

    // Per lane, fixed for the run. Masks are 0 or -1.
    alignas(32) float classicDriveGain[kLanes];
    alignas(32) float classicDriveTanh[kLanes];
    alignas(32) std::int32_t classicDriveOn[kLanes];
    alignas(32) float layerDriveGain[kLanes];
    alignas(32) float layerDriveTanh[kLanes];
    alignas(32) std::int32_t layerDriveOn[kLanes];
    alignas(32) std::int32_t mainOutput[kLanes];  // 0 low, 1 band, 2 high, 3 notch, 4 ladder (FilterResponse)
    static constexpr std::int32_t kLadderOutput = 4;
    static constexpr std::int32_t kNoFilterOutput = 5; // a layer filter switched off: the signal passes
    alignas(32) std::int32_t layerOutput[kLanes];
    alignas(32) std::int32_t toneOn[kLanes]; // the layer's tone tilt
    alignas(32) float toneCoefficient[kLanes];
    alignas(32) float toneGain[kLanes]; // 1 + tilt
    alignas(32) float level[kLanes];
    alignas(32) float hold[kLanes];
    alignas(32) std::int32_t holdOn[kLanes];
    // Whether the group's voices play the classic source: the oscillators, the classic drive and
    // the classic filter run only then; other sources go from `signal` straight to the layer filter.
    bool classicStage = true;
    // Whether the classic source's strip runs before the classic stage (a layered mix): the
    // stage's input is then the strip's output times preFilterGain, plus zero, and `signal`
    // holds the classic filter's output; `wet` is the strip's still, and `strip` its output (the
    // source's audio that typed routes follow). Per lane, fixed for the run.
    bool stripFirst = false;
    alignas(32) float preFilterGain[kLanes];
    alignas(32) float strip[kMaxRun][kLanes];
    // Samples of the run each lane renders; the states of a lane stay as they are after it.
    alignas(32) std::int32_t end[kLanes];

    // The classic oscillators of the group's single-oscillator voices (one lane per voice) run
    // here when oscillatorsHere is set for the voice's lanes; `signal` is then ignored going in.
    // Per oversampled sample: the two increments, the voice's pan gains and its noise.
    alignas(32) double increment1[kMaxRun][4];
    alignas(32) double increment2[kMaxRun][4];
    alignas(32) float panGain[kMaxRun][kLanes];
    alignas(32) float noise[kMaxRun][kLanes];
    alignas(32) std::int32_t oscillatorsHere[kLanes];
    // Per voice, what of its strip the stretch's lanes hold (LoadStates): the strip's states (its
    // layer on) and the layer filter's (its filter on too). A tick may switch either since.
    bool stripStates[4] = {}, filterStates[4] = {};
    // Per voice, fixed for the run: waveform weights and masks, as BlepOscillator and
    // RenderClassicOscillators use them (sawOn and sineOn are set exactly where the weight is not 0).
    alignas(32) double pulseWidth1[4];
    alignas(32) double pulseWidth2[4];
    alignas(32) std::int64_t voiceEnd[4]; // `end` by voice
    alignas(16) float sawWeight[4], sineWeight[4], squareWeight[4], triangleWeight[4];
    alignas(16) std::int32_t sawOn[4], sineOn[4];
    alignas(16) float normaliser[4], osc1Level[4], level2[4], centreGain[4], unisonLevel[4];
    alignas(16) std::int32_t osc2Saw[4], osc2Pulse[4], osc2Triangle[4], osc2Sine[4];
    // Oscillator states: phases and triangle integrators.
    alignas(32) double phase1[4];
    alignas(32) double phase2[4];
    alignas(16) float triangle1[4];
    alignas(16) float triangle2[4];

    // States of the classic and the layer filter: the two integrators of a state-variable lane,
    // the four stages of a ladder lane.
    alignas(32) float mainState[4][kLanes];
    alignas(32) float layerState[4][kLanes];
    alignas(32) float toneLow[kLanes]; // the tone tilt's low band

    // Coefficient rows of state-variable lanes that the control pass left to be computed across
    // the group's voices; RunVoiceLaneGroup writes them first.
    SvfCoefficientBatch svfBatch;

    // Per voice, rows its control pass filled with one value in an earlier run of the stretch:
    // the value's bits and how many rows from 0 hold it (0: none). A run whose rows would take
    // the same value writes none of them. Neither the kernel nor another front end writes a
    // control-pass voice's rows, and clearing its lanes clears these. The layer envelope's rows
    // and the layer filter's hold are the records the hybrid front end keeps too: each writer of
    // those rows, and each setter of the filter, keeps or clears them (a voice runs the control
    // pass for the whole stretch or not at all).
    struct HeldRows {
        std::uint64_t bits[3];
        std::uint32_t rows;
        // Whether rows 0 .. n-1 hold the value of these bits already; when not, the record takes
        // them and n, and the caller writes the rows.
        bool Keep(std::uint64_t b0, std::uint64_t b1, std::uint64_t b2, std::uint32_t n)
        {
            if (rows >= n && bits[0] == b0 && bits[1] == b1 && bits[2] == b2)
                return true;
            bits[0] = b0;
            bits[1] = b1;
            bits[2] = b2;
            rows = n;
            return false;
        }
        bool Keep(std::uint64_t value, std::uint32_t n) { return Keep(value, 0, 0, n); }
        // Keep for rows from .. from+n-1: when they do not hold the value, the record keeps rows
        // from 0 only if those before `from` hold it too.
        bool KeepFrom(std::uint64_t b0, std::uint64_t b1, std::uint64_t b2, std::uint32_t from, std::uint32_t n)
        {
            if (from == 0)
                return Keep(b0, b1, b2, n);
            const bool same = bits[0] == b0 && bits[1] == b1 && bits[2] == b2;
            if (same && rows >= from + n)
                return true;
            rows = same && rows >= from ? from + n : 0;
            return false;
        }
    };
    static constexpr int kTuningRows = 0; // increments, pan gains and a silent noise row
    static constexpr int kLayerEnvelopeRows = 1;
    static constexpr int kGainRows = 2; // the output stage's gain and level (VoiceLanes::Scalars)
    static constexpr int kLevelRows = 3;
    // The layer filter held the cutoff and resonance of bits[0] with the model and mode of bits[1]
    // at a run's first sample, stored its row 0 and batched if bits[2]; the hybrid front end
    // clears it wherever it sets the filter or writes the row.
    static constexpr int kLayerFilterHeld = 4;
    HeldRows heldRows[4][5];
    // Per voice, the bits of the inputs its lane constants were last loaded from in the stretch
    // (VoiceLanes::LoadConstants): a run with the same inputs loads nothing. Clearing the voice's
    // lanes clears `loaded`.
    static constexpr int kConstantInputs = 24;
    struct LoadedConstants {
        std::uint32_t inputs[kConstantInputs];
        bool loaded;
    };
    LoadedConstants loadedConstants[4];

    // Per voice, the classic cutoff smoother's steps over the run when they were worked out
    // ahead (VoiceLanes::StepCutoffsAhead): values[k * stride] is step k from the bits `from` toward
    // `target` with `coefficient`, for k below `count`, and step `held` (count: none) is the first
    // after step 0 to give the one before it back. The control pass takes them when its run starts
    // from these bits, and steps itself otherwise.
    struct CutoffSteps {
        const float* values;
        std::uint32_t stride, from, target, coefficient, count, held;
    };
    CutoffSteps cutoffSteps[4];
};
static_assert(SvfCoefficientBatch::kRowStride == VoiceLaneGroup::kLanes);
static_assert(SvfCoefficientBatch::kCapacity >= 2 * 4 * VoiceLaneGroup::kMaxRun);

// Samples 0 .. count-1 of the group (count at most kMaxRun), on the best target allowed
// (SimdTargets.h): as many lanes to a vector as the target holds, every target giving the same
// results.
void RunVoiceLaneGroup(VoiceLaneGroup& group, std::uint32_t count);
// Samples 0 .. count-1 of two groups, each group's results bit for bit those RunVoiceLaneGroup
// gives it: the same slices of both run in one sample loop, so that the processor overlaps their
// per-sample recursions (each one a chain of dependent steps longer than its out-of-order window).
void RunVoiceLaneGroupPair(VoiceLaneGroup& a, VoiceLaneGroup& b, std::uint32_t count);
// Four groups at once: four side by side where their classic filters run ladder lanes and their layer
// filters none (a pair's classic ladders are a single chain a sample), two pairs otherwise.
void RunVoiceLaneGroupQuad(VoiceLaneGroup* const* groups, std::uint32_t count);

} // namespace kestrune::dsp
