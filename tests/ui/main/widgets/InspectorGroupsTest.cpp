// Grouping of the visible inspector slots by their page sections.
#include "ui/main/InspectorGroups.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// The page's controls as visible slots, in page order or reversed.
std::vector<std::pair<int, dsp::ControlId>> Visible(dsp::ControlSurface surface, bool reversed)
{
    // Pairs of slot number and control id. Reversing moves whole pairs, so a control keeps its
    // slot number and only the order in which the grouping meets it changes.
    std::vector<std::pair<int, dsp::ControlId>> visible;
    const auto page = dsp::ControlsOfSurface(surface);
    // Takes at most the first twelve controls of the page, so slot numbers run from 0 to 11.
    for (std::size_t i = 0; i < page.size() && i < 12; ++i)
        visible.emplace_back(static_cast<int>(i), page[i].id);
    if (reversed)
        std::reverse(visible.begin(), visible.end());
    return visible;
}

std::vector<juce::String> Captions(const std::vector<InspectorGroup>& groups)
{
    std::vector<juce::String> captions;
    for (const auto& g : groups)
        captions.push_back(g.caption);
    return captions;
}

TEST(InspectorGroups, GroupsFollowTheirFirstSlotAndShapePagesLeadWithTheEngine)
{
    // Surface 0 shows the plain rule: reversed slots give OUTPUT, FILTER, OSC because a group
    // stands where its first slot is met. On surface 12 ENGINE comes first in either direction.
    const struct { int surface; bool reversed; std::vector<juce::String> captions; } cases[] = {
        {12, false, {"ENGINE", "AMP ADSR", "FILTER ADSR"}},
        {12, true, {"ENGINE", "AMP ADSR", "FILTER ADSR"}},
        {0, false, {"OSC", "FILTER", "OUTPUT"}},
        {0, true, {"OUTPUT", "FILTER", "OSC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.surface) + (c.reversed ? " reversed" : ""));
        const auto groups = GroupInspectorSlots(static_cast<dsp::ControlSurface>(c.surface), Visible(c.surface, c.reversed));
        EXPECT_EQ(Captions(groups), c.captions);
        // Captions alone would not reveal a slot that was dropped or put in two groups, so the
        // slots over all groups are added up and compared with the input.
        std::size_t slots = 0;
        for (const auto& g : groups)
            slots += g.slots.size();
        EXPECT_EQ(slots, Visible(c.surface, false).size());
    }
}

TEST(InspectorGroups, ControlsOffThePageShareOneGroup)
{
    auto visible = Visible(0, false);
    // Taken from surface 12, so page 0 has no section for it. The same id is used twice below, and
    // the slot numbers 20 and 21, above the 0 to 11 that Visible gives out, tell the two entries
    // apart.
    const auto offPage = dsp::ControlsOfSurface(12)[0].id;
    // Placed right after the first slot, this entry opens the second group. The one appended at
    // the end must join that group rather than start another, which gives slots 20 and 21 together
    // at index 1.
    visible.insert(visible.begin() + 1, {20, offPage});
    visible.push_back({21, offPage});
    const auto groups = GroupInspectorSlots(0, visible);
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[1].caption, "CONTROLS");
    EXPECT_EQ(groups[1].slots, (std::vector<int>{20, 21}));
    EXPECT_EQ(groups[0].slots.front(), 0);
}

} // namespace
} // namespace kestrune::desktop
