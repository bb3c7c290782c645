#pragma once
#include "model/ControlTable.h"

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

// Which framed group each visible inspector slot belongs to.
namespace kestrune::desktop {

struct InspectorGroup {
    juce::String caption;
    std::vector<int> slots; // slot numbers in the order they are shown
};

bool IsShapeSurface(dsp::ControlSurface surface);

// `visible` holds (slot number, control) in display order. A slot's group is its control's section on
// the page ("CONTROLS" when the page does not list it); on the shape pages the filter sections
// share one "FILTER" group and ENGINE, FILTER, AMP ADSR, FILTER ADSR come first.
std::vector<InspectorGroup> GroupInspectorSlots(dsp::ControlSurface surface,
                                                const std::vector<std::pair<int, dsp::ControlId>>& visible);

} // namespace kestrune::desktop
