// The desktop's text dialog: typed text and Return reach the callback; Escape cancels.
#include "ui/common/UiServices.h"
#include "ui/testing/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;

TEST(TextDialog, AnswersWithTheTypedTextOrACancel)
{
    struct Row {
        const char* keys;
        bool accepted;
        const char* text;
    };
    // The text starts as "Warm", so typing " Pad" after it makes "Warm Pad". The quotes in the
    // command keep the leading space from being dropped by the shell.
    for (const auto row : {Row{"xdotool type --delay 20 ' Pad' && xdotool key Return", true, "Warm Pad"},
                           Row{"xdotool key Escape", false, "Warm"}}) {
        JuceUiServices desktop;
        std::optional<std::pair<bool, juce::String>> answer;
        desktop.ShowTextDialog("Rename", "Name of the sound", "Warm",
                               [&](bool ok, juce::String text) { answer = {ok, text}; });
        EXPECT_FALSE(answer.has_value()) << "the dialog returns before the user answers";
        PumpMessages(200);
        auto* editor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE(editor, nullptr) << "the text field has the keyboard focus";
        // With the caret at the end and nothing selected, the typed keys are added to the text and
        // do not replace it.
        editor->moveCaretToEnd();
        ASSERT_EQ(std::system(row.keys), 0);
        // Waits at most 40 x 25 = 1000 ms and stops once the callback has run.
        for (int i = 0; i < 40 && !answer; ++i)
            PumpMessages(25);
        ASSERT_TRUE(answer.has_value()) << row.keys;
        EXPECT_EQ(answer->first, row.accepted);
        // A cancel is judged by its flag alone, and the text that comes with it is left unchecked.
        if (row.accepted) {
            EXPECT_EQ(answer->second, row.text);
        }
    }
}

} // namespace
} // namespace kestrune::desktop
