// Feeds arbitrary bytes to the host state reader: it must either read them or refuse them with
// a runtime error, never crash or read out of bounds. Whatever it reads lies in the kept ranges
// and writes out as a text that reads back to the same state.
#include "plugin/state/HostStateText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using kestrune::plugin::HostState;

bool InRanges(const HostState& s)
{
    return s.morphPosition >= 0.0f && s.morphPosition <= 1.0f && s.view >= 0 && s.view <= 6 && s.width >= 960 &&
           s.width <= 2400 && s.height >= 640 && s.height <= 1600 && s.octave >= 1 && s.octave <= 7;
}

bool SameSettings(const HostState& a, const HostState& b)
{
    return a.hostTempoSync == b.hostTempoSync && a.keyboardLatch == b.keyboardLatch && a.name == b.name &&
           a.tags == b.tags && a.morphPosition == b.morphPosition && a.view == b.view && a.width == b.width &&
           a.height == b.height && a.octave == b.octave && a.keyboardShown == b.keyboardShown;
}

std::optional<HostState> TryRead(const char* text, std::size_t size)
{
    try {
        return kestrune::plugin::ReadHostState(text, size);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<HostState> state = TryRead(reinterpret_cast<const char*>(data), size);
    if (!state)
        return 0;
    if (!InRanges(*state))
        std::abort();
    std::string text;
    try {
        text = kestrune::plugin::WriteHostState(*state);
    } catch (const std::runtime_error&) {
        return 0; // a name that grows past 4 MiB when escaped
    }
    const std::optional<HostState> again = TryRead(text.data(), text.size());
    if (!again || !SameSettings(*state, *again))
        std::abort();
    return 0;
}
