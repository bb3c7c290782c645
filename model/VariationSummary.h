#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <array>
#include <vector>

// What a variation changed, expressed as controls a user can find: route, filter-type and
// source-switch differences point at the control they concern.
namespace kestrune::dsp {

struct VariationSummary {
    std::vector<ControlId> changedControls;           // ascending, each once
    std::array<bool, kControlCount> modulationChanged{}; // its modulation or engine routes differ
    bool structureChanged = false; // engine routes, architecture, osc 2 wave, a filter type or a source switch
};

// Compares two sounds. Locks are not consulted.
VariationSummary SummarizeVariation(const Patch& before, const Patch& after);

} // namespace kestrune::dsp
