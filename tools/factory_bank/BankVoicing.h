#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"
#include "model/PatchDocument.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Building blocks shared by the bank sound definitions.
namespace kestrune::io::bank {

// Control ids the bank sounds modulate.
namespace control {
inline constexpr dsp::ControlId kCutoff = 9;
inline constexpr dsp::ControlId kFmTwoToOne = 46;
inline constexpr dsp::ControlId kShimmer = 62;
inline constexpr dsp::ControlId kDelayMix = 146;
inline constexpr dsp::ControlId kDelayTime = 147;
inline constexpr dsp::ControlId kReverbMix = 149;
inline constexpr dsp::ControlId kBrightness = 185;
inline constexpr dsp::ControlId kWavetablePosition = 203;
} // namespace control

// Rows of the tempo division table the bank's echoes follow.
inline constexpr std::uint8_t kQuarterNote = 17;
inline constexpr std::uint8_t kDottedEighth = 15;
inline constexpr std::uint8_t kDottedQuarter = 18;

// The built-in wavetables by name.
namespace table {
inline constexpr std::uint8_t kBasic = 0;
inline constexpr std::uint8_t kHollow = 1;
inline constexpr std::uint8_t kVocal = 2;
inline constexpr std::uint8_t kMetallic = 3;
inline constexpr std::uint8_t kFolded = 4;
inline constexpr std::uint8_t kGlass = 6;
inline constexpr std::uint8_t kBrass = 8;
inline constexpr std::uint8_t kOrgan = 9;
inline constexpr std::uint8_t kSync = 10;
} // namespace table

// The default patch made hybrid with the four source weights (subtractive, fm, additive,
// wavetable); its FM source is operator 1 alone, unmodulated.
dsp::Patch HybridPatch(float subtractive, float fm, float additive, float wavetable);

// An echo whose time follows a tempo division of the patch tempo.
void SetSyncedDelay(dsp::Patch& patch, std::uint8_t division, float mix, float feedback);

// Modulation route `routeIndex` adds an LFO (or another plain source) to a control.
void SetModulationRoute(dsp::Patch& patch, int routeIndex, dsp::ModSourceKind source, dsp::ControlId destination,
                        float depth);

struct MacroTargetDepth {
    dsp::ControlId control;
    float depth; // octaves per unit for frequency and time controls, else a fraction of the range
};

// A named relative macro in the next free slot moving the given controls.
void AddMacro(dsp::Patch& patch, std::string_view name, std::initializer_list<MacroTargetDepth> targets);

// "TONE" on the given tone controls and "SPACE" on reverb and echo: every bank sound offers both.
void AddToneAndSpaceMacros(dsp::Patch& patch, std::initializer_list<MacroTargetDepth> tone);

// A bank document without a morph pair.
PatchDocument BankDocument(std::string name, const dsp::Patch& patch, std::string_view tags = {});

// A bank document with an A/B pair; its sound is the endpoint at `position` (0 is A, 1 is B).
PatchDocument MorphDocument(std::string name, const dsp::Patch& a, const dsp::Patch& b, float position,
                            std::string_view tags = {});

} // namespace kestrune::io::bank
