/*
 * Sorts the visible slots into captioned groups in order of first appearance, then, for shape
 * pages, pulls a fixed set of captions to the front. Slots keep their display order within a group
 * throughout.
 */
#include "ui/main/InspectorGroups.h"

#include "ui/main/InspectorRowLayout.h"

#include <algorithm>

namespace kestrune::desktop {

bool IsShapeSurface(dsp::ControlSurface surface)
{
    return surface == 12 || surface == 13 || surface == 14 || surface == 23;
}

std::vector<InspectorGroup> GroupInspectorSlots(dsp::ControlSurface surface,
                                                const std::vector<std::pair<int, dsp::ControlId>>& visible)
{
    const auto page = dsp::ControlsOfSurface(surface);
    const bool shape = IsShapeSurface(surface);
    std::vector<InspectorGroup> groups;
    for (const auto& [slot, id] : visible) {
        juce::String caption = "CONTROLS";
        for (const auto& control : page)
            if (control.id == id) {
                caption = control.section;
                break;
            }
        // Merging happens before the group lookup, so these slots join an existing FILTER group
        // instead of opening their own.
        if (shape && (caption == "RESONANCE" || caption == "FILTER AMT"))
            caption = "FILTER";
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.caption == caption; });
        if (group == groups.end()) {
            // Once kInspectorGroupCount groups exist, a slot with a new caption is left out, while
            // later slots of known captions still join. The layout's frame array has the same
            // limit.
            if (static_cast<int>(groups.size()) == kInspectorGroupCount)
                continue;
            group = groups.insert(groups.end(), InspectorGroup{caption, {}});
        }
        group->slots.push_back(slot);
    }
    if (shape) {
        std::size_t placed = 0;
        for (const char* first : {"ENGINE", "FILTER", "AMP ADSR", "FILTER ADSR"}) {
            const auto found = std::find_if(groups.begin() + static_cast<std::ptrdiff_t>(placed), groups.end(),
                                            [first](const auto& g) { return g.caption == first; });
            if (found == groups.end())
                continue;
            // The rotation moves the found group to the next front place and keeps the others in
            // order: LFO, FILTER, ENGINE becomes ENGINE, LFO, FILTER and then ENGINE, FILTER, LFO.
            // A missing caption uses up no place.
            std::rotate(groups.begin() + static_cast<std::ptrdiff_t>(placed), found, found + 1);
            ++placed;
        }
    }
    return groups;
}

} // namespace kestrune::desktop
