// A message box on a real display: one "OK" that Return and Escape take, and no waiting.
#include "ui/common/SharedLookAndFeel.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;

juce::AlertWindow* ShownBox()
{
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

std::vector<juce::Button*> Buttons(juce::Component& box)
{
    std::vector<juce::Button*> buttons;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            buttons.push_back(button);
    return buttons;
}

TEST(MessageBox, ReturnsAtOnceWithOneOkButtonThatReturnAndEscapeTake)
{
    for (int key : {juce::KeyPress::returnKey, juce::KeyPress::escapeKey}) {
        ShowMessageBox(juce::MessageBoxIconType::WarningIcon, "OPEN ERROR", "not a Kestrune patch");
        // Still here: the box waits for the user without holding this thread.
        auto* box = ShownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isShowing());
        EXPECT_EQ(&box->getLookAndFeel(), &SharedLookAndFeel());
        const auto buttons = Buttons(*box);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->getButtonText(), "OK");
        if (key == juce::KeyPress::returnKey)
            testing::SavePng(testing::Snapshot(*box), "message-box");

        juce::Component::SafePointer<juce::Component> alive(box);
        // A real key press through the X server, to the window that took the focus.
        PumpMessages(100);
        ASSERT_EQ(std::system(key == juce::KeyPress::returnKey ? "xdotool key Return" : "xdotool key Escape"), 0);
        for (int i = 0; i < 40 && alive != nullptr; ++i)
            PumpMessages(25);
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ(alive.getComponent(), nullptr) << "the box deletes itself once dismissed";
    }
}

} // namespace
} // namespace kestrune::desktop
