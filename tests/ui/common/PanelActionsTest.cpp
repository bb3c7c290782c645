// The DICE and LOCK strip: its layout, what it shows in each binding mode, and what its clicks
// hand to the owner.
#include "ui/common/PanelActions.h"

#include "model/ControlAccess.h"
#include "model/LockPanels.h"
#include "model/Locks.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace kestrune::desktop {
namespace {

// Drives a PanelActions strip the way an owner does: bind it to a patch, press its buttons and
// look at what arrives through onChange. The strip works on a patch it is given by pointer and
// hands changes on as copies, so the bound patch changes only when a test writes to it. Strip
// collects these copies in order, and the tests compare them with the bound patch. The same two
// buttons serve three bindings, to a section, a list of controls or a rhythm lane, and the tests
// go through all three.
const char* kRoll = "Randomize only this panel. Locked controls and tempo remain unchanged.";
const char* kRollLocked = "Unlock this panel to randomize it.";
const char* kRollModulation = "Reroll unlocked connections and add one or two new ones when space permits. "
                              "Expressions, referenced sends and MIDI assignments are preserved.";
const char* kLock = "Protect this entire panel from Randomize and Mutate, even when closed.";
// Also expected when the bound controls include no ranged one, although no parent lock is set
// then. A lane that is absent or out of range disables LOCK too, but keeps the ordinary tooltip.
const char* kLockProtected = "Protected by its parent panel. Unlock the parent first.";

constexpr dsp::ControlId kChorusControl = 143; // covered by the chorus lock panel

// A strip with the panel id "test" and what its owner receives.
struct Strip {
    // The panel id comes first because the buttons are looked up by ids built from it, "test-dice"
    // and "test-lock".
    Strip()
    {
        actions.SetPanelId("test");
        actions.setBounds(0, 0, 100, 24);
        // Records the copy without applying it. A test that wants the next click to build on this
        // one must assign the copy to its patch itself.
        actions.onChange = [this](const dsp::Patch& p) { received.push_back(p); };
    }
    juce::Button& Dice() { return *testing::FindAs<juce::Button>(actions, "test-dice"); }
    juce::Button& Lock() { return *testing::FindAs<juce::Button>(actions, "test-lock"); }
    // triggerClick only posts a message, so the click takes effect while the messages are pumped.
    // Without that step nothing would have been received when the test looks.
    void Press(juce::Button& button)
    {
        button.triggerClick();
        testing::PumpMessages();
    }
    PanelActions actions;
    std::vector<dsp::Patch> received;
};

// Compares control values alone, with kNoControl as the end of the id range. Differences in locks
// or rhythm lanes go unnoticed here.
bool SameControls(const dsp::Patch& a, const dsp::Patch& b)
{
    for (dsp::ControlId id = 0; id < dsp::kNoControl; ++id)
        if (dsp::GetControlValue(a, id) != dsp::GetControlValue(b, id))
            return false;
    return true;
}

TEST(PanelActions, DiceTakesTwentyEightPixelsThenAGapThenLock)
{
    struct Row {
        int width;
        juce::Rectangle<int> dice, lock;
    };
    // At 100 the gap is 4, so LOCK starts at 32 and takes the remaining 68. At 30 only 2 are left
    // after DICE, so the gap shrinks and LOCK has no width. Below 28 DICE itself is cut to the
    // strip.
    const Row rows[] = {
        {100, {0, 0, 28, 24}, {32, 0, 68, 24}},
        {30, {0, 0, 28, 24}, {30, 0, 0, 24}},
        {20, {0, 0, 20, 24}, {20, 0, 0, 24}},
        {0, {0, 0, 0, 24}, {0, 0, 0, 24}},
    };
    for (const auto& row : rows) {
        Strip s;
        s.actions.setSize(row.width, 24);
        EXPECT_EQ(s.Dice().getBounds(), row.dice) << row.width;
        EXPECT_EQ(s.Lock().getBounds(), row.lock) << row.width;
    }
}

TEST(PanelActions, IdsPropertiesAndFocus)
{
    PanelActions actions;
    actions.SetPanelId("whole-sound");
    EXPECT_EQ(actions.getComponentID(), "whole-sound-actions");
    auto* dice = testing::FindAs<juce::TextButton>(actions, "whole-sound-dice");
    auto* lock = testing::FindAs<juce::TextButton>(actions, "whole-sound-lock");
    // Both pointers are dereferenced below, so a failed lookup has to end the test here.
    ASSERT_NE(dice, nullptr);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(dice->getButtonText(), "DICE");
    EXPECT_EQ(lock->getButtonText(), "LOCK");
    EXPECT_TRUE(static_cast<bool>(dice->getProperties()["dice"]));
    EXPECT_FALSE(lock->getProperties().contains("dice"));
    const dsp::Patch patch;
    // Section 1 stands between two others so that focus has to be switched on and then off again
    // on the same buttons.
    for (const auto section : {std::uint8_t{6}, std::uint8_t{1}, std::uint8_t{4}}) {
        actions.BindSection(&patch, section);
        for (auto* button : {dice, lock}) {
            EXPECT_TRUE(static_cast<bool>(button->getProperties()["layoutNavigation"]));
            EXPECT_EQ(button->getWantsKeyboardFocus(), section == 1) << int(section);
            EXPECT_EQ(button->getMouseClickGrabsKeyboardFocus(), section == 1) << int(section);
        }
    }
}

TEST(PanelActions, ShowsLockStateEnablementAndTooltipsInEveryMode)
{
    struct Row {
        const char* name;
        std::function<void(dsp::Patch&)> prepare;
        std::function<void(PanelActions&, const dsp::Patch&)> bind;
        const char* lockText;
        bool lockEnabled;
        bool diceEnabled;
        const char* diceTip;
        const char* lockTip;
    };
    const auto section = [](std::uint8_t s) {
        return [s](PanelActions& a, const dsp::Patch& p) { a.BindSection(&p, s); };
    };
    const auto controls = [](std::vector<dsp::ControlId> ids) {
        // The ids are captured by value because the returned function outlives this call's
        // parameter.
        return [ids](PanelActions& a, const dsp::Patch& p) { a.BindControls(&p, ids); };
    };
    const auto lane = [](int module) {
        return [module](PanelActions& a, const dsp::Patch& p) { a.BindRhythmModule(&p, module); };
    };
    const auto none = [](dsp::Patch&) {};
    // LOCK stays enabled when the bound part is locked by its own flag, since a click can release
    // it, and is disabled when an enclosing lock holds it. DICE is disabled in both cases. A lane
    // that is absent or out of range is the reverse of a locked one: DICE enabled, LOCK not.
    const Row rows[] = {
        {"effects panel", none, section(dsp::kPanelEffects), "LOCK", true, true, kRoll, kLock},
        {"modulation panel", none, section(dsp::kPanelModulation), "LOCK", true, true, kRollModulation, kLock},
        {"effects panel locked by itself", [](dsp::Patch& p) { p.lock.panel[dsp::kPanelEffects] = true; },
         section(dsp::kPanelEffects), "LOCKED", true, false, kRollLocked, kLock},
        {"chorus held by the whole sound", [](dsp::Patch& p) { p.lock.panel[dsp::kPanelWholeSound] = true; },
         section(dsp::kPanelChorus), "LOCKED", false, false, kRollLocked, kLockProtected},
        {"free controls", none, controls({9, 10}), "LOCK", true, true, kRoll, kLock},
        {"controls held by an enclosing section", [](dsp::Patch& p) { p.lock.panel[dsp::kPanelWholeSound] = true; },
         controls({9, 10}), "LOCKED", false, false, kRollLocked, kLockProtected},
        {"controls locked by their own flags", [](dsp::Patch& p) { p.lock.control[9] = p.lock.control[10] = true; },
         controls({9, 10}), "LOCKED", true, false, kRollLocked, kLock},
        {"no ranged control", none, controls({72}), "LOCK", false, false, kRoll, kLockProtected},
        {"a lane not present", none, lane(0), "LOCK", false, true, kRoll, kLock},
        {"a present lane", [](dsp::Patch& p) { p.rhythm[3].present = true; }, lane(3), "LOCK", true, true, kRoll, kLock},
        {"a random-locked lane",
         [](dsp::Patch& p) { p.rhythm[3].present = p.rhythm[3].random_locked = true; }, lane(3), "LOCKED", true, false,
         kRollLocked, kLock},
        {"a lane under the motion lock",
         [](dsp::Patch& p) {
             // An absent lane has its LOCK disabled anyway, so the lane is made present to leave
             // the motion lock as the reason.
             p.rhythm[3].present = true;
             p.lock.motion = true;
         },
         lane(3), "LOCKED", false, false, kRollLocked, kLockProtected},
        {"a lane out of range", none, lane(40), "LOCK", false, true, kRoll, kLock},
    };
    for (const auto& row : rows) {
        dsp::Patch patch;
        // The patch is prepared before it is bound, because binding alone has to bring the buttons
        // up to date; no Refresh follows.
        row.prepare(patch);
        Strip s;
        row.bind(s.actions, patch);
        EXPECT_EQ(s.Lock().getButtonText(), row.lockText) << row.name;
        // The toggle state has no column of its own: it must agree with the label in each row.
        EXPECT_EQ(s.Lock().getToggleState(), juce::String(row.lockText) == "LOCKED") << row.name;
        EXPECT_EQ(s.Lock().isEnabled(), row.lockEnabled) << row.name;
        EXPECT_EQ(s.Dice().isEnabled(), row.diceEnabled) << row.name;
        EXPECT_EQ(s.Dice().getTooltip(), row.diceTip) << row.name;
        EXPECT_EQ(s.Lock().getTooltip(), row.lockTip) << row.name;
    }
}

TEST(PanelActions, LockClicksHandOnToggledCopies)
{
    // Section: the panel's own flag flips; the owner's patch is never touched.
    {
        dsp::Patch patch;
        Strip s;
        s.actions.BindSection(&patch, dsp::kPanelEffects);
        s.Press(s.Lock());
        ASSERT_EQ(s.received.size(), 1u);
        EXPECT_TRUE(s.received[0].lock.panel[dsp::kPanelEffects]);
        EXPECT_FALSE(patch.lock.panel[dsp::kPanelEffects]);
    }
    // Controls partly locked: LOCK locks the rest; again, it clears the own flags, while a
    // control held by its section stays locked.
    {
        // The case below rests on this control being covered by the chorus panel, so it stops here
        // if that no longer holds.
        ASSERT_TRUE(dsp::PanelCoversControl(dsp::kPanelChorus, kChorusControl));
        dsp::Patch patch;
        // Control 143 is now held by its section while control 9 is free, so the bound pair counts
        // as only partly locked.
        patch.lock.panel[dsp::kPanelChorus] = true;
        Strip s;
        s.actions.BindControls(&patch, {9, kChorusControl});
        s.Press(s.Lock());
        ASSERT_EQ(s.received.size(), 1u);
        // Plays the owner's part by applying the copy. The assignment keeps the address the strip
        // is bound to, so Refresh is enough and no new binding is needed.
        patch = s.received[0];
        EXPECT_TRUE(patch.lock.control[9]);
        s.actions.Refresh();
        EXPECT_EQ(s.Lock().getButtonText(), "LOCKED");
        s.Press(s.Lock());
        ASSERT_EQ(s.received.size(), 2u);
        EXPECT_FALSE(s.received[1].lock.control[9]);
        // The control's own flag is off, yet IsControlLocked still reports it locked, because the
        // chorus panel's flag was not touched by the click.
        EXPECT_FALSE(s.received[1].lock.control[kChorusControl]);
        EXPECT_TRUE(dsp::IsControlLocked(s.received[1], kChorusControl));
        EXPECT_FALSE(dsp::IsControlLocked(s.received[1], 9));
    }
    // Rhythm module: the lane's random lock flips.
    {
        dsp::Patch patch;
        // LOCK is disabled for a lane that is not present, and the click would then hand on
        // nothing.
        patch.rhythm[5].present = true;
        Strip s;
        s.actions.BindRhythmModule(&patch, 5);
        s.Press(s.Lock());
        ASSERT_EQ(s.received.size(), 1u);
        EXPECT_TRUE(s.received[0].rhythm[5].random_locked);
    }
}

TEST(PanelActions, DiceRollsOnlyTheBoundPartWithANewSeedEachTime)
{
    dsp::Patch patch;
    Strip s;
    s.actions.BindControls(&patch, {9, 10});
    s.Press(s.Dice());
    // The bound patch is unchanged after the first click, so both rolls start from the same values
    // and a difference between them comes from the roll itself.
    s.Press(s.Dice());
    ASSERT_EQ(s.received.size(), 2u);
    EXPECT_FALSE(SameControls(s.received[0], patch));
    EXPECT_FALSE(SameControls(s.received[0], s.received[1])) << "each click draws a new seed";
    for (const auto& rolled : s.received) {
        for (dsp::ControlId id = 0; id < dsp::kNoControl; ++id) {
            // Controls 9 and 10 are the bound ones; the others must keep their exact values in
            // both rolls.
            if (id != 9 && id != 10) {
                EXPECT_EQ(dsp::GetControlValue(rolled, id), dsp::GetControlValue(patch, id)) << "control " << id;
            }
        }
    }

    patch.rhythm[2].present = true;
    Strip lane;
    lane.actions.BindRhythmModule(&patch, 2);
    lane.Press(lane.Dice());
    ASSERT_EQ(lane.received.size(), 1u);
    // Compares the lane as raw bytes, so the test need not know which of its fields a roll alters.
    EXPECT_NE(std::memcmp(&lane.received[0].rhythm[2], &patch.rhythm[2], sizeof(dsp::RhythmLane)), 0);
}

TEST(PanelActions, ClicksAreIgnoredWithoutAPatchOrWhileDisabled)
{
    Strip unbound;
    unbound.Press(unbound.Dice());
    unbound.Press(unbound.Lock());
    EXPECT_TRUE(unbound.received.empty());

    dsp::Patch patch;
    Strip disabled;
    disabled.actions.BindSection(&patch, dsp::kPanelEffects);
    // Disabling the strip is enough: a juce component counts as disabled while its parent is, so
    // both buttons refuse the click.
    disabled.actions.setEnabled(false);
    disabled.Press(disabled.Dice());
    disabled.Press(disabled.Lock());
    EXPECT_TRUE(disabled.received.empty());

    // A LOCK that a parent lock disables does nothing either.
    patch.lock.panel[dsp::kPanelWholeSound] = true;
    Strip held;
    // The chorus panel's own flag is clear; the whole-sound lock set above is what disables this
    // button.
    held.actions.BindSection(&patch, dsp::kPanelChorus);
    held.Press(held.Lock());
    EXPECT_TRUE(held.received.empty());

    // Without an owner callback a click changes nothing and does not fail.
    dsp::Patch free;
    // A bare PanelActions is used because Strip would install an onChange callback.
    PanelActions orphan;
    orphan.SetPanelId("orphan");
    orphan.BindSection(&free, dsp::kPanelEffects);
    testing::FindAs<juce::Button>(orphan, "orphan-lock")->triggerClick();
    testing::PumpMessages();
    // With no callback to observe, the patch itself is checked: the strip must not write the
    // toggled flag into it.
    EXPECT_FALSE(free.lock.panel[dsp::kPanelEffects]);
}

} // namespace
} // namespace kestrune::desktop
