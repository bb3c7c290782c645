// The TOOLS menu of a real window: what it offers, and each item's command as the menu's
// asynchronous answer runs it.
#include "host/KestruneAudio.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/SawWav.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::FindMenuEntry;
using testing::QuietWindow;

// Clicks TOOLS; the scripted desktop answers the menu with `answer` (0 dismisses it).
const std::vector<testing::MenuEntry>& OpenTools(QuietWindow& window, int answer)
{
    // The answer has to be queued before the click, because the menu takes it while messages are
    // pumped. For 0 nothing is queued, which the scripted desktop treats as a dismissal.
    if (answer != 0)
        window.services.menuAnswers.push_back(answer);
    auto* tools = dynamic_cast<juce::Button*>(testing::FindById(window.Main(), "tools"));
    // An ASSERT cannot be used in a function that returns a value, so the null check is made
    // twice: once to report it, once to avoid the call.
    EXPECT_NE(tools, nullptr);
    if (tools != nullptr)
        tools->triggerClick();
    // triggerClick posts the click instead of running it, so neither the menu nor its command
    // happens until messages are pumped.
    testing::PumpMessages(20);
    // The reference points into the services' record of menus. Use it before another menu is
    // opened, and not after the window is gone.
    return window.services.menusShown.back();
}

TEST(ToolsMenu, OffersItsItemsInOrderAndADismissalChangesNothing)
{
    QuietWindow window;
    auto& main = window.Main();
    // One tick lets the timer settle the status line, so the text kept for comparison is not a
    // leftover from construction.
    window.Tick();
    const juce::String status = main.StatusText();
    const auto steps = main.Session().History().Entries().size();

    const auto& menu = OpenTools(window, 0);
    std::vector<juce::String> texts;
    // Separators are left out, so the test fixes the items and their order but not how they are
    // grouped.
    for (const auto& entry : menu)
        if (!entry.separator)
            texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<juce::String>{"Chord sketchpad...", "Randomize patch", "Learn a sound",
                                                "Audio settings", "MIDI settings...", "Visual detail",
                                                "Performance details..."}));
    EXPECT_FALSE(FindMenuEntry(menu, "Audio settings")->ticked);
    const auto* visual = FindMenuEntry(menu, "Visual detail");
    ASSERT_NE(visual, nullptr);
    ASSERT_EQ(visual->subMenu.size(), 3u);
    const char* modes[] = {"Auto", "Full", "Reduced"};
    // An entry's id is 200 plus its mode, so "Reduced" is 202. A new window starts in Auto, which
    // makes the first entry the ticked one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(visual->subMenu[i].itemId, 200 + i);
        EXPECT_EQ(visual->subMenu[i].text, modes[i]);
        EXPECT_EQ(visual->subMenu[i].ticked, i == 0);
    }
    // Ids do not follow the position in the menu: the first item is 11. The other tests answer
    // with these ids, so changing one changes what they choose.
    EXPECT_EQ(FindMenuEntry(menu, "Chord sketchpad...")->itemId, 11);
    EXPECT_EQ(FindMenuEntry(menu, "Learn a sound")->itemId, 3);
    EXPECT_EQ(FindMenuEntry(menu, "Performance details...")->itemId, 16);

    EXPECT_EQ(main.StatusText(), status);
    EXPECT_EQ(main.Session().History().Entries().size(), steps);
    EXPECT_FALSE(main.IsLearnMode());
    EXPECT_TRUE(window.services.messageBoxes.empty());
    main.HandleToolsMenu(99); // not an item: nothing either
    EXPECT_EQ(main.StatusText(), status);
    EXPECT_EQ(main.Session().History().Entries().size(), steps);
}

TEST(ToolsMenu, VisualDetailIsSetAndTickedTheNextTime)
{
    testing::TempDataFolder data;
    QuietWindow window;
    auto& main = window.Main();
    struct Row {
        int item;
        int mode;
        const char* status;
    };
    // Neither row is the Auto a window starts with, so each has to change the mode. Item 202 gives
    // mode 2, then 201 gives mode 1.
    for (const Row row : {Row{202, 2, "VISUAL DETAIL / REDUCED"}, Row{201, 1, "VISUAL DETAIL / FULL"}}) {
        SCOPED_TRACE(row.item);
        OpenTools(window, row.item);
        EXPECT_EQ(main.VisualDetail().mode, row.mode);
        EXPECT_EQ(main.StatusText(), row.status);
        // The menu is opened a second time and dismissed, because the tick is set when the menu is
        // built and the first one was built before the change.
        const auto* ticked = FindMenuEntry(OpenTools(window, 0), row.item);
        ASSERT_NE(ticked, nullptr);
        EXPECT_TRUE(ticked->ticked);
    }
}

TEST(ToolsMenu, ChordSketchpadTurnsTheChordKeysOnAsOneStep)
{
    QuietWindow window;
    auto& main = window.Main();
    // The chord keys must be off at the start, or finding them on afterwards would say nothing
    // about the command.
    ASSERT_FALSE(main.WorkingPatch().keyboard.enabled);
    OpenTools(window, 11);
    EXPECT_TRUE(main.WorkingPatch().keyboard.enabled);
    EXPECT_EQ(main.Session().History().Entries().back().label, "Enable chord keyboard");
    EXPECT_TRUE(main.Keyboard().isVisible()) << "the perform view opens the keyboard strip for the pads";
}

TEST(ToolsMenu, LearnASoundOpensTheChooserAndLearnsTheChosenWav)
{
    testing::TempDataFolder data;
    const juce::File wav = testing::MakeWav(data.Folder(), "tools.wav", 220.0, 1.0);

    struct Row {
        juce::File answer;
        bool learning;
    };
    // The empty file stands for a cancelled chooser. Each row has its own window, so the request
    // count starts from zero and must be exactly 1.
    for (const Row& row : {Row{wav, true}, Row{juce::File(), false}}) {
        SCOPED_TRACE(row.answer.getFileName());
        QuietWindow window;
        auto& main = window.Main();
        // Two queues are filled before the menu opens: this one answers the chooser, and OpenTools
        // queues the item that brings it up.
        window.services.fileAnswers.push_back(row.answer);
        OpenTools(window, 3);
        ASSERT_EQ(window.services.fileRequests.size(), 1u);
        EXPECT_EQ(window.services.fileRequests[0].title, "Teach Kestrune a sound");
        EXPECT_EQ(window.services.fileRequests[0].filters, "*.wav");
        EXPECT_EQ(main.IsLearnMode(), row.learning) << "a cancelled chooser leaves LEARN";
        EXPECT_EQ(main.DropZone().IsLearning(), row.learning);
        // Ends the learn before the window and the folder with the WAV go away. In the cancelled
        // row nothing is being learned by then.
        main.CancelLearn();
    }
}

TEST(ToolsMenu, PerformanceDetailsShowsTheReport)
{
    juce::MidiKeyboardState keys;
    // Declared before the window, which receives a plain pointer to it, so the audio object
    // outlives its user.
    auto audio = std::make_unique<KestruneAudio>(keys, false); // given, so never opened
    QuietWindow window(audio.get());
    OpenTools(window, 16);
    ASSERT_EQ(window.services.messageBoxes.size(), 1u);
    const auto& box = window.services.messageBoxes[0];
    EXPECT_EQ(box.icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ(box.title, "Performance details");
    EXPECT_TRUE(box.message.startsWith(juce::SystemStats::getOperatingSystemName() + "\n")) << box.message;
    // The audio object was never prepared, yet the report still names a rate of 48000 Hz and says
    // that processing is waiting.
    EXPECT_TRUE(box.message.contains("\n\nAudio: No audio output\n48000 Hz\nKestrune processing: waiting for live audio"))
        << box.message;
    EXPECT_TRUE(box.message.contains("\n\nVisual detail: Auto (currently Full)\n")) << box.message;
}

// Randomize, and the settings entries of the standalone program: audio and MIDI panels.
TEST(ToolsMenu, RandomizeAndTheSettingsPanels)
{
    QuietWindow window;
    auto& main = window.Main();
    OpenTools(window, 1);
    EXPECT_TRUE(main.SoundName().startsWith("RANDOM / ")) << main.SoundName();

    const struct {
        int item;
        const char* panel;
    } rows[] = {{4, "audio-settings"}, {15, "midi-settings"}};
    // The audio panel is still open when the second row chooses the MIDI one, so this also shows
    // that the later panel takes the earlier one's place.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        OpenTools(window, row.item);
        testing::PumpMessages(50);
        ASSERT_NE(main.SettingsPanel(), nullptr);
        EXPECT_EQ(main.SettingsPanel()->getComponentID(), row.panel);
    }
}

// In the plug-in item 4 is "Host tempo sync", ticked while on; choosing it switches sync and
// opens no panel.
TEST(ToolsMenu, ThePluginsItemFourTogglesHostTempoSync)
{
    juce::MidiKeyboardState keys;
    auto audio = std::make_unique<KestruneAudio>(keys, true);
    test::FakeBridge bridge;
    QuietWindow window(audio.get(), &bridge);
    auto& main = window.Main();
    // The starting value is read and not assumed, so the test holds whether sync begins on or off.
    // The checks below expect its opposite.
    const bool sync = main.HostTempoSync();
    const auto* entry = FindMenuEntry(OpenTools(window, 0), 4);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "Host tempo sync");
    EXPECT_EQ(entry->ticked, sync);

    OpenTools(window, 4);
    EXPECT_EQ(main.HostTempoSync(), !sync);
    // In the standalone window the same id opens the audio settings, so no panel here shows that
    // the plug-in's meaning of item 4 was used.
    EXPECT_EQ(main.SettingsPanel(), nullptr);
    EXPECT_EQ(FindMenuEntry(OpenTools(window, 0), 4)->ticked, !sync);
}

} // namespace
} // namespace kestrune::desktop
