// The FM rack's layout migration on real components shown on the Xvfb screen, registered the way
// the layout editor registers them.
#include "ui/layout/LayoutIdentityRegistry.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/testing/MessagePump.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using A = LayoutAdjustment;

// Stores layout adjustments by hand, runs the window's migration on them, and compares what comes
// back. The fixture shows three nested components, lets the registry name them, and takes the
// strip's key and its path prefix from that registry, so that At and Has can address neighbours by
// their last name alone. At creates a missing entry, while Has only looks. The context points at
// the fixture's own registry and adjustments and records forgotten sources and backups in lists. A
// run has two passes, and the tests choose entries that set off one or both.
class FmRackMigration : public ::testing::Test {
protected:
    FmRackMigration()
    {
        // The width of 1000 makes fractions easy to read: the strip at x 100 and 400 wide is 0.1
        // and 0.4 of it.
        root.setBounds(0, 0, 1000, 700);
        rack.setComponentID("fm-rack");
        rack.setBounds(0, 0, 1000, 700);
        utilities.setComponentID("fm-source-utilities");
        utilities.setBounds(100, 50, 400, 60);
        root.addAndMakeVisible(rack);
        rack.addAndMakeVisible(utilities);
        // The migration skips components that are not showing, so the root needs a real desktop
        // window before the registry is built.
        root.addToDesktop(0);
        root.setVisible(true);
        testing::PumpMessages(20);
        registry.Rebuild();
        // The full path is the registry's to choose, so the key is found by comparing component
        // pointers and not by spelling the path out here.
        for (const auto& [path, pointer] : registry.Paths())
            if (pointer.getComponent() == &utilities)
                key = juce::String(path);
        // The slash stays in the prefix, so "a/b/fm-source-utilities" would give "a/b/" and a name
        // can be appended directly.
        prefix = key.upToLastOccurrenceOf("/", true, false);
        context.registry = &registry;
        context.adjustments = &adjustments;
        context.forgetSource = [this](const juce::String& k) { forgotten.add(k); };
        context.writeBackup = [this](const juce::String& name) { backups.add(name); };
    }
    ~FmRackMigration() override { root.removeFromDesktop(); }

    A& At(const char* name) { return adjustments[prefix + name]; }
    bool Has(const char* name) const { return adjustments.count(prefix + name) != 0; }
    bool Run() { return MainComponent::MigrateFmRackLayout(context); }

    juce::Component root, rack, utilities;
    LayoutIdentityRegistry registry{root, nullptr};
    LayoutAdjustments adjustments;
    LayoutMigrationContext context;
    juce::String key, prefix;
    juce::StringArray forgotten, backups;
};

TEST_F(FmRackMigration, TheUtilitiesStripMovesAboveTheFilterOnce)
{
    ASSERT_TRUE(key.endsWith("fm-source-utilities")) << key;
    // With the filter at 400 the strip ends at 316 + 72 = 388, 12 above it. With the filter at 250
    // the strip sits at 216 and reaches 288, but it ends at 0.11 + 0.4 = 0.51 across, left of the
    // filter's 0.6.
    for (const auto& [filterY, stripY] : {std::pair{250.0f, 216.0f}, {400.0f, 316.0f}}) {
        SCOPED_TRACE(filterY);
        adjustments.clear();
        forgotten.clear();
        backups.clear();
        At("rack-component-fm-filter") = {0.6f, filterY, 0.3f, 200.0f, true, 0}; // another column
        adjustments[key] = {0.01f, 5.0f, 1.0f, 1.0f, false, 0};
        EXPECT_TRUE(Run());
        const A& strip = adjustments[key];
        EXPECT_FLOAT_EQ(strip.x, 0.11f); // 100 / 1000 + 0.01
        EXPECT_FLOAT_EQ(strip.y, stripY);
        EXPECT_FLOAT_EQ(strip.w, 0.4f);
        // The height becomes 72 whatever the component has; here it is 60 high on screen.
        EXPECT_FLOAT_EQ(strip.h, 72.0f);
        EXPECT_TRUE(strip.sourceRelative);
        // The first pass leaves version 1. Entries that the second pass changes go to 2, as the
        // tests below show.
        EXPECT_EQ(strip.compositionVersion, 1);
        EXPECT_EQ(forgotten, juce::StringArray(key));
        EXPECT_EQ(backups, juce::StringArray("element-layout-before-fm-arrange-done.txt"));

        const auto before = adjustments;
        EXPECT_FALSE(Run()); // a second run changes nothing and writes no second backup
        EXPECT_EQ(adjustments, before);
        EXPECT_EQ(backups.size(), 1);
    }
}

TEST_F(FmRackMigration, WithoutASourceRelativeFilterTheFirstPassLeavesTheLayout)
{
    for (const bool filterStored : {false, true}) {
        SCOPED_TRACE(filterStored);
        adjustments.clear();
        // A stored filter is not enough: with its source-relative flag off it counts the same as a
        // missing one.
        if (filterStored)
            At("rack-component-fm-filter") = {0.1f, 250.0f, 0.4f, 200.0f, false, 0};
        adjustments[key] = {0.01f, 5.0f, 1.0f, 1.0f, false, 0};
        const auto before = adjustments;
        EXPECT_FALSE(Run());
        EXPECT_EQ(adjustments, before);
        EXPECT_TRUE(backups.isEmpty());
    }
}

TEST_F(FmRackMigration, TheSubtractiveLevelStripBecomesTheFmOneOnlyWhenBelowAndAlignedWithTheFilter)
{
    struct Row {
        const char* what;
        A subtractive;
        bool merged;
    };
    const Row rows[] = {
        {"below and aligned", {0.1f, 460.0f, 0.4f, 90.0f, true, 0}, true},
        {"touching the filter's bottom", {0.1f, 450.0f, 0.4f, 90.0f, true, 0}, false},
        {"x off by 0.02", {0.12f, 460.0f, 0.4f, 90.0f, true, 0}, false},
        {"not source-relative", {0.1f, 460.0f, 0.4f, 90.0f, false, 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        adjustments.clear();
        // The filter ends at 250 + 200 = 450. A strip at 460 is below it, one at exactly 450 is
        // not, and x 0.12 against 0.1 is already too far off for this merge.
        At("rack-component-fm-filter") = {0.1f, 250.0f, 0.4f, 200.0f, true, 0};
        At("rack-component-subtractive-level-and-sends") = row.subtractive;
        // An FM entry that differs in every placement value shows that a merge overwrites what was
        // stored there.
        At("rack-component-fm-level-and-sends") = {0.5f, 0.0f, 0.3f, 0.5f, false, 0};
        Run();
        EXPECT_EQ(!Has("rack-component-subtractive-level-and-sends"), row.merged);
        // Merged at 100 high, then the second pass aligns it with the filter and raises it to 112.
        if (row.merged) {
            // The y of 462 is the filter's bottom at 450 plus a gap of 12, so the strip also moves
            // down from its stored 460.
            EXPECT_EQ(At("rack-component-fm-level-and-sends"), (A{0.1f, 462.0f, 0.4f, 112.0f, true, 2}));
        }
    }
}

TEST_F(FmRackMigration, TheSecondPassAlignsColumnsWithinTwoHundredthsAndRaisesTheLevelStrip)
{
    struct Row {
        float operator3X;
        bool aligned;
    };
    // Operator 1 stands at 0.30. A distance of 0.02 still counts as the same column and snaps to
    // it, while 0.021 is left alone.
    for (const auto& row : {Row{0.32f, true}, Row{0.321f, false}}) {
        SCOPED_TRACE(row.operator3X);
        adjustments.clear();
        At("rack-component-fm-operator-1") = {0.30f, 10.0f, 0.2f, 100.0f, true, 0};
        At("rack-component-fm-operator-3") = {row.operator3X, 200.0f, 0.2f, 100.0f, true, 1};
        EXPECT_EQ(Run(), row.aligned);
        EXPECT_FLOAT_EQ(At("rack-component-fm-operator-3").x, row.aligned ? 0.30f : row.operator3X);
        EXPECT_EQ(At("rack-component-fm-operator-3").compositionVersion, row.aligned ? 2 : 1);
        // The layout has settled after one run: aligned columns are not touched again, and the
        // others still do not qualify.
        EXPECT_FALSE(Run());
    }
    for (const auto& [height, raised] : {std::pair{111.5f, true}, {112.0f, false}}) {
        adjustments.clear();
        At("rack-component-fm-level-and-sends") = {0.1f, 10.0f, 0.4f, height, true, 1};
        EXPECT_EQ(Run(), raised);
        EXPECT_FLOAT_EQ(At("rack-component-fm-level-and-sends").h, 112.0f);
    }
    EXPECT_TRUE(backups.isEmpty()); // only the first pass keeps a backup
}

TEST_F(FmRackMigration, AHiddenRackIsSkippedAndAZeroWidthOneOnlyByTheFirstPass)
{
    // Holds work for both passes: the filter and the strip for the first, and a level strip only
    // 50 high for the second. What changed then tells which pass ran.
    const auto load = [this] {
        adjustments.clear();
        At("rack-component-fm-filter") = {0.1f, 250.0f, 0.4f, 200.0f, true, 0};
        adjustments[key] = {0.01f, 5.0f, 1.0f, 1.0f, false, 0};
        At("rack-component-fm-level-and-sends") = {0.1f, 10.0f, 0.4f, 50.0f, true, 1};
    };
    // Hiding the utilities strip alone stops both passes, as even the level strip keeps its 50.
    utilities.setVisible(false);
    load();
    auto before = adjustments;
    EXPECT_FALSE(Run());
    EXPECT_EQ(adjustments, before);

    utilities.setVisible(true);
    utilities.setSize(0, 60);
    load();
    // The true result comes from the second pass alone, which raises the level strip from 50 to
    // 112.
    EXPECT_TRUE(Run());
    EXPECT_FALSE(adjustments[key].sourceRelative); // the first pass left it
    EXPECT_FLOAT_EQ(At("rack-component-fm-level-and-sends").h, 112.0f);
}

TEST(FmRackMigrationHook, TheWindowGivesItToItsLayoutEditor)
{
    testing::QuietWindow window;
    auto* editor = testing::FindOfType<ElementLayoutEditor>(window.Main());
    ASSERT_NE(editor, nullptr);
    // The hook is the same function that Run calls, so the cases above hold for the migration the
    // window's editor uses.
    EXPECT_EQ(editor->migrationHook, &MainComponent::MigrateFmRackLayout);
}

} // namespace
} // namespace kestrune::desktop
