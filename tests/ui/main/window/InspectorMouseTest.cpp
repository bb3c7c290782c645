// A knob of the inspector turned with the X server's own pointer (xdotool): the press reaches the
// slot through every layer of the window, the release commits one undo step and the window keeps
// the keyboard for the playing keys.
#include "model/ControlAccess.h"
#include "tests/ui/main/window/TestWindow.h"
#include "ui/common/UiServices.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;

void Pointer(const juce::String& actions)
{
    ASSERT_EQ(std::system(("xdotool " + actions).toRawUTF8()), 0) << actions;
    PumpMessages(40);
}

juce::String At(juce::Point<int> p) { return "mousemove " + juce::String(p.x) + " " + juce::String(p.y); }

KestruneSlider* ShownSlot(juce::Component& root)
{
    for (auto* child : root.getChildren()) {
        if (auto* slot = dynamic_cast<KestruneSlider*>(child); slot != nullptr && slot->inUse && slot->isShowing())
            return slot;
        if (auto* found = ShownSlot(*child))
            return found;
    }
    return nullptr;
}

TEST(InspectorMouse, DraggingAKnobEditsTheSoundInOneStepAndKeepsTheKeys)
{
    testing::TestWindow window;
    auto& main = window.Main();
    auto* viewport = dynamic_cast<juce::Viewport*>(main.findChildWithID("performance-scroll"));
    ASSERT_NE(viewport, nullptr);
    auto* workspace = dynamic_cast<PerformanceWorkspace*>(viewport->getViewedComponent());
    ASSERT_NE(workspace, nullptr);
    workspace->onShowSourceDetails(0);
    main.SetInspectorSurface(17); // VOICE / UNISON
    PumpMessages(50);
    auto* slot = ShownSlot(main);
    ASSERT_NE(slot, nullptr);
    slot->setValue(slot->getMinimum(), juce::dontSendNotification);
    const double before = slot->getValue();
    const auto steps = main.Session().History().Entries().size();

    const auto centre = slot->getScreenBounds().getCentre();
    window.services.mouseButtons = kLeftMouseButton; // what the session's commit rule asks while the button is held
    Pointer(At(centre) + " mousedown 1");
    for (int dy = 10; dy <= 120; dy += 10)
        Pointer(At(centre.translated(0, -dy)));
    EXPECT_TRUE(main.Session().IsPending());
    window.services.mouseButtons = 0;
    Pointer("mouseup 1");
    PumpMessages(100);

    EXPECT_GT(slot->getValue(), before);
    EXPECT_FLOAT_EQ(dsp::GetControlValue(main.WorkingPatch(), slot->controlId), static_cast<float>(slot->getValue()));
    EXPECT_TRUE(main.SoundName().startsWith("CUSTOM / ")) << main.SoundName();
    EXPECT_FALSE(main.Session().IsPending());
    EXPECT_EQ(main.Session().History().Entries().size(), steps + 1);
    EXPECT_TRUE(main.hasKeyboardFocus(false));
    testing::SavePng(testing::ScreenShot(main.getScreenBounds()), "inspector-knob-dragged");
}

} // namespace
} // namespace kestrune::desktop
