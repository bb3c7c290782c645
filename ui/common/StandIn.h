#pragma once
#include <string>
#include <vector>

// A stand-in is the final class of a later part of the editor in its minimal form: it stores what
// it is given, answers neutrally and fires nothing. Each one names itself once, in its .cpp file:
//     KESTRUNE_STAND_IN(MidiSettingsPanel);
// A test compares the names registered by every UI library with the list in ui/STAND_INS.txt.
#define KESTRUNE_STAND_IN(ClassName)                                                                  \
    [[maybe_unused]] static const bool kestruneStandInRegistered##ClassName =                       \
        ::kestrune::desktop::RegisterStandIn(#ClassName)

namespace kestrune::desktop {

bool RegisterStandIn(const char* className);
std::vector<std::string> RegisteredStandIns(); // sorted, each name once

} // namespace kestrune::desktop
