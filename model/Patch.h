/*
 * Gathers the sections of a sound into one Patch of nested structs and fixed arrays, so copying or
 * replacing a sound is a plain assignment. The dice rely on this: they change a copy and return
 * it, while the input stays at hand for reading locks. The structs declared here give their fields
 * initial values, so a section that a fresh random sound does not roll keeps the initial sound.
 */
#pragma once
#include "model/ChordKeyboard.h"
#include "model/ControlId.h"
#include "model/Effects.h"
#include "model/EngineRoute.h"
#include "model/Envelope.h"
#include "model/Modulation.h"
#include "model/PatchEnums.h"
#include "model/PatchLocks.h"
#include "model/RelativeMacro.h"
#include "model/Rhythm.h"
#include "model/SourceLayer.h"

#include <cstdint>
#include <type_traits>

// The whole sound as one plain, fixed-size value. Members follow the patch-text
// keys: `patch.filter.cutoff` is key "filter.cutoff", `patch.mix.engine[4].level`
// is "mix.engine4.level". Defaults are the program's initial sound.
namespace kestrune::dsp {

inline constexpr int kFmOperatorCount = 4;

struct CompatSettings {
    std::uint8_t voice_random_skips = 24; // 0 or 24
};

struct OscMix {
    float sine = 0.08f;
    float saw = 0.86f;
    float square = 0.06f;
    float triangle = 0.0f;
    float noise = 0.0f;
    float pulse_width = 0.5f;
    float drift_cents = 0.8f;
};

struct ClassicSection {
    float osc1Level = 1.0f;
    float osc1Tune = 0.0f;
    float osc1Fine = 0.0f;
    float osc2Level = 0.0f;
    float osc2Tune = 0.0f;
    float osc2Fine = 0.0f;
    float osc2PulseWidth = 0.5f;
    ClassicWave osc2_wave = ClassicWave::Saw;
};

struct FilterBus {
    FilterModel model = FilterModel::Multimode;
    FilterMode mode = FilterMode::LowPass;
    float cutoff = 5200.0f;
    float resonance = 0.18f;
    float drive = 0.04f;
    float keytrack = 0.2f;
    float env = 0.28f;
};

struct FmOperator {
    float ratio = 1.0f;
    float level = 1.0f;
    float feedback = 0.0f;
    EnvelopeParams env = {};
};

struct FmSource {
    bool output[kFmOperatorCount] = {true, false, false, false};
    // Envelope values run attack, decay, sustain, release, then the three curves. Operator 4
    // starts at level 0.
    FmOperator op[kFmOperatorCount] = {
        {1.0f, 1.0f, 0.0f, {0.008f, 0.18f, 0.72f, 0.28f, -0.35f, -0.55f, -0.55f}},
        {2.0f, 0.55f, 0.0f, {0.003f, 0.2f, 0.4f, 0.22f, -0.35f, -0.55f, -0.55f}},
        {3.0f, 0.2f, 0.0f, {0.002f, 0.12f, 0.2f, 0.16f, -0.35f, -0.55f, -0.55f}},
        {1.0f, 0.0f, 0.0f, {0.008f, 0.18f, 0.72f, 0.28f, -0.35f, -0.55f, -0.55f}},
    };
    // Cell r * 4 + c: how much operator c+1 modulates operator r+1.
    float matrix[16] = {0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
};

struct AdditiveSource {
    std::uint32_t partials = 18;
    float slope = 1.15f;
    float odd_even = 0.05f;
    float stretch = 0.0f;
    float shimmer = 0.0f;
};

struct WavetableSource {
    std::uint8_t table = 0;
    float position = 0.35f;
    float pitch = 0.0f;
};

// The weights start with a sum of 1, but a random sound draws three of them independently, so code
// must not count on that sum.
struct HybridWeights {
    float subtractive = 0.48f;
    float fm = 0.22f;
    float additive = 0.3f;
    float wavetable = 0.0f;
};

struct SourceMix {
    SourceLayer engine[kSourceSlotCount] = {};
};

struct Unison {
    std::uint32_t voices = 1;
    float detune = 8.0f;
    float width = 0.78f;
    float phase = 0.35f;
    float center = 1.0f;
};

struct PerformanceSettings {
    VoiceMode voice_mode = VoiceMode::Polyphonic;
    std::uint8_t voice_limit = 8;
    PerformanceMode mode = PerformanceMode::Keys;
    std::uint8_t bars = 1;
    float bpm = 120.0f;
    float gate = 0.72f;
    float swing = 0.0f;
    // Notes are stored relative to sequence_root: with root 60, a note of 7 stands for 67.
    PerformanceStep step[kSequenceStepCount] = {};
    // 0 lets bars set the length, at 16 steps each; other values count steps.
    std::uint8_t sequence_length = 0;
    std::uint8_t sequence_rate = 4;
    std::uint8_t sequence_root = 60;
    bool sequence_long_first = false;
};

struct ModulationSection {
    LfoParams lfo[kLfoCount] = {{1.0f, 1.0f, 0.0f, LfoShape::Sine}, {0.17f, 1.0f, 0.25f, LfoShape::Triangle}};
    ModulationRoute route[kModulationRouteCount] = {};
};

struct EngineRouteSection {
    EngineRoute engine[kEngineRouteCount] = {};
};

// tempo.control<id>: 0 is free, 1..33 a row of the tempo division table.
struct TempoDivisions {
    std::uint8_t control[kControlCount] = {};
};

struct Patch {
    Architecture architecture = Architecture::Subtractive;
    Quality quality = Quality::Factor2;
    CompatSettings compat;
    float fundamental_hz = 220.0f;
    float gain = 0.24f;
    float velocity_sensitivity = 0.18f;
    OscMix osc;
    ClassicSection classic;
    PatchLocks lock;
    FilterBus filter;
    FmSource fm;
    AdditiveSource add;
    WavetableSource wavetable;
    HybridWeights hybrid;
    SourceMix mix;
    Unison unison;
    EffectsParams fx;
    RelativeMacro macro[kMacroCount] = {};
    ChordKeyboard keyboard;
    PerformanceSettings performance;
    RhythmLane rhythm[kRhythmLaneCount] = {};
    EnvelopeParams env;
    ModulationSection mod;
    EngineRouteSection route;
    TempoDivisions tempo;
    // Code that sets these flags must also set assigned, or readers go on deriving them from the
    // envelopes.
    ReleaseStages release_stages;
};

// A member that owns memory, such as a string or vector, would fail this check. A raw pointer
// would pass, but all copies would then share its target.
static_assert(std::is_trivially_copyable_v<Patch>, "a Patch is copied byte for byte");
static_assert(std::is_standard_layout_v<Patch>);

} // namespace kestrune::dsp
