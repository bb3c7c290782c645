#pragma once
#include "plugin/state/HostState.h"

#include <cstddef>
#include <string>
#include <string_view>

// The host state text: the plug-in's saved state in a host project.
//
//   KESTRUNE_AU_STATE 1
//   <sync> <latch> <morph> <view> <width> <height> <octave> <keyboard shown>
//   <byte length>\n<patch text of the current sound>
//   <byte length>\n<patch text of morph end point A>
//   <byte length>\n<patch text of morph end point B>
//
// The "C" locale throughout, LF line ends, at most 4 MiB in all.
namespace kestrune::plugin {

inline constexpr std::string_view kHostStateHeader = "KESTRUNE_AU_STATE 1";
inline constexpr std::size_t kHostStateByteLimit = 4u * 1024u * 1024u;

inline constexpr const char* kHostStateTooLargeMessage = "Kestrune state is too large";
inline constexpr const char* kUnsupportedHostStateMessage = "Unsupported Kestrune host state";
inline constexpr const char* kInvalidHostSettingsMessage = "Invalid Kestrune host settings";
inline constexpr const char* kInvalidMorphMessage = "Invalid morph value";
inline constexpr const char* kInvalidStateLengthMessage = "Invalid Kestrune state length";
inline constexpr const char* kTruncatedStateMessage = "Truncated Kestrune state";
inline constexpr const char* kTrailingStateDataMessage = "Trailing Kestrune state data";

// The text of `state`. Throws std::runtime_error when it would exceed 4 MiB (or the patch
// text writer refuses a sound); it never returns a partial or empty text, so a caller keeps
// its previous good state on failure.
std::string WriteHostState(const HostState& state);

// Parses a host state text into a new state; window settings outside their ranges are
// clamped. Throws std::runtime_error with one of the messages above (or the patch text
// reader's) and returns nothing on any fault.
HostState ReadHostState(const char* text, std::size_t length);
inline HostState ReadHostState(std::string_view text) { return ReadHostState(text.data(), text.size()); }

// Appends one block, its decimal byte length and a line feed, then the bytes. Throws
// kHostStateTooLargeMessage when `out` would grow past 4 MiB.
void WriteHostStateBlock(std::string& out, std::string_view bytes);

// A read position in a host state text.
struct HostStateInput {
    std::string_view text;
    std::size_t position = 0;
};

// Takes one block from `input`: skips white space, reads the length and its line feed and
// returns that many bytes (a view into the input's text).
std::string_view ReadHostStateBlock(HostStateInput& input);

} // namespace kestrune::plugin
