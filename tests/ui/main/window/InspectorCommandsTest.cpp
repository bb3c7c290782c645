// The inspector slots, the control menu, MIDI learn and the patch bay through the real window.
#include "tests/ui/main/window/HostBlockAudio.h"
#include "tests/ui/main/window/TestWindow.h"

#include "host/KestruneAudio.h"
#include "model/ControlTable.h"
#include "ui/testing/MenuItems.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;
using testing::TestWindow;

// The first bound slot of the inspector page that can be modulated.
KestruneSlider* BoundSlot(juce::Component& root)
{
    // Depth-first in child order: a slot is tested before its own children and the first match
    // ends the search, so which knob the tests use depends on the order in which the window added
    // its components.
    for (auto* child : root.getChildren()) {
        if (auto* slot = dynamic_cast<KestruneSlider*>(child); slot != nullptr && slot->inUse) {
            const auto* d = dsp::FindControlDescriptor(slot->controlId);
            // The descriptor can be null and is checked before its flag is read. Level controls
            // are passed over even when they are marked modulatable.
            if (d != nullptr && d->modulatable && !dsp::IsLevelControl(slot->controlId))
                return slot;
        }
        if (auto* found = BoundSlot(*child))
            return found;
    }
    return nullptr;
}

// Takes one control through its whole menu cycle, assign, list and clear, and then edits it by
// hand. Each command leaves its mark in the status line or in the prefix of the sound name.
TEST(InspectorCommands, MenuAssignsARouteAndMovingAKnobNamesTheSoundCustom)
{
    TestWindow window;
    auto& main = window.Main();
    auto* slot = BoundSlot(main);
    ASSERT_NE(slot, nullptr);
    // The expected value is 300 divided by the control's drag scale, with the scale held at 0.25
    // or more and the result at 220 to 900. A scale of 1 gives 300, 2 gives 150 and is raised to
    // 220, and 0.1 counts as 0.25, gives 1200 and is cut to 900.
    EXPECT_EQ(slot->getMouseDragSensitivity(),
              juce::jlimit(220, 900, static_cast<int>(300.0 / std::max(dsp::FindControlDescriptor(slot->controlId)->dragScale, 0.25f))));

    // The answer must be queued before the menu is opened, and the pumped messages then let the
    // choice take effect.
    window.services.menuAnswers.push_back(2); // "LFO 1 > here"
    main.ShowModulationMenuFor(slot->controlId, slot);
    PumpMessages(30);
    ASSERT_EQ(window.services.menusShown.size(), 1u);
    EXPECT_EQ(main.StatusText(), "LFO 1 > MAPPED");
    EXPECT_TRUE(main.SoundName().startsWith("MODDED / "));
    window.Tick();
    EXPECT_EQ(main.StatusText(), "LFO 1 > MAPPED"); // held for 55 ticks
    window.Tick(40);
    EXPECT_TRUE(slot->caption.getText().endsWith("  *")) << slot->caption.getText();

    // The second menu lists the new assignment; clearing it is held too.
    window.services.menuAnswers.push_back(11);
    main.ShowModulationMenuFor(slot->controlId, slot);
    PumpMessages(30);
    // An assertion, because the next check indexes the second menu.
    ASSERT_EQ(window.services.menusShown.size(), 2u);
    EXPECT_NE(testing::FindMenuEntry(window.services.menusShown[1], "LFO 1 / 0.25"), nullptr);
    window.Tick();
    EXPECT_EQ(main.StatusText(), "MODULATION CLEARED");

    // The synchronous notification runs the slot's listeners before setValue returns, so the name
    // can be read at once. A slider set to the value it already has notifies nobody, so the slot
    // must not start at its maximum.
    slot->setValue(slot->getMaximum(), juce::sendNotificationSync);
    EXPECT_TRUE(main.SoundName().startsWith("CUSTOM / "));
}

TEST(InspectorCommands, MidiLearnCompletesFromAControllerInAHostBlock)
{
    // Declared before the window so that it is destroyed after it: the window holds a plain
    // pointer to this audio object.
    testing::HostBlockAudio host;
    TestWindow window(host.audio.get());
    auto& main = window.Main();
    auto* slot = BoundSlot(main);
    ASSERT_NE(slot, nullptr);
    main.ArmMidiLearn(slot->controlId);
    EXPECT_TRUE(main.StatusText().startsWith("MIDI LEARN / MOVE A CC FOR "));
    window.Tick(3);
    EXPECT_TRUE(main.StatusText().startsWith("MIDI LEARN / MOVE A CC FOR ")); // armed: the line stays

    // Controller 74 on channel 1 with value 100, at the first sample of the block. The learned
    // number in the status line is the controller, not the value.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 100), 0);
    host.Block(midi);
    window.Tick();
    EXPECT_EQ(main.StatusText(), "MIDI CC 74 > MAPPED");
    window.Tick(10);
    EXPECT_EQ(main.StatusText(), "MIDI CC 74 > MAPPED");
}

TEST(InspectorCommands, PatchBayMessagesAreHeld)
{
    TestWindow window;
    auto& main = window.Main();
    main.ClearPatchBay();
    window.Tick(5);
    EXPECT_EQ(main.StatusText(), "PATCH BAY CLEARED");
    dsp::EngineRoute rejected;
    rejected.source = dsp::EngineSignalSource::Velocity;
    rejected.target = dsp::EngineRouteTarget::MasterAudio;
    // Read after the clear, so that only a change made by the rejected cable could make the
    // comparison below fail.
    const auto name = main.SoundName();
    main.AddPatchCable(rejected);
    window.Tick(5);
    EXPECT_EQ(main.StatusText(), "ROUTE REJECTED / INCOMPATIBLE SIGNAL TYPES");
    EXPECT_EQ(main.SoundName(), name);
    main.RouteEngineSignal(9, 9);
    EXPECT_TRUE(main.SoundName().startsWith("ROUTED / "));
}

// Collects in the same depth-first order as BoundSlot, with a slot's id ahead of those nested in
// it.
std::vector<dsp::ControlId> BoundIds(juce::Component& root)
{
    std::vector<dsp::ControlId> ids;
    for (auto* child : root.getChildren()) {
        if (auto* slot = dynamic_cast<KestruneSlider*>(child); slot != nullptr && slot->inUse)
            ids.push_back(slot->controlId);
        const auto inner = BoundIds(*child);
        ids.insert(ids.end(), inner.begin(), inner.end());
    }
    return ids;
}

TEST(InspectorCommands, PagesBindTheirControlsAndTheMixerPageBindsNothing)
{
    TestWindow window;
    auto& main = window.Main();
    main.SetInspectorSurface(16);
    std::vector<dsp::ControlId> page;
    for (const auto& control : dsp::ControlsOfSurface(16))
        page.push_back(control.id);
    // Comparing vectors checks the order as well as the set: the slots must follow the order of
    // the surface's own control list, with none extra.
    EXPECT_EQ(BoundIds(main), page);
    // Surface 10 is the mixer page. Choosing it leaves the slots bound to the controls of surface
    // 16, hence the same expected list.
    main.SetInspectorSurface(10);
    EXPECT_EQ(BoundIds(main), page);

    juce::Rectangle<int> area(0, 0, 700, 600);
    main.LayoutInspector(area);
    auto* slot = BoundSlot(main);
    ASSERT_NE(slot, nullptr);
    {
        // The parent's local bounds and the slot's bounds share one coordinate space, so they can
        // be compared directly.
        const auto canvas = slot->getParentComponent()->getLocalBounds();
        EXPECT_FALSE(slot->getBounds().isEmpty());
        EXPECT_TRUE(canvas.contains(slot->getBounds()));
        EXPECT_TRUE(slot->getBounds().getY() > slot->caption.getBounds().getY());
    }
}

} // namespace
} // namespace kestrune::desktop
