#pragma once
#include <array>
#include <string_view>

// The fixed list of voicing styles and the options every voicing takes.
namespace kestrune::desktop::harmony {

// Stored style indices 0..13.
enum VoicingStyle : unsigned {
    kVoicingClose = 0,
    kVoicingShell = 1,
    kVoicingOpen = 2,
    kVoicingDrop2 = 3,
    kVoicingRootlessA = 4,
    kVoicingDrop3 = 5,
    kVoicingDrop24 = 6,
    kVoicingSpread = 7,
    kVoicingOctaveBass = 8,
    kVoicingRootlessB = 9,
    kVoicingGuideTones = 10,
    kVoicingWideRootless = 11,
    kVoicingUpperStructure = 12,
    kVoicingStacked = 13,
};

inline constexpr unsigned kVoicingStyleCount = 14;

struct VoicingStyleInfo {
    std::string_view name;        // menu text
    std::string_view description; // one line for the sketchpad
};

extern const std::array<VoicingStyleInfo, kVoicingStyleCount> VoicingStyleTable;

struct VoicingOptions {
    int inversion = 0; // lowest voices moved up an octave after the style; 0 or less: as voiced
    int bass = -1;     // pitch class of an added slash bass (taken modulo 12); negative: none
    int voices = 0;    // wanted voice count, clamped to 2..8; 0 or less: as the style gives
};

} // namespace kestrune::desktop::harmony
