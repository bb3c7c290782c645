// The three layout-only recipes: their panels, their shared fields, and the choice by index.
#include "io/LayoutOnlyRecipes.h"

#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace kestrune::io {
namespace {

TEST(LayoutOnlyRecipes, EachRecipeArrangesItsSixPanels)
{
    // The titles are listed in panel order, and the control count is the total over all six
    // panels, not a count for each.
    const struct {
        int n;
        const char* name;
        const char* description;
        std::vector<std::string> titles;
        std::size_t controls;
    } rows[] = {
        {0, "LAYOUT / SLIDER PANEL", "Slider panel grouping: motion, oscillator, filter, envelope and chorus.",
         {"MOTION", "OSCILLATOR", "FILTER", "AMPLITUDE", "CHORUS", "OUTPUT"}, 21},
        {1, "LAYOUT / DUAL OSCILLATOR",
         "Dual-oscillator grouping: two oscillators, filter and separate filter/amplitude contours.",
         {"OSCILLATOR A", "OSCILLATOR B", "FILTER", "FILTER CONTOUR", "AMPLITUDE", "MOTION / OUTPUT"}, 24},
        {2, "LAYOUT / SIGNAL FLOW", "Signal-flow slider banks: oscillators, mixer, filter, contour and motion.",
         {"OSCILLATOR 1", "OSCILLATOR 2", "MIXER / FILTER", "FILTER CONTOUR", "AMPLITUDE", "MOTION / OUTPUT"}, 24},
    };
    for (const auto& row : rows) {
        const ModelRecipe recipe = LayoutOnlyRecipe(row.n);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(recipe.name, row.name);
        EXPECT_EQ(recipe.description, row.description);
        EXPECT_EQ(recipe.patch, "layout-only.kestrune");
        EXPECT_TRUE(IsSiblingPatchName(recipe.patch));
        // The three escaped bytes are a bullet in UTF-8. The space after each one matters: a hex
        // digit placed directly there would be read as part of the escape.
        EXPECT_EQ(recipe.note, "Subtractive-layer controls \xE2\x80\xA2 Right-click a control for modulation "
                               "\xE2\x80\xA2 Save this arrangement from Layout");
        std::vector<std::string> titles;
        // A set drops repeats, so its size falls behind the count when an id is used twice: 21
        // controls with one repeat leave 20 ids.
        std::set<dsp::ControlId> ids;
        std::size_t controls = 0;
        for (const ModelSection& section : recipe.sections) {
            titles.push_back(section.title);
            EXPECT_FALSE(section.controls.empty()) << section.title;
            for (const ModelControl& control : section.controls) {
                ++controls;
                ids.insert(control.id);
                EXPECT_EQ(control.description, "Edits the existing Kestrune control.");
                EXPECT_EQ(control.macroName, "");
                // Each id must exist in the control table and must not be a macro, in line with
                // the empty macro name expected above.
                EXPECT_NE(dsp::FindControlDescriptor(control.id), nullptr) << control.id;
                EXPECT_FALSE(dsp::IsMacroControl(control.id)) << control.id;
            }
        }
        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(controls, row.controls);
        EXPECT_EQ(ids.size(), controls) << "an id occurs twice";
    }
}

TEST(LayoutOnlyRecipes, PanelsHoldTheirControlsInOrder)
{
    const ModelRecipe sliders = LayoutOnlyRecipe(0);
    // Whole controls are compared, in order, so a changed label fails as well as a changed id.
    const std::vector<ModelControl> chorus = {MakeLayoutControl(143, "MIX"), MakeLayoutControl(144, "RATE"),
                                              MakeLayoutControl(145, "DEPTH")};
    // Index 4 is the fifth panel, CHORUS in the titles above, so moving a panel means changing
    // these indices too.
    EXPECT_EQ(sliders.sections[4].description, "Kestrune's stereo chorus");
    EXPECT_EQ(sliders.sections[4].controls, chorus);
    const ModelRecipe flow = LayoutOnlyRecipe(2);
    const std::vector<ModelControl> mixer = {MakeLayoutControl(158, "OSC 1"), MakeLayoutControl(161, "OSC 2"),
                                             MakeLayoutControl(6, "NOISE"), MakeLayoutControl(89, "CUTOFF"),
                                             MakeLayoutControl(90, "RESONANCE")};
    EXPECT_EQ(flow.sections[2].controls, mixer);
    // Control 161 is labelled "LEVEL" here and "OSC 2" in the signal flow mixer: the label belongs
    // to the recipe, the id to the control.
    EXPECT_EQ(LayoutOnlyRecipe(1).sections[1].controls.back(), MakeLayoutControl(161, "LEVEL"));
}

TEST(LayoutOnlyRecipes, AnyIndexButZeroAndOneGivesTheSignalFlow)
{
    const ModelRecipe signalFlow = LayoutOnlyRecipe(2);
    // Negative and extreme values must give a recipe as well, so a caller needn't check the range
    // first.
    for (const int n : {3, -1, 100, INT_MIN, INT_MAX})
        EXPECT_EQ(LayoutOnlyRecipe(n), signalFlow) << n;
    // Without these two checks, a function that gave the signal flow for every index would pass.
    EXPECT_NE(LayoutOnlyRecipe(0), signalFlow);
    EXPECT_NE(LayoutOnlyRecipe(1), signalFlow);
}

} // namespace
} // namespace kestrune::io
