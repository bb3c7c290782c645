// The control context menu as a user sees it, and what its item ids ask for.
#include "ui/main/ControlModulationMenu.h"

#include "model/ControlTable.h"
#include "model/Locks.h"
#include "model/MidiCcRoute.h"
#include "model/TempoSync.h"
#include "ui/main/ModulationAssignments.h"
#include "ui/testing/MenuItems.h"

#include <gtest/gtest.h>
#include <vector>

namespace kestrune::desktop {
namespace {

using testing::FindMenuEntry;
using testing::MenuEntry;
using testing::MenuItems;

// Scans the ids upwards and returns the lowest one whose descriptor passes the test; ids without a
// descriptor are skipped. The parameter is a plain function pointer, so a lambda passed here must
// not capture. With no match the test is marked failed, but control 0 is returned and the caller
// runs on.
dsp::ControlId FirstControl(bool (*wanted)(const dsp::ControlDescriptor&))
{
    for (int c = 0; c < dsp::kControlCount; ++c)
        if (const auto* d = dsp::FindControlDescriptor(static_cast<dsp::ControlId>(c)); d != nullptr && wanted(*d))
            return static_cast<dsp::ControlId>(c);
    ADD_FAILURE() << "no such control";
    return 0;
}

// Picks a control without a tempo unit, because a synced one would bring TEMPO SYNC rows into the
// menu and break the exact row list that PlainControlFollowsTheRowOrder compares.
dsp::ControlId UnsyncedModulatable()
{
    return FirstControl([](const dsp::ControlDescriptor& d) {
        return d.modulatable && dsp::TempoSyncKind(d.id) == dsp::TempoSyncUnit::None;
    });
}

// Flattens one menu level to its texts, with "--" for a separator, so that order and separators
// are checked by one vector comparison. Submenus are not entered; callers pass a subMenu to
// compare its rows.
std::vector<juce::String> Texts(const std::vector<MenuEntry>& entries)
{
    std::vector<juce::String> texts;
    for (const auto& e : entries)
        texts.push_back(e.separator ? juce::String("--") : e.text);
    return texts;
}

TEST(ControlModulationMenu, ReleaseControlOpensWithItsStageTicked)
{
    dsp::Patch patch{};
    patch.release_stages.assigned = true;
    for (const bool on : {false, true}) {
        // The stage stays assigned in both rounds and only its env flag changes, so the tick on
        // the first row must come from env.
        patch.release_stages.env = on;
        const auto menu = BuildModulationMenu(patch, 17, 120.0f);
        EXPECT_EQ(menu.releaseStage, 0);
        const auto items = MenuItems(menu.menu);
        ASSERT_FALSE(items.empty());
        // Id 14 is the one that ResultsDecodeToTheirActions expects to decode to ReleaseStage.
        EXPECT_EQ(items[0].itemId, 14);
        EXPECT_EQ(items[0].text, "Use Shared release at key-up");
        EXPECT_EQ(items[0].ticked, on);
        ASSERT_NE(FindMenuEntry(items, "TEMPO SYNC / 120.0 BPM"), nullptr);
        // 3000 is the lowest tempo division id, so finding it shows that the divisions themselves
        // are offered, not just their heading.
        EXPECT_NE(FindMenuEntry(items, 3000), nullptr);
    }
}

TEST(ControlModulationMenu, PlainControlFollowsTheRowOrder)
{
    dsp::Patch patch{};
    const auto id = UnsyncedModulatable();
    // The odd tempo must leave no trace here: the expected rows hold no TEMPO SYNC heading for a
    // control that has no tempo unit.
    const auto menu = BuildModulationMenu(patch, id, 97.25f);
    EXPECT_EQ(menu.releaseStage, -1);
    const auto items = MenuItems(menu.menu);
    // The whole top level is listed, so a row that is added, moved or renamed in the menu must be
    // changed here too. The loop further down also indexes into this list by position.
    const std::vector<juce::String> expected = {
        "Pin to Performance", "Map to relative macro", "Lock from Randomize / Mutate",
        "Add a rhythm module > here", "Route an existing arp > here", "--", "Connections for this parameter...", "--",
        juce::String("MODULATE ") + dsp::FindControlDescriptor(id)->name, "Envelope > here", "LFO 1 > here",
        "LFO 2 > here", "Velocity > here", "Key position > here", "Pressure > here", "Timbre / CC74 > here",
        "Random > here", "Engine signal > here", "--", "Add expression...",
        juce::String::fromUTF8("MIDI Learn\xe2\x80\xa6"), "Clear modulation"};
    EXPECT_EQ(Texts(items), expected);
    const auto* macros = FindMenuEntry(items, "Map to relative macro");
    // The blank patch offers a single macro entry, 60000, which decodes to NewMacro. Ids for
    // adding to an existing macro start at 60001.
    ASSERT_EQ(macros->subMenu.size(), 1u);
    EXPECT_EQ(macros->subMenu[0].itemId, 60000);
    EXPECT_TRUE(macros->subMenu[0].enabled);
    // Ties ids 1 to 8 to the source rows. The MODULATE heading is at index 8, so item 1 is
    // expected[9], "Envelope > here", and item 8 is expected[16], "Random > here".
    for (int item = 1; item <= 8; ++item)
        EXPECT_EQ(FindMenuEntry(items, item)->text, expected[8 + item]) << item;
    // This text is not among the top-level rows above, so the lookup by id has to find it inside a
    // submenu.
    EXPECT_EQ(FindMenuEntry(items, 24)->text, "Wavetable audio / energy > here");
}

TEST(ControlModulationMenu, LockedControlShowsItsOwnFlagOrTheLockThatProtectsIt)
{
    const auto id = UnsyncedModulatable();
    // The tick follows the control's own flag alone. The heading appears when the whole-sound lock
    // protects a control whose own flag is off; with both set, the own flag wins and the heading
    // is absent.
    const struct { bool wholeSound; bool own; bool header; bool ticked; } cases[] = {
        {false, false, false, false}, {true, false, true, false}, {false, true, false, true}, {true, true, false, true}};
    for (const auto& c : cases) {
        dsp::Patch patch{};
        patch.lock.panel[dsp::kPanelWholeSound] = c.wholeSound;
        patch.lock.control[id] = c.own;
        const auto items = MenuItems(BuildModulationMenu(patch, id, 120.0f).menu);
        const auto* header = FindMenuEntry(items, "Protected by a section or macro lock");
        EXPECT_EQ(header != nullptr, c.header) << c.wholeSound << c.own;
        if (header != nullptr) {
            EXPECT_TRUE(header->sectionHeader);
        }
        // Item 30 decodes to ToggleLock. In the second case it must stay unticked although the
        // control is protected, since the protection comes from the panel lock.
        EXPECT_EQ(FindMenuEntry(items, 30)->ticked, c.ticked) << c.wholeSound << c.own;
    }
}

TEST(ControlModulationMenu, AssignmentsListLfoAndControllerRoutesWithTheirItems)
{
    dsp::Patch patch{};
    const auto id = UnsyncedModulatable();
    // Source index 1 is LFO 1: the menu's item 2 decodes to AssignSource with index 1, and its row
    // reads "LFO 1 > here".
    ASSERT_EQ(AssignModulationRoute(patch, id, 1), AssignOutcome::Mapped);
    ASSERT_TRUE(dsp::AssignMidiCcRoute(patch, id, 74));
    // The entry is an index into patch.mod.route, not a position in the menu. The LFO route was
    // assigned first and is expected first, which the submenu order below confirms.
    const auto lfo = AssignmentSlotsOf(patch, id)[0];
    patch.mod.route[lfo].depth = 0.2505f;

    const auto menu = BuildModulationMenu(patch, id, 120.0f);
    ASSERT_EQ(menu.assignmentSlots.size(), 2u);
    const auto items = MenuItems(menu.menu);
    EXPECT_EQ(items.back().text, "Clear modulation");
    const auto* edit = FindMenuEntry(items, "EDIT ASSIGNMENTS");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->subMenu.size(), 2u);
    EXPECT_EQ(edit->subMenu[0].text, "LFO 1 / 0.25");
    EXPECT_EQ(edit->subMenu[1].text, "MIDI CC / 1.00");
    // Separators count as rows here but carry no command id, so a row's position in this list is
    // not its command number.
    const std::vector<juce::String> first = {"Depth 25%", "Depth 50%", "Depth 100%", "Invert 50%", "--",
                                             "Bypass assignment", "Remove assignment", "Smoothing tempo"};
    EXPECT_EQ(Texts(edit->subMenu[0].subMenu), first);
    EXPECT_TRUE(FindMenuEntry(items, 101)->ticked); // 0.2505 is within 0.001 of 0.25
    EXPECT_EQ(FindMenuEntry(items, 107)->text, "Bypass assignment");
    // Command ids step by ten per assignment from 101: 101 + 10 * 1 + 2 = 113 is command 2, "Depth
    // 100%", of the second assignment. It is ticked because the controller route shows depth 1.00.
    EXPECT_EQ(FindMenuEntry(items, 113)->text, "Depth 100%");
    EXPECT_TRUE(FindMenuEntry(items, 113)->ticked);
    // Smoothing ids step by a hundred per assignment from 4000, so 4100 is the first division of
    // assignment 1, the controller route.
    EXPECT_NE(FindMenuEntry(edit->subMenu[1].subMenu, 4100), nullptr);

    // 0.252 is 0.002 away from 0.25, outside the tick's tolerance, yet it still prints as 0.25
    // with two decimals. The label therefore stays the same while the tick goes.
    patch.mod.route[lfo].depth = 0.252f;
    patch.mod.route[lfo].enabled = false;
    const auto later = MenuItems(BuildModulationMenu(patch, id, 120.0f).menu);
    EXPECT_FALSE(FindMenuEntry(later, 101)->ticked);
    EXPECT_EQ(FindMenuEntry(later, 107)->text, "Enable assignment");
    EXPECT_NE(FindMenuEntry(later, "LFO 1 (bypassed) / 0.25"), nullptr);
}

TEST(ControlModulationMenu, ResultsDecodeToTheirActions)
{
    using A = ModulationMenuAction;
    // The table probes both ends of the id ranges. Assignment ids are 101 + 10 * assignment +
    // command, with commands 0 to 6 and assignments 0 to 23: 115 gives assignment 1, command 4,
    // while 108 and 341 fall outside. Smoothing ids are 4000 + 100 * assignment + division, so
    // 4133 gives 1 and 33, and 6400 would be assignment 24. Item 24 breaks the engine signal run
    // and maps to index 9. Zero, which JUCE returns for a dismissed menu, and unknown ids give the
    // empty choice.
    const struct { int result; ModulationMenuChoice choice; } cases[] = {
        {0, {}}, {1, {A::AssignSource, 0}}, {8, {A::AssignSource, 7}}, {9, {A::EditExpression}},
        {10, {A::MidiLearn}}, {11, {A::ClearModulation}}, {12, {A::Pin}}, {13, {A::Connections}},
        {14, {A::ReleaseStage}}, {21, {A::EngineSignal, 0}}, {23, {A::EngineSignal, 2}}, {24, {A::EngineSignal, 9}},
        {30, {A::ToggleLock}}, {31, {A::AddRhythm}}, {60000, {A::NewMacro}}, {60001, {A::AddToMacro, 0}},
        {60008, {A::AddToMacro, 7}}, {60009, {}}, {3000, {A::TempoDivision, 0}}, {3033, {A::TempoDivision, 33}},
        {3034, {}}, {2000, {A::RouteArp, 0}}, {2031, {A::RouteArp, 31}}, {2032, {}},
        {101, {A::Assignment, 0, 0}}, {107, {A::Assignment, 0, 6}}, {108, {}}, {115, {A::Assignment, 1, 4}},
        {331, {A::Assignment, 23, 0}}, {341, {}}, {4000, {A::Smoothing, 0, 0}}, {4133, {A::Smoothing, 1, 33}},
        {4134, {}}, {6400, {}}, {-1, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(DecodeModulationMenuResult(c.result), c.choice) << c.result;
}

} // namespace
} // namespace kestrune::desktop
