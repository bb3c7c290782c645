// Randomize, mutate, the A/B morph and the variation commands through the main window: seeds,
// names, endpoints, statuses and the variation tree, the morph menu and the endpoint dialog
// through the scripted desktop, and the plug-in's refusal of a stored endpoint.
#include "host/KestruneAudio.h"
#include "io/PatchFile.h"
#include "io/PatchTextWriter.h"
#include "model/LockPanels.h"
#include "model/SanitizePatch.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "ui/main/ControlSlotRules.h"
#include "ui/main/VariationCommands.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/SyntheticMouse.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;

// Two sounds count as equal here when their written text matches. Only the patch of an otherwise
// default document is filled in, so names and snapshots play no part, and a failed comparison
// prints readable text instead of raw bytes.
std::string SoundText(const dsp::Patch& patch)
{
    io::PatchDocument document;
    document.patch = patch;
    return io::WritePatchText(document);
}

// The session sanitises every sound it is handed (tempo-synced times follow the tempo).
std::string SanitizedText(dsp::Patch patch)
{
    dsp::SanitizePatch(patch);
    return SoundText(patch);
}

// Each of these helpers reads the session afresh and returns a value, not a reference. A result
// stored before a command therefore still describes the old state afterwards, which is what the
// before and after comparisons rely on.
std::string AText(MainComponent& main) { return SoundText(main.Session().Current().patchA); }
std::string BText(MainComponent& main) { return SoundText(main.Session().Current().patchB); }
std::size_t Entries(MainComponent& main) { return main.Session().History().Entries().size(); }
std::string UndoLabel(MainComponent& main) { return std::string(main.Session().History().UndoLabel()); }
std::size_t Nodes(MainComponent& main) { return main.Session().Variations().Nodes().size(); }

// The workspace is reached through the scroll viewport that shows it, and tests use it to fire its
// callbacks directly. The window must already hold a viewport with this id whose viewed component
// is a PerformanceWorkspace, as neither cast is checked.
PerformanceWorkspace& Workspace(MainComponent& main)
{
    auto* viewport = dynamic_cast<juce::Viewport*>(testing::FindById(main, "performance-scroll"));
    return *dynamic_cast<PerformanceWorkspace*>(viewport->getViewedComponent());
}

// Accepts both outcomes, because how much a seed changes is not fixed by the test. The number
// before CHANGED is left unchecked, but the wording around it and the hold of 120 ticks must match
// in either case.
void ExpectVariationStatus(MainComponent& main)
{
    const juce::String status = main.StatusText();
    EXPECT_TRUE(status == "NO UNLOCKED CHANGES"
                || (status.startsWith("YOUR CONTROLS / ") && status.endsWith(" CHANGED / A = BEFORE, B = RESULT")))
        << status;
    EXPECT_EQ(main.StatusHoldTicks(), 120);
}

TEST(MainWindowRandomize, SeedsNamesEndpointsStatusesAndTheTree)
{
    QuietWindow window;
    auto& main = window.Main();
    // A copy of the sound is kept because the expected result is computed from it after the
    // command has replaced the working patch.
    const auto before = std::make_unique<dsp::Patch>(main.WorkingPatch());
    EXPECT_EQ(main.RandomSeed(), kFirstRandomSeed);
    const std::size_t nodes = Nodes(main);

    main.RandomizeCurrentSound();
    // The seed is advanced first and then used, so the first randomize runs on kFirstRandomSeed +
    // 1 and not on the starting value. The next check recomputes the sound from that same seed.
    EXPECT_EQ(main.RandomSeed(), kFirstRandomSeed + 1);
    EXPECT_EQ(SoundText(main.WorkingPatch()), SanitizedText(RandomizedSound(*before, kFirstRandomSeed + 1, false)));
    EXPECT_EQ(main.SoundName(), "RANDOM / " + ArchitectureWord(static_cast<std::uint8_t>(main.WorkingPatch().architecture)));
    // A randomize rebuilds the pair: A takes the sound from before, B takes the result, and the
    // slider goes to 1.0 so that the position agrees with what is heard.
    EXPECT_EQ(AText(main), SoundText(*before));
    EXPECT_EQ(BText(main), SoundText(main.WorkingPatch()));
    EXPECT_EQ(main.MorphSlider().getValue(), 1.0);
    EXPECT_EQ(main.MorphSlider().getTextFromValue(1.0), "A 0%  /  B 100%");
    ExpectVariationStatus(main);
    EXPECT_EQ(UndoLabel(main), "Randomize");
    ASSERT_EQ(Nodes(main), nodes + 1);
    // The new node has also become the current one. The pointer leads into the session's tree, so
    // it is read here before the next command adds to that tree.
    const VariationNode* randomized = main.Session().Variations().Current();
    EXPECT_EQ(randomized->label, "Randomize");
    EXPECT_GT(randomized->lane, 0) << "a randomize opens a branch";

    const auto randomText = SoundText(main.WorkingPatch());
    // The same sound is held twice: the text is what A must become, and the patch is the input for
    // recomputing the mutation with the next seed.
    const auto mutateBefore = std::make_unique<dsp::Patch>(main.WorkingPatch());
    main.MutateCurrentSound();
    EXPECT_EQ(main.RandomSeed(), kFirstRandomSeed + 2);
    EXPECT_EQ(SoundText(main.WorkingPatch()), SanitizedText(MutatedSound(*mutateBefore, kFirstRandomSeed + 2)));
    EXPECT_EQ(main.SoundName(), "MUTATION");
    // A is now the randomized sound and no longer the one the window opened with: each command
    // moves the pair one step along.
    EXPECT_EQ(AText(main), randomText);
    EXPECT_EQ(BText(main), SoundText(main.WorkingPatch()));
    ExpectVariationStatus(main);
    EXPECT_EQ(UndoLabel(main), "Mutate");
    EXPECT_EQ(main.Session().Variations().Current()->label, "Mutate");
}

TEST(MainWindowRandomize, AWhollyLockedSoundChangesNothingYetRandomizeStillBranches)
{
    QuietWindow window;
    auto& main = window.Main();
    auto locked = std::make_unique<dsp::Patch>(main.WorkingPatch());
    locked->lock.panel[dsp::kPanelWholeSound] = true;
    // The locked patch goes in through the workspace's own callback, and CommitEdit then closes
    // that edit. The node count below is taken afterwards, so whatever the lock itself adds is
    // already part of the baseline.
    Workspace(main).onPatchChanged(*locked);
    main.CommitEdit();
    const std::string sound = SoundText(main.WorkingPatch());
    const std::size_t nodes = Nodes(main);

    main.RandomizeCurrentSound();
    EXPECT_EQ(main.StatusText(), "NO UNLOCKED CHANGES");
    EXPECT_EQ(main.StatusHoldTicks(), 120);
    EXPECT_EQ(SoundText(main.WorkingPatch()), sound);
    EXPECT_EQ(Nodes(main), nodes + 1) << "a randomize is a new variation even when nothing changed";

    main.MutateCurrentSound(); // renamed "MUTATION": a new node
    main.MutateCurrentSound();
    EXPECT_EQ(main.StatusText(), "NO UNLOCKED CHANGES");
    // The two extra nodes are the randomize and the first mutation. The second mutation has both
    // the same sound and the same name as the current node, so it adds none.
    EXPECT_EQ(Nodes(main), nodes + 2) << "a mutation that changes nothing is a duplicate";
    // Three commands were given and each used up a seed, although none of them changed the sound.
    EXPECT_EQ(main.RandomSeed(), kFirstRandomSeed + 3);
}

TEST(MainWindowMorph, TheSliderMorphsSwapMirrorsItAndStoreKeepsTheSound)
{
    QuietWindow window;
    auto& main = window.Main();
    // Fills the pair before the morph is tried: A holds the opening sound and B the randomized
    // one.
    main.RandomizeCurrentSound();
    const std::size_t nodes = Nodes(main);
    const std::string a = AText(main), b = BText(main);
    auto& slider = main.MorphSlider();

    // A synchronous notification runs the slider's listeners before setValue returns, so the
    // session can be checked on the next line without pumping messages.
    slider.setValue(0.25, juce::sendNotificationSync);
    EXPECT_EQ(main.SoundName(), "MORPH");
    EXPECT_FLOAT_EQ(main.Session().Current().morphPosition, 0.25f);
    // The text gives B the slider value and A the remainder: 0.25 reads as 75% of A and 25% of B.
    EXPECT_EQ(slider.getTextFromValue(slider.getValue()), "A 75%  /  B 25%");
    // Closes the slider move as a step of its own, so the undo label can be read and the swap that
    // follows stays a separate step.
    main.CommitEdit();
    EXPECT_EQ(UndoLabel(main), "Morph A/B");
    EXPECT_EQ(Nodes(main), nodes) << "moving along the axis adds no variation";

    const std::string blend = SoundText(main.WorkingPatch());
    // The scripted desktop answers menus from this list, so the answer has to be in place before
    // the button is pressed. Item 3 is the swap, and messages are pumped before its effects are
    // checked.
    window.services.menuAnswers = {3};
    testing::FindAs<juce::Button>(main, "morph-actions")->onClick();
    testing::PumpMessages(30);
    ASSERT_EQ(window.services.menusShown.size(), 1u);
    EXPECT_EQ(window.services.menusShown[0].size(), 9u) << "no control: no modulation item";
    // Swapping the ends alone would change the blend, so the position is mirrored as well: 1 -
    // 0.25 = 0.75. The old A is now B and still contributes 75%, which is why the working sound
    // below is unchanged.
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.75);
    EXPECT_EQ(AText(main), b);
    EXPECT_EQ(BText(main), a);
    EXPECT_EQ(SoundText(main.WorkingPatch()), blend);
    EXPECT_EQ(UndoLabel(main), "Swap A/B");

    slider.setValue(0.4, juce::sendNotificationSync);
    main.CommitEdit();
    const std::string sound = SoundText(main.WorkingPatch());
    // Storing puts the audible blend into A and moves the slider from 0.4 to 0. The position then
    // points at the stored sound, so nothing audible changes.
    main.StoreCurrentInA();
    EXPECT_EQ(slider.getValue(), 0.0);
    EXPECT_EQ(SoundText(main.WorkingPatch()), sound);
    EXPECT_EQ(AText(main), sound);
    EXPECT_EQ(main.StatusText(), "CURRENT SOUND STORED IN A");
    EXPECT_EQ(main.StatusHoldTicks(), 90);
    EXPECT_EQ(UndoLabel(main), "Store A");
    // The two end buttons follow the slider: at exactly 0 the A button is lit and the B button is
    // not.
    EXPECT_TRUE(testing::FindAs<juce::Button>(main, "morph-a")->getToggleState());
    EXPECT_FALSE(testing::FindAs<juce::Button>(main, "morph-b")->getToggleState());
}

TEST(MainWindowMorph, TheMenuSavesThePairSpawnsTheBlendAndModulatesAControl)
{
    testing::TempDataFolder folder;
    QuietWindow window;
    auto& main = window.Main();
    auto& services = window.services;
    main.RandomizeCurrentSound();
    main.MorphSlider().setValue(0.5, juce::sendNotificationSync);
    main.CommitEdit();
    const std::string blend = SoundText(main.WorkingPatch()), a = AText(main), b = BText(main);

    // One row for each menu item that saves a file. With pair set, the file must carry the real A
    // and B; without it, both of its ends must be the current blend.
    struct Row {
        int item;
        const char* file;
        bool pair;
    };
    for (const Row row : {Row{4, "Pair.kestrune", true}, Row{6, "Blend.kestrune", false}}) {
        // Two questions follow each other, first the menu and then the file chooser, so both
        // answers are queued before the menu opens.
        services.menuAnswers = {row.item};
        services.fileAnswers = {folder.File(row.file)};
        main.ShowMorphMenu(nullptr, dsp::kNoControl);
        testing::PumpMessages(30);
        ASSERT_TRUE(folder.File(row.file).existsAsFile()) << row.file;
        const io::PatchDocument saved = io::ReadPatchFile(folder.File(row.file).getFullPathName().toStdString());
        // Both kinds of file carry snapshots, and their main patch is the blend in either case.
        // Only the contents of the two ends tell them apart.
        ASSERT_NE(saved.snapshots, nullptr);
        EXPECT_EQ(SoundText(saved.patch), blend);
        EXPECT_EQ(SoundText(saved.snapshots->a), row.pair ? a : blend) << row.file;
        EXPECT_EQ(SoundText(saved.snapshots->b), row.pair ? b : blend) << row.file;
    }
    EXPECT_EQ(SoundText(main.WorkingPatch()), blend) << "saving a copy keeps the current sound";

    // The list of shown menus keeps growing through the test, so the count so far serves as the
    // index of the next menu.
    const std::size_t shown = services.menusShown.size();
    // The first menu takes 5, which opens a second one, and that one is dismissed with 0. Passing
    // a real control is what adds the modulation entry at the end of the first menu.
    services.menuAnswers = {5, 0};
    main.ShowMorphMenu(&main, 9);
    testing::PumpMessages(30);
    ASSERT_EQ(services.menusShown.size(), shown + 2) << "item 5 opens the control's modulation menu";
    EXPECT_EQ(services.menusShown[shown].back().text, "Modulate this control...");
}

TEST(MainWindowMorph, AFieldGestureNamesTheSoundAndIsOneSoundEdit)
{
    QuietWindow window;
    auto& main = window.Main();
    SoundField* field = nullptr;
    for (auto* child : main.getChildren())
        if (auto* found = dynamic_cast<SoundField*>(child))
            field = found;
    const std::string before = SoundText(main.WorkingPatch());
    ASSERT_NE(field, nullptr);
    // The gesture callback is called directly, with no mouse involved, so the test covers what the
    // window does with a gesture and not how the field detects one.
    field->onGesture(dsp::PerceptualForce::Bright, 0.5f);
    EXPECT_EQ(main.SoundName(), "FIELD / " + ArchitectureWord(static_cast<std::uint8_t>(main.WorkingPatch().architecture)));
    EXPECT_NE(SoundText(main.WorkingPatch()), before);
    // Runs a pending asynchronous update at once instead of waiting for the message loop. The undo
    // label is read only after that.
    main.handleUpdateNowIfNeeded();
    EXPECT_EQ(UndoLabel(main), "Sound edit");
}

TEST(MainWindowMorphEndpoint, FilesGoToAnEndAndAPairAsksWhichEnd)
{
    testing::TempDataFolder folder;
    QuietWindow window;
    auto& main = window.Main();
    auto& services = window.services;

    io::PatchDocument pairDocument;
    pairDocument.name = "Pair";
    // The two ends get different gains, and B a cutoff of its own, so that loading the wrong end
    // shows up in the text comparison.
    auto pair = std::make_shared<io::PatchSnapshots>();
    pair->a.gain = 0.12f;
    pair->b.gain = 0.27f;
    pair->b.filter.cutoff = 900.0f;
    pairDocument.snapshots = pair;
    const juce::File pairFile = folder.File("Pair.kestrune");
    io::WritePatchFile(pairFile.getFullPathName().toStdString(), pairDocument);
    // The expected sounds come from reading the file back, so they have passed through the same
    // writing and reading as the sound the window loads.
    const io::PatchDocument pairRead = io::ReadPatchFile(pairFile.getFullPathName().toStdString());

    const std::string a = AText(main);
    const std::size_t entries = Entries(main);
    services.fileAnswers = {pairFile};
    services.choiceAnswers = {0};
    // The flag names the end that receives the sound: false is A and true is B. It is separate
    // from the end taken out of the file, which the dialog asks for.
    main.LoadMorphEndpoint(false);
    testing::PumpMessages(30);
    ASSERT_EQ(services.fileRequests.size(), 1u);
    EXPECT_EQ(services.fileRequests[0].title, "Load patch into A");
    EXPECT_EQ(services.fileRequests[0].filters, "*.kestrune");
    ASSERT_EQ(services.choicesShown.size(), 1u);
    const ChoiceRequest& asked = services.choicesShown[0];
    EXPECT_EQ(asked.title, "Choose source endpoint");
    EXPECT_EQ(asked.message, "Pair contains A and B. Which sound should be loaded into A?");
    EXPECT_EQ(asked.componentId, "morph-import-choice");
    EXPECT_EQ(asked.buttons, (std::vector<std::pair<juce::String, int>>{{"Cancel", 0}, {"Use A", 1}, {"Use B", 2}}));
    EXPECT_EQ(AText(main), a) << "Cancel changes nothing";
    EXPECT_EQ(Entries(main), entries);

    services.fileAnswers = {pairFile};
    // Answer 2 takes the file's B while the target is still A, so source and target differ and a
    // mix-up of the two would be noticed.
    services.choiceAnswers = {2};
    main.LoadMorphEndpoint(false);
    testing::PumpMessages(30);
    EXPECT_EQ(AText(main), SoundText(pairRead.snapshots->b));
    // Loading an end also makes it the working sound and moves the slider onto that end, here 0
    // for A.
    EXPECT_EQ(SoundText(main.WorkingPatch()), AText(main));
    EXPECT_EQ(main.MorphSlider().getValue(), 0.0);
    EXPECT_EQ(main.StatusText(), "Load Pair / STORED IN A");
    EXPECT_EQ(main.StatusHoldTicks(), 90);
    EXPECT_EQ(UndoLabel(main), "Load Pair as A");

    io::PatchDocument single;
    single.name = "Single";
    single.patch.gain = 0.15f;
    const juce::File singleFile = folder.File("Single.kestrune");
    io::WritePatchFile(singleFile.getFullPathName().toStdString(), single);
    services.fileAnswers = {singleFile};
    main.LoadMorphEndpoint(true);
    testing::PumpMessages(30);
    // The total stays at two, one question from the cancelled load and one from the load that used
    // B.
    EXPECT_EQ(services.choicesShown.size(), 2u) << "a single sound needs no question";
    EXPECT_EQ(BText(main), SoundText(io::ReadPatchFile(singleFile.getFullPathName().toStdString()).patch));
    EXPECT_EQ(main.StatusText(), "Load Single / STORED IN B");

    const juce::File broken = folder.File("Broken.kestrune");
    broken.replaceWithText("not a patch");
    // Taken after the single sound went into B, so the check below proves that a failed load
    // leaves that sound in place.
    const std::string b = BText(main);
    services.fileAnswers = {broken};
    main.LoadMorphEndpoint(true);
    testing::PumpMessages(30);
    EXPECT_TRUE(main.StatusText().startsWith("ENDPOINT LOAD ERROR / ")) << main.StatusText();
    EXPECT_EQ(main.StatusHoldTicks(), 120);
    EXPECT_EQ(BText(main), b);

    // A sound loaded while the chooser is open makes its answer stale.
    services.fileAnswers = {pairFile};
    main.LoadMorphEndpoint(true);
    // This runs before any messages are pumped, while the chooser's answer is still outstanding.
    // The file holds a pair, so an accepted answer would have raised a third question.
    main.LoadBankSound(0);
    testing::PumpMessages(30);
    EXPECT_EQ(services.choicesShown.size(), 2u);
}

TEST(MainWindowVariations, RecallKeepsThePairAndSetStoresAnEnd)
{
    QuietWindow window;
    auto& main = window.Main();
    const std::uint64_t root = main.Session().Variations().Nodes().front().id;
    main.RandomizeCurrentSound();
    const std::uint64_t first = main.Session().Variations().CurrentId();
    const std::string firstText = SoundText(main.WorkingPatch());
    // After the second randomize, A is the first random sound and B the second. The opening sound
    // is now at neither end, and the two recalls below need exactly this arrangement.
    main.RandomizeCurrentSound();
    const std::string a = AText(main), b = BText(main);
    ASSERT_EQ(a, firstText);
    const std::size_t nodes = Nodes(main);

    // The recalled sound equals A, so the slider moves to 0 and no preview is needed. Recalling
    // moves the current node and records an undo step, but adds no node.
    main.RecallVariation(first);
    EXPECT_EQ(SoundText(main.WorkingPatch()), firstText);
    EXPECT_EQ(main.MorphSlider().getValue(), 0.0) << "the recalled sound is A";
    EXPECT_EQ(main.StatusText(), "VARIATION " + juce::String(first) + " / RANDOMIZE");
    EXPECT_EQ(main.StatusHoldTicks(), 90);
    EXPECT_EQ(main.Session().Variations().CurrentId(), first);
    EXPECT_EQ(UndoLabel(main), "Recall variation");
    EXPECT_EQ(Nodes(main), nodes);

    // The root sound matches neither A nor B, so no slider position could describe it. The session
    // goes into preview instead: the slider rests at 0.5, its text says the pair is ready, and
    // both ends are kept.
    main.RecallVariation(root);
    EXPECT_EQ(main.MorphSlider().getValue(), 0.5) << "neither end";
    EXPECT_TRUE(main.Session().IsMorphPreview());
    EXPECT_EQ(main.MorphSlider().getTextFromValue(0.5), "VARIATION / A-B READY");
    EXPECT_EQ(AText(main), a);
    EXPECT_EQ(BText(main), b);

    const juce::String status = main.StatusText();
    main.RecallVariation(987654);
    EXPECT_EQ(main.StatusText(), status) << "an unknown node does nothing";

    // Item 2 stores the chosen variation in B. That sound is in A already, but the slider still
    // goes to 1.0, the end that was asked for.
    window.services.menuAnswers = {2};
    main.ShowDesignVariationMenu(first, &main);
    testing::PumpMessages(30);
    ASSERT_EQ(window.services.menusShown.size(), 1u);
    EXPECT_EQ(window.services.menusShown[0].size(), 8u);
    EXPECT_EQ(BText(main), firstText);
    EXPECT_EQ(main.MorphSlider().getValue(), 1.0);
    EXPECT_EQ(main.StatusText(), "Set variation / STORED IN B");
    EXPECT_EQ(UndoLabel(main), "Set variation as B");
    EXPECT_EQ(Nodes(main), nodes);

    window.services.menuAnswers = {0};
    main.ShowDesignVariationMenu(987654, &main);
    testing::PumpMessages(30);
    ASSERT_EQ(window.services.menusShown.size(), 2u);
    EXPECT_EQ(window.services.menusShown[1].size(), 1u) << "an unknown node offers only the pair";
}

TEST(MainWindowVariations, ADragOnTheRibbonLeavesThePreviewOfARecalledSound)
{
    QuietWindow window;
    auto& main = window.Main();
    const std::uint64_t root = main.Session().Variations().Nodes().front().id;
    main.RandomizeCurrentSound();
    main.RandomizeCurrentSound(); // the first sound is neither end now
    main.RecallVariation(root);
    ASSERT_TRUE(main.Session().IsMorphPreview());
    const std::string a = AText(main), b = BText(main);

    auto& slider = main.MorphSlider();
    ASSERT_TRUE(slider.isShowing());
    // The mouse helpers are given the main component, so the slider's area is converted from its
    // own coordinates to those of the window content.
    const auto track = main.getLocalArea(&slider, slider.getLocalBounds()).toFloat();
    // The answer 0 dismisses the menu, so any movement seen after the right click would have to
    // come from the click itself.
    window.services.menuAnswers = {0};
    testing::Click(main, track.getCentre(), juce::ModifierKeys::rightButtonModifier);
    testing::PumpMessages(30);
    EXPECT_EQ(window.services.menusShown.size(), 1u) << "a right click opens the A/B menu";
    EXPECT_TRUE(main.Session().IsMorphPreview()) << "and moves nothing";

    // The left drag starts at the centre and goes right by a fifth of the track. It ends the
    // preview and returns to a morph between the unchanged ends, and the position is compared with
    // the slider instead of a fixed number.
    testing::Drag(main, track.getCentre(), track.getCentre().translated(track.getWidth() / 5.0f, 0.0f));
    EXPECT_FALSE(main.Session().IsMorphPreview());
    EXPECT_EQ(main.SoundName(), "MORPH");
    EXPECT_FLOAT_EQ(main.Session().Current().morphPosition, static_cast<float>(slider.getValue()));
    EXPECT_EQ(AText(main), a);
    EXPECT_EQ(BText(main), b);
    main.handleUpdateNowIfNeeded();
    EXPECT_EQ(UndoLabel(main), "Morph A/B");
}

TEST(MainWindowVariations, NamesAndNotesAreCappedBeforeTheyReachTheTree)
{
    QuietWindow window;
    auto& main = window.Main();
    const std::uint64_t node = main.Session().Variations().CurrentId();
    auto& workspace = Workspace(main);
    // The last argument selects the field: true sets the label and false the notes. Both texts are
    // longer than their limits and must arrive cut to kMaxNameChars and kMaxNotesChars, while a
    // short name passes through whole.
    workspace.onLabelVariation(node, std::string(300, 'n'), true);
    workspace.onLabelVariation(node, std::string(9000, 'x'), false);
    const VariationNode* named = main.Session().Variations().Find(node);
    EXPECT_EQ(named->label, std::string(kMaxNameChars, 'n'));
    EXPECT_EQ(named->notes, std::string(kMaxNotesChars, 'x'));
    workspace.onLabelVariation(node, "Warm", true);
    EXPECT_EQ(main.Session().Variations().Find(node)->label, "Warm");
}

// A plug-in instance that can turn edits down while keeping its own state and revision.
class RefusingBridge final : public HostedBridge {
public:
    plugin::HostSnapshot GetSnapshot() override { return host.GetSnapshot(); }
    std::uint64_t GetHostChangeCount() const override { return host.GetHostChangeCount(); }
    ApplyEditResult ApplyEdit(const plugin::HostState& edited, const plugin::HostState& previous,
                              std::uint64_t revision) override
    {
        // A refusal returns a default result without calling the inner host, so the snapshot and
        // the change count reported above stay as they were.
        return refuse ? ApplyEditResult{} : host.ApplyEdit(edited, previous, revision);
    }
    void BeginGesture() override {}
    void EndGestures() override {}

    test::FakeBridge host;
    bool refuse = false;
};

TEST(MainWindowMorphPlugin, AnEndpointTheHostTurnsDownLeavesNoStepWaiting)
{
    juce::MidiKeyboardState keys;
    auto audio = std::make_unique<KestruneAudio>(keys, true);
    RefusingBridge bridge;
    // The window receives plain pointers to the audio object and the bridge. Locals are destroyed
    // in reverse order, so declaring it last means it goes before either of them.
    QuietWindow window(audio.get(), &bridge);
    auto& main = window.Main();
    const std::size_t entries = Entries(main);

    // Refusal begins only once the window is open, so its start runs against a host that accepts
    // edits.
    bridge.refuse = true;
    auto sound = std::make_unique<dsp::Patch>(main.WorkingPatch());
    sound->gain = 0.13f;
    main.StoreMorphEndpoint(*sound, false, "Probe");
    EXPECT_NE(main.StatusText(), "Probe / STORED IN A");
    // A label left behind here would give its name to whichever edit came next, so both the label
    // and the pending flag must be clear after the refusal.
    EXPECT_TRUE(main.Session().PendingLabel().empty()) << main.Session().PendingLabel();
    EXPECT_FALSE(main.Session().IsPending());

    // With the host accepting again, a step still waiting would go through on this update and
    // raise the number of history entries.
    bridge.refuse = false;
    main.handleUpdateNowIfNeeded();
    EXPECT_EQ(Entries(main), entries);
    main.ShowAudioOptions(); // the next edit carries its own name
    main.handleUpdateNowIfNeeded();
    EXPECT_EQ(UndoLabel(main), "Host tempo sync");
}

TEST(MainWindowMorphPlugin, AHostRestoreDuringAStoreAndTheAudioEntryTogglingTempoSync)
{
    juce::MidiKeyboardState keys;
    auto audio = std::make_unique<KestruneAudio>(keys, true);
    test::FakeBridge bridge;
    QuietWindow window(audio.get(), &bridge);
    auto& main = window.Main();
    const std::size_t entries = Entries(main);

    // The restored state has a gain of 0.21 and the stored sound one of 0.13, so the host's
    // version and the window's request are distinct.
    auto refused = std::make_unique<plugin::HostState>(bridge.host->state);
    refused->patch.gain = 0.21f;
    bridge.restoreDuringEdit = *refused;
    auto sound = std::make_unique<dsp::Patch>(main.WorkingPatch());
    sound->gain = 0.13f;
    main.StoreMorphEndpoint(*sound, false, "Probe");
    EXPECT_NE(main.StatusText(), "Probe / STORED IN A");
    EXPECT_FALSE(main.Session().IsPending());
    EXPECT_TRUE(main.Session().PendingLabel().empty());
    main.handleUpdateNowIfNeeded();
    EXPECT_EQ(Entries(main), entries);

    const bool sync = main.HostTempoSync();
    // Each call flips tempo sync and each update closes that edit before the next begins. Two
    // rounds bring the setting back to its first value yet leave two separate history steps.
    for (int i = 0; i < 2; ++i) {
        main.ShowAudioOptions();
        main.handleUpdateNowIfNeeded();
    }
    EXPECT_EQ(main.HostTempoSync(), sync);
    EXPECT_EQ(main.SettingsCallout(), nullptr) << "the host owns the audio device";
    const auto& history = main.Session().History().Entries();
    ASSERT_GE(history.size(), entries + 2);
    EXPECT_EQ(history[history.size() - 1].label, "Host tempo sync");
    EXPECT_EQ(history[history.size() - 2].label, "Host tempo sync");

    main.ShowMidiSettings();
    ASSERT_NE(main.SettingsPanel(), nullptr);
    EXPECT_EQ(main.SettingsPanel()->getComponentID(), "midi-settings");
    EXPECT_EQ(main.SettingsPanel()->getHeight(), 218) << "hosted: the host routes MIDI";
}

} // namespace
} // namespace kestrune::desktop
