#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrune::desktop {

inline constexpr std::size_t kVariationOutlinePoints = 192;

// The small picture of one variation's sound that the tree of variations shows beside it: a
// stylised waveform, which sources take part and the one that dominates. A plain value; every
// variation node keeps its own copy.
struct VariationPreview {
    std::array<float, kVariationOutlinePoints> outline{}; // index 0 at the left, within ±1.38
    std::string summary;                                  // UTF-8, e.g. "Subtractive + FM"; empty when none
    std::uint32_t dominantSource = 0;                     // slot 0, 1, 2 or 4 of the last source taking part
};

} // namespace kestrune::desktop
