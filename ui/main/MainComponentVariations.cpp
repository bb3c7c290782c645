// The commands on a node of the variation tree: its menu, setting it as A or B, recalling it,
// and its name and notes.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "model/RelativeGroups.h"
#include "plugin/state/HostStateText.h"
#include "ui/common/UiServices.h"
#include "ui/main/VariationCommands.h"
#include "ui/main/VariationMenus.h"

#include <memory>

namespace kestrune::desktop {
namespace {

juce::String ErrorText(const std::exception& error) { return "VARIATION ERROR / " + juce::String::fromUTF8(error.what()); }

} // namespace

// The node is read once, and the same state decides which entries are offered and serves the
// chosen command. It is shared because the callback must be copyable.
void MainComponent::ShowDesignVariationMenu(std::uint64_t node, juce::Component* target)
{
    std::shared_ptr<const plugin::HostState> nodeState;
    if (const VariationNode* found = session.Variations().Find(node)) {
        try {
            nodeState = std::make_shared<const plugin::HostState>(plugin::ReadHostState(found->sessionText));
        } catch (const std::exception&) {
            return; // a node whose text does not read offers nothing
        }
    }
    const auto current = std::make_unique<plugin::HostState>(CaptureSessionState());
    // Captured when the menu opens, so saving the pair stores the sound as it was then.
    io::PatchDocument pair = DocumentFromHostState(*current);
    CurrentUiServices().ShowMenuAsync(
        BuildVariationMenu(nodeState != nullptr), juce::PopupMenu::Options().withTargetComponent(target).withMousePosition(),
        [safe = juce::Component::SafePointer<MainComponent>(this), nodeState, pair = std::move(pair), node](int item) {
            if (safe != nullptr)
                safe->HandleVariationMenuResult(item, node, nodeState.get(), pair);
        });
}

void MainComponent::HandleVariationMenuResult(int item, std::uint64_t node, const plugin::HostState* nodeState,
                                              const io::PatchDocument& pair)
{
    // Handled before the null check because the pair comes from the current session and does not
    // need the node.
    if (item == 4) {
        SaveSoundCopy(pair, "A-B pair");
        return;
    }
    if (nodeState == nullptr)
        return;
    switch (item) {
    case 1:
    // Item 1 sets the node as A and item 2 as B.
    case 2: SetVariation(node, item == 2); break;
    case 3: SaveSoundCopy(SoundDocumentFromHostState(*nodeState), "variation"); break;
    case 5: RecallVariation(node); break;
    case 6: {
        // Must come first: the cutoff control is looked up in the working patch, which the recall
        // replaces.
        RecallVariation(node);
        const int source = static_cast<int>(workspace.Navigation().SourceSlot());
        const dsp::ControlId cutoff = dsp::RelativeGroupControl(patch, source, false, 4);
        // An id at or past kControlCount is no real control, so the node is recalled but no menu
        // opens.
        if (cutoff < dsp::kControlCount)
            ShowModulationMenuFor(cutoff, &workspace);
        break;
    }
    default: break;
    }
}

void MainComponent::SetVariation(std::uint64_t node, bool toB)
{
    // Commits before the lookup. The commit can change the variation tree, and a pointer found
    // earlier might then no longer be valid.
    CommitEdit();
    const VariationNode* found = session.Variations().Find(node);
    if (found == nullptr)
        return;
    try {
        const auto state = std::make_unique<plugin::HostState>(plugin::ReadHostState(found->sessionText));
        StoreMorphEndpoint(state->patch, toB, "Set variation");
    } catch (const std::exception& error) {
        session.ClearPendingLabel();
        statusLine.setText(ErrorText(error), juce::dontSendNotification); // the hold count stays
    }
}

// Makes the node's stored session the working one, inside a single named edit. Pending work is
// committed first, so that it stays a step of its own.
void MainComponent::RecallVariation(std::uint64_t node)
{
    CommitEdit();
    const VariationNode* found = session.Variations().Find(node);
    if (found == nullptr)
        return;
    bool begun = false;
    try {
        // Read before the edit begins, so a node with unreadable text leaves the sound and the
        // playing notes as they were.
        const auto state = std::make_unique<plugin::HostState>(plugin::ReadHostState(found->sessionText));
        const std::string label = found->label; // the node may move as the tree changes below
        BeginEdit("Recall variation");
        begun = true;
        const auto recalling = session.HoldRecalling(); // no new variation, the A/B pair stays

        // What is sounding stops while the old patch is still in place; the new one is set only
        // after that.
        ReleaseComputerKeys();
        chordDeck.StopAll();
        audio->SetSequenceHold(false);

        patch = state->patch;
        soundName = juce::String::fromUTF8(state->name.data(), static_cast<int>(state->name.size()));
        patchTags = state->tags;
        hostTempoSync = state->hostTempoSync;
        latchButton.setToggleState(state->keyboardLatch, juce::dontSendNotification);
        if (bridge == nullptr)
            audio->SetLatch(state->keyboardLatch);
        // Goes through the clamping method, so a stored octave outside 1 to 7 still lands in
        // range.
        ShiftKeyboardOctave(state->octave);
        SyncMorphSlider();

        // The recalled sound is tied to no file, so saving a copy now proposes the documents
        // folder instead of the previous sound's folder.
        soundFile = juce::File();
        soundNameLabel.setText(soundName, juce::dontSendNotification);
        soundMenu.setSelectedId(0, juce::dontSendNotification);
        expressionEdit.Reset();
        workspace.Board().ClearVariationChanges();
        workspace.Sequence().viewState = SequenceCanvas::ViewState{0, true, true, 0.0f};

        // The node is selected before the push and the commit, while the recalling hold is still
        // alive; it lasts to the end of the try block.
        session.SelectVariation(node);
        PushSoundToSession(true);
        CommitEdit();
        workspace.Launchpad().SetHistory(session.Variations());

        ShowStatus(VariationRecallText(node, label), 90);
        resized();
        ReclaimKeyboardFocus();
    } catch (const std::exception& error) {
        if (begun)
            session.ClearPendingLabel(); // nothing is left waiting under "Recall variation"
        ShowStatus(ErrorText(error), 120);
    }
}

void MainComponent::LabelVariation(std::uint64_t node, const std::string& text, bool asLabel)
{
    // The flag is inverted on the way: the session is passed true for notes and false for a label.
    // The length limit is picked by the same choice.
    session.LabelVariation(node, CapText(text, asLabel ? kMaxNameChars : kMaxNotesChars), !asLabel);
}

} // namespace kestrune::desktop
