/*
 * Builds a component without content; AddBox ignores the name and returns null on every call.
 */
#include "ui/boards/PerformanceBoxes.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(PerformanceBoxes);

PerformanceBoxes::PerformanceBoxes() = default;

PerformanceBoxes::Box* PerformanceBoxes::AddBox(const juce::String&) { return nullptr; }

} // namespace kestrune::desktop
