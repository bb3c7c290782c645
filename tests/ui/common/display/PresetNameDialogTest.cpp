// The section preset name dialog: Return saves under the typed name, Escape calls nothing, and
// a failing save is shown in a warning box.
#include "ui/common/PresetNameDialog.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/ScriptedUiServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;

TEST(PresetNameDialog, SavesTheTypedNameCancelCallsNothingAndFailuresAreShown)
{
    struct Row {
        const char* keys;
        bool throws;
        std::optional<juce::String> saved;
    };
    // The dialog starts with "Pad". Typing " 2" at its end gives "Pad 2", and Return alone saves
    // "Pad" unchanged, which the last row uses to make the save fail.
    const Row rows[] = {
        {"xdotool type --delay 20 ' 2' && xdotool key Return", false, juce::String("Pad 2")},
        {"xdotool key Escape", false, std::nullopt},
        {"xdotool key Return", true, juce::String("Pad")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        // In place before the dialog opens, so that a warning is recorded here instead of waiting
        // on screen. Each row has its own, so the count of boxes starts from zero.
        testing::ScriptedUiServices services;
        std::optional<juce::String> saved;
        AskPresetName(nullptr, "Save chord preset", "Pad", [&](const juce::String& name) {
            // Stored before the throw, so the failing row can still show which name the callback
            // was given.
            saved = name;
            if (row.throws)
                throw std::runtime_error("Could not save preset");
        });
        PumpMessages(200);
        auto* editor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE(editor, nullptr) << "the name field has the keyboard focus";
        editor->moveCaretToEnd();
        ASSERT_EQ(std::system(row.keys), 0);
        // This waits the full 20 x 25 = 500 ms instead of stopping at an answer, because the
        // Escape row expects no callback and so has no event to wait for.
        for (int i = 0; i < 20; ++i)
            PumpMessages(25);
        EXPECT_EQ(saved, row.saved);
        if (row.throws) {
            ASSERT_EQ(services.messageBoxes.size(), 1u);
            EXPECT_EQ(services.messageBoxes[0].title, "Preset could not be saved");
            EXPECT_EQ(services.messageBoxes[0].message, "Could not save preset");
            EXPECT_EQ(services.messageBoxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        } else {
            EXPECT_TRUE(services.messageBoxes.empty());
        }
    }
}

} // namespace
} // namespace kestrune::desktop
