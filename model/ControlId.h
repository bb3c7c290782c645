#pragma once
#include <cstdint>

namespace kestrune::dsp {

// Identifies one control of the control table: 0..225. 226 means "no control"
// (files and host state write it as 65535).
using ControlId = std::uint16_t;

inline constexpr int kControlCount = 226;
inline constexpr ControlId kNoControl = 226;
inline constexpr ControlId kFirstMacroControl = 177;
inline constexpr ControlId kLastMacroControl = 184;

// Controls that several parts of the model and engine name.
inline constexpr ControlId kGainControl = 0;
inline constexpr ControlId kBusCutoffControl = 9;

constexpr bool IsMacroControl(int id) { return id >= kFirstMacroControl && id <= kLastMacroControl; }

// Whether a control id lies in the block lo..hi (both included).
constexpr bool InRange(int id, int lo, int hi) { return id >= lo && id <= hi; }

} // namespace kestrune::dsp
