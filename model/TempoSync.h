#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <cstdint>
#include <string_view>

// Note divisions that time-like controls can follow instead of a free value.
namespace kestrune::dsp {

inline constexpr int kTempoDivisionCount = 34; // 0 is "FREE", 1..33 are note values
inline constexpr std::uint8_t kTempoFree = 0;

// How a control's value follows a division; None means it cannot follow the tempo.
enum class TempoSyncUnit : std::uint8_t { None = 0, Seconds = 1, Milliseconds = 2, RateHz = 3 };

// Any tempo that is not finite or lies outside 1..1000 BPM counts as 120.
float NormalizedTempo(float bpm);

// The row's name; an index above 33 names row 0, "FREE".
std::string_view TempoDivisionName(std::uint8_t division);
// Length of one division in seconds; 0 outside 1..33.
float TempoDivisionSeconds(std::uint8_t division, float bpm);

TempoSyncUnit TempoSyncKind(ControlId id);
// The division as a value of the control, in the control's own unit; 0 when it cannot follow.
float TempoDivisionValue(ControlId id, std::uint8_t division, float bpm);
// Whether the division's value lies inside the control's range (editors grey out the rest).
bool IsTempoDivisionValid(ControlId id, std::uint8_t division, float bpm);
// The in-range division nearest to `value` on a log scale, lower index on a tie; 0 when none fits.
std::uint8_t NearestTempoDivision(ControlId id, float value, float bpm);

// Whether a newly reported tempo replaces the current one.
bool TempoDiffers(float a, float b);

// The value a control synced to `division` takes at a tempo: the division's value clamped to the
// control's range; 0 for a control without a descriptor.
float SyncedControlValue(ControlId id, std::uint8_t division, float bpm);

// Whether any control follows a division (most patches have none, and their derivation skips the
// controls).
bool AnyControlSynced(const TempoDivisions& tempo);

// Writes every synced value of the patch for one tempo and clears impossible division bytes.
void ApplyTempoSync(Patch& patch, float bpm);

} // namespace kestrune::dsp
