// Saving a sound copy from the real window: the chooser's suggestion, the file written, and the
// dialog that offers to switch to the copy, answered through the real alert window.
#include "io/PatchFile.h"
#include "io/PatchTextWriter.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/testing/Snapshot.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;

std::filesystem::path PathOf(const juce::File& file) { return file.getFullPathName().toStdString(); }

juce::AlertWindow* OpenDialog()
{
    // Polls for up to 40 rounds, since the dialog may appear some messages after the save. A modal
    // component that is not an alert is passed over, and null means none came. The caller does not
    // own the result and must not use it once the dialog is answered.
    for (int i = 0; i < 40; ++i) {
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()))
            return alert;
        testing::PumpMessages(10);
    }
    return nullptr;
}

// Member order matters: the window must exist before main refers to it, and the data folder before
// songs is taken from it. Destruction runs the other way, so the window is gone before the folder.
struct SoundCopies : ::testing::Test {
    testing::TempDataFolder data;
    QuietWindow window;
    MainComponent& main = window.Main();
    juce::File songs = data.File("songs");

    void SetUp() override { ASSERT_TRUE(songs.createDirectory().wasOk()); }

    // The document saved as "<name> - blend", as the morph menu's spawn passes it.
    void SaveBlend(const juce::String& name, bool offerSwitch)
    {
        // Starts from the current sound's document, so the copy differs from it just in the name,
        // the reverb mix and the dropped snapshots.
        io::PatchDocument blend = main.CurrentSoundDocument();
        blend.name = name.toStdString();
        blend.patch.fx.reverb_mix = 0.61f; // the copy sounds different from the current sound
        blend.snapshots = nullptr;
        // The answer is queued before the save asks for a file. It has no extension, yet the tests
        // find the file with ".kestrune" added.
        window.services.fileAnswers.push_back(songs.getChildFile(name + " - blend"));
        main.SaveSoundCopy(std::move(blend), "blend", offerSwitch);
        testing::PumpMessages(20);
    }
};

TEST_F(SoundCopies, ACopyIsWrittenBesideNothingAndTheCurrentSoundStays)
{
    const auto nameBefore = main.SoundName();
    SaveBlend("Glass", false);
    ASSERT_EQ(window.services.fileRequests.size(), 1u);
    const auto& request = window.services.fileRequests[0];
    EXPECT_EQ(request.title, "Save a new Kestrune sound");
    EXPECT_EQ(request.initial.getFileName(), "Glass - blend.kestrune");
    EXPECT_EQ(request.initial.getParentDirectory(), juce::File::getSpecialLocation(juce::File::userDocumentsDirectory))
        << "a sound without a file is suggested in the documents folder";

    const auto copy = songs.getChildFile("Glass - blend.kestrune");
    ASSERT_TRUE(copy.existsAsFile());
    // The name is read back from the file's contents, so this checks the saved document and not
    // merely the file's name.
    EXPECT_EQ(io::ReadPatchFile(PathOf(copy)).name, "Glass - blend");
    EXPECT_EQ(main.SoundName(), nameBefore);
    // An empty file here means the current sound was not tied to the copy that was just written.
    EXPECT_EQ(main.SoundFile(), juce::File());
    EXPECT_EQ(main.StatusText(), "NEW SOUND SAVED / Glass - blend.kestrune");
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "no offer without offerSwitch";
}

TEST_F(SoundCopies, TheSpawnDialogSwitchesToTheCopyOrKeepsTheExploration)
{
    enum class Answer { escape, stayButton, returnKey, switchButton };
    struct Row {
        const char* what;
        Answer answer;
        bool switches;
    };
    // The rows share one window, so their order counts. The two that stay come first, while the
    // current reverb mix still differs from the copy's 0.61; after a switch the two would be equal
    // and the check for staying would show nothing.
    const Row rows[] = {
        {"Escape", Answer::escape, false},
        {"Stay here", Answer::stayButton, false},
        {"Return", Answer::returnKey, true},
        {"Switch to new sound", Answer::switchButton, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Read again on each pass, because a row that switches leaves a different sound and file
        // for the next one.
        const auto nameBefore = main.SoundName();
        const auto fileBefore = main.SoundFile();
        const float reverbBefore = main.WorkingPatch().fx.reverb_mix;
        // A name of its own gives each row its own file, so a copy left by an earlier row cannot
        // satisfy the check that the file exists.
        const auto name = juce::String("Spawn ") + row.what;
        SaveBlend(name, true);

        auto* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName(), "New sound saved");
        EXPECT_EQ(dialog->getNumButtons(), 2);
        // One picture is enough, and it has to be taken before the answer below closes the dialog.
        if (row.answer == Answer::escape) {
            EXPECT_TRUE(testing::SavePng(testing::Snapshot(*dialog), "spawn-dialog").existsAsFile());
        }
        juce::Component& keys = *dialog; // the alert's own key handling, as a key press reaches it
        switch (row.answer) {
        case Answer::escape: keys.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); break;
        case Answer::returnKey: keys.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); break;
        case Answer::stayButton: dialog->triggerButtonClick("Stay here"); break;
        case Answer::switchButton: dialog->triggerButtonClick("Switch to new sound"); break;
        }
        // The answer is carried out while messages are pumped. From here on the dialog pointer may
        // be dangling, so the checks go through main and the modal component.
        testing::PumpMessages(40);
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the dialog is gone";

        const auto copy = songs.getChildFile(name + " - blend.kestrune");
        if (row.switches) {
            EXPECT_EQ(main.StatusText(), "SPAWNED SOUND / " + name + " - blend");
            EXPECT_EQ(main.SoundName(), name + " - blend");
            EXPECT_EQ(main.SoundFile(), copy);
            EXPECT_FLOAT_EQ(main.WorkingPatch().fx.reverb_mix, 0.61f);
            EXPECT_FALSE(main.Session().IsPending()) << "the switch is one committed undo step";
            EXPECT_EQ(main.Session().History().UndoLabel(), "Load patch");
        } else {
            EXPECT_EQ(main.StatusText(), "SOUND SAVED / CONTINUING THIS EXPLORATION");
            EXPECT_EQ(main.SoundName(), nameBefore);
            EXPECT_EQ(main.SoundFile(), fileBefore);
            EXPECT_FLOAT_EQ(main.WorkingPatch().fx.reverb_mix, reverbBefore);
        }
        // Both answers show their status with the same hold. No tick has run since, so it is still
        // at its full value.
        EXPECT_EQ(main.StatusHoldTicks(), 120);
        EXPECT_TRUE(copy.existsAsFile());
    }
}

TEST_F(SoundCopies, ACopyOfASoundWithAFileIsSuggestedBesideItNumberedWhenTaken)
{
    // The switch gives the current sound a file of its own, which the suggestion below depends on.
    // The assert on SoundFile stops the test if that did not happen.
    SaveBlend("Base", true);
    auto* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->triggerButtonClick("Switch to new sound");
    testing::PumpMessages(40);
    ASSERT_EQ(main.SoundFile(), songs.getChildFile("Base - blend.kestrune"));

    // The current sound is now "Base - blend" in songs/; its own copy goes beside it.
    ASSERT_TRUE(songs.getChildFile("Base - blend - Preset.kestrune").replaceWithText("taken"));
    window.services.fileAnswers.push_back(juce::File()); // cancelled
    main.ChooseSoundMenuEntry(10000);
    testing::PumpMessages(20);
    // The first request came from SaveBlend above, so the menu's own is the second, at index 1.
    ASSERT_EQ(window.services.fileRequests.size(), 2u);
    // Traced: the current name "Base - blend" plus the label "Preset" gives "Base - blend -
    // Preset.kestrune". That file exists, so "(2)" is put before the extension.
    EXPECT_EQ(window.services.fileRequests[1].initial, songs.getChildFile("Base - blend - Preset(2).kestrune"));
    // The menu goes back to no selection after a command, even when the chooser was cancelled, so
    // the same entry can be picked again.
    EXPECT_EQ(main.SoundMenu().getSelectedId(), 0);
}

// The morph menu: only "Spawn current blend" (6) offers to switch; "Save A/B pair" (4) does not.
TEST_F(SoundCopies, OnlyTheMorphMenusSpawnOffersTheSwitch)
{
    const io::PatchDocument document = main.CurrentSoundDocument();
    for (const auto& [item, offers] : {std::pair{4, false}, std::pair{6, true}}) {
        SCOPED_TRACE(item);
        window.services.fileAnswers.push_back(songs.getChildFile("Menu item " + juce::String(item)));
        main.HandleMorphMenuResult(item, document, document, dsp::kNoControl);
        testing::PumpMessages(20);
        ASSERT_TRUE(songs.getChildFile("Menu item " + juce::String(item) + ".kestrune").existsAsFile());
        // The spawn waits for its dialog, while the pair save is looked at once: polling for
        // something that should not come would use up all 40 rounds.
        auto* dialog = offers ? OpenDialog() : dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        EXPECT_EQ(dialog != nullptr, offers);
        if (dialog != nullptr) {
            // Staying keeps the fixture's sound current, and the dialog is closed before the
            // fixture is torn down.
            dialog->triggerButtonClick("Stay here");
            testing::PumpMessages(40);
        }
    }
}

} // namespace
} // namespace kestrune::desktop
