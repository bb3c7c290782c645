// The desktop's choice dialog: a window of its own with the given id and buttons, answered by a
// button's result, or 0 for Escape.
#include "ui/common/UiServices.h"
#include "ui/testing/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;

// The service hands no window back, so the dialog is looked up among the desktop's top-level
// components by its component id. The result is null when no such window is there, which is also
// how the test sees that the dialog is gone.
juce::AlertWindow* ShownDialog(const juce::String& id)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)); window && window->getComponentID() == id)
            return window;
    return nullptr;
}

// The dialog's buttons in the order they were added (JUCE 7.0.5 has no button getter).
std::vector<juce::Button*> Buttons(juce::AlertWindow& dialog)
{
    // These are borrowed pointers into the dialog's children, so they are good only while the
    // dialog lives.
    std::vector<juce::Button*> buttons;
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.push_back(button);
    return buttons;
}

TEST(ChoiceDialog, AnswersWithTheButtonsResultOrZeroForEscape)
{
    ChoiceRequest request;
    request.title = "Choose source endpoint";
    request.message = "Pad contains A and B. Which sound should be loaded into A?";
    request.componentId = "morph-import-choice";
    // Each result equals the button's place in the list, so one number in the loop below serves as
    // both the index to click and the answer to expect.
    request.buttons = {{"Cancel", 0}, {"Use A", 1}, {"Use B", 2}};
    // -1 stands for Escape. 2 clicks "Use B" and must answer 2, while 1 clicks "Use A" and must
    // answer 1.
    for (const int button : {-1, 2, 1}) {
        JuceUiServices desktop;
        std::optional<int> answer;
        desktop.ShowChoiceDialog(request, [&](int result) { answer = result; });
        EXPECT_FALSE(answer.has_value()) << "the dialog returns before the user answers";
        PumpMessages(200);
        juce::AlertWindow* dialog = ShownDialog("morph-import-choice");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isShowing());
        EXPECT_EQ(dialog->getName(), "Choose source endpoint");
        const std::vector<juce::Button*> buttons = Buttons(*dialog);
        ASSERT_EQ(buttons.size(), 3u);
        EXPECT_EQ(buttons[0]->getButtonText(), "Cancel");
        EXPECT_EQ(buttons[1]->getButtonText(), "Use A");
        EXPECT_EQ(buttons[2]->getButtonText(), "Use B");
        if (button < 0)
            ASSERT_EQ(std::system("xdotool key Escape"), 0);
        else
            buttons[static_cast<std::size_t>(button)]->triggerClick();
        // The click is delivered through the message queue and the key through the X server, so
        // the answer needs pumping to arrive. The wait ends early on an answer and gives up after
        // 40 x 25 = 1000 ms.
        for (int i = 0; i < 40 && !answer; ++i)
            PumpMessages(25);
        ASSERT_TRUE(answer.has_value()) << button;
        EXPECT_EQ(*answer, button < 0 ? 0 : button);
        EXPECT_EQ(ShownDialog("morph-import-choice"), nullptr) << "the dialog deletes itself";
    }
}

} // namespace
} // namespace kestrune::desktop
