#pragma once
#include <cstdint>

namespace kestrune::desktop::harmony {

// How chord pads are auditioned: all notes at once, or one more note every 28 ms upwards or
// downwards.
enum class PlayStyle : std::uint8_t { Block = 0, StrumUp = 1, StrumDown = 2 };

} // namespace kestrune::desktop::harmony
