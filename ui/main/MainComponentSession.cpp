// The window as the edit session's client: the undo-state text and its restore, tag files put back
// by undo and redo, the layout element, undo and redo commands, the commit timing, and keeping the
// plug-in's host in step.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "io/ModelRecipe.h"
#include "model/EnvelopeRules.h"
#include "model/SanitizePatch.h"
#include "ui/common/UiServices.h"
#include "ui/main/LayoutXml.h"
#include "ui/main/TagFileEdits.h"

namespace kestrune::desktop {
namespace {

juce::String FromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

// Checks the component and all its parents, because focus may lie on a child inside the editor. A
// null component gives false.
bool InsideTextEditor(juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*>(c) != nullptr)
            return true;
    return false;
}

// An element layout with no stored items: the layout every restore starts from.
juce::XmlElement EmptyElementLayout()
{
    juce::XmlElement elements("Elements");
    elements.createNewChildElement("Items");
    return elements;
}

} // namespace

// ---- undo-state text

std::string MainComponent::SerializeUndoState()
{
    // Gathers what RestoreUndoState needs to rebuild the window: the place in the variations, the
    // whole session as text, the applied tags and the layout. A field added to one method needs
    // its counterpart in the other.
    UndoStateContent content;
    content.designEpoch = session.DesignEpoch();
    content.designNode = session.Variations().CurrentId();
    content.morphPreview = session.IsMorphPreview();
    content.soundFile = soundFile;
    content.layoutFile = layoutFilePath;
    // Without a current variation node designText stays unset, and the restore then passes nullopt
    // to the session.
    if (const VariationNode* node = session.Variations().Current())
        content.designText = node->sessionText;
    content.soundText = EditSession::WriteSessionText(CaptureSessionState());
    content.tagFiles = appliedTagFiles;
    content.layout = LayoutToXml();
    return WriteUndoStateText(content);
}

void MainComponent::RestoreUndoState(const std::string& text)
{
    // Every text is read and checked first, and the tag files (the only step that touches the disk)
    // are brought in line last among the steps that can fail: a failed step changes nothing.
    const auto parsed = std::make_unique<ParsedUndoState>(ReadUndoStateText(text));
    ApplyTagFiles(*parsed->root);
    const plugin::HostState& state = parsed->state;

    session.RestoreSessionText(parsed->designEpoch, parsed->designNode,
                               parsed->designText ? std::optional<std::string_view>(*parsed->designText) : std::nullopt,
                               parsed->morphPreview);
    // The element layout is emptied even when the state holds no layout. Otherwise the elements of
    // the state being left would remain in the restored one.
    layoutEditor.RestoreFromXml(EmptyElementLayout());
    // Held keys and running chords are ended before the patch and the octave change beneath them.
    ReleaseComputerKeys();
    chordDeck.StopAll();

    patch = state.patch;
    session.SetEndpoints(state.patchA, state.patchB);
    soundName = FromUtf8(state.name);
    patchTags = state.tags;
    soundFile = parsed->soundFile;
    hostTempoSync = state.hostTempoSync;
    latchButton.setToggleState(state.keyboardLatch, juce::dontSendNotification);
    // Without a plug-in bridge the window sets the engine's latch itself.
    if (bridge == nullptr)
        audio->SetLatch(state.keyboardLatch);
    keyboardOctave = state.octave;
    ShowKeyboardOctave();
    // Set silently, because a notification would run MorphFromSlider and replace the restored
    // patch and name with a fresh blend.
    morphSlider.setValue(state.morphPosition, juce::dontSendNotification);
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    layoutFilePath = parsed->layoutFile;

    // The push waits until patch, endpoints, name, tags, octave and slider all belong to the
    // restored state, so it does not go out with a mixture of two states.
    PushSoundToSession(true);
    if (parsed->layout != nullptr)
        ApplyLayoutXml(*parsed->layout);
    if (parsed->recipe)
        modellingView.ShowRecipe(*parsed->recipe);
    // A hold left over from the state before must not outlast a change to a sound that is not in
    // Sequence mode.
    if (patch.performance.mode != dsp::PerformanceMode::Sequence)
        audio->SetSequenceHold(false);
    resized();
    repaint();
}

void MainComponent::ApplyTagFiles(const juce::XmlElement& undoState)
{
    // The free function needs its namespace, since the member of the same name hides it. It
    // compares the wanted tags with the baseline in knownTagFiles and the current tags in
    // appliedTagFiles, and the browser scans again only when it returns true.
    if (desktop::ApplyTagFiles(WantedTagFiles(undoState), knownTagFiles, appliedTagFiles))
        browser.ScanTags();
}

// ---- a state shown in the window

void MainComponent::ApplySessionIdentity(const plugin::HostState& state, bool viewChanged)
{
    // Takes over the name, tags, morph position, view and keyboard of a host state. The patch
    // itself is not touched here, so the slider is moved without notification.
    soundName = FromUtf8(state.name);
    patchTags = state.tags;
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    morphSlider.setValue(state.morphPosition, juce::dontSendNotification);
    // A menu entry whose text already equals the name stays selected, and any other selection is
    // cleared.
    if (soundMenu.getText() != soundName)
        soundMenu.setSelectedId(0, juce::dontSendNotification);

    // View numbers: 0 perform, 1 design, 2 classic, 3 and up the modelling views (view mode + 1).
    const int view = state.view;
    classicView = view == 2;
    modellingShown = view >= 3;
    performView = view != 1;
    // Design keeps the last viewMode, while the other views set it: view 0 gives 0, view 2 gives
    // 1, view 3 gives 2 and view 4 gives 3.
    if (view != 1)
        viewMode = view == 0 ? 0 : view - 1;
    // View 4 gives viewMode 3 and so layout panel 0, while view 3 gives viewMode 2 and shows no
    // heritage panel. An unchanged view is laid out again only if it has no sections yet.
    if (view >= 3 && viewMode >= 3 && (viewChanged || heritageView.Sections().empty()))
        heritageView.ShowLayoutPanel(viewMode - 3);

    keyboardShown = state.keyboardShown;
    keyboardOctave = state.octave;
    ShowKeyboardOctave();
    if (viewChanged)
        workspace.ShowClassic(classicView);
}

// ---- the sound edited in a panel

void MainComponent::ConfigureSoundEdits()
{
    // A whole new sound from the playing surface: an edit under the default label.
    workspace.onPatchChanged = [this](const dsp::Patch& edited) {
        patch = edited;
        PushSoundToSession(true);
    };
}

// ---- loading a sound

bool MainComponent::LoadDocumentIntoSession(io::PatchDocument document, const juce::File& file)
{
    // Replaces the whole sound and returns true when the push succeeded. Work tied to the last
    // sound is stopped first: the browser's read, the held keys, the chords and the sequence hold.
    browser.CancelRead();
    BeginEdit("Load patch");
    session.BumpChangeCount();
    soundFile = file;
    // Marks of the last sound's variations, and the sequence view of the last sound, go with it.
    workspace.Board().ClearVariationChanges();
    workspace.Sequence().viewState = {};
    ReleaseComputerKeys();
    chordDeck.StopAll();
    audio->SetSequenceHold(false);
    patch = document.patch;
    // Both repairs run before the session receives the patch, so the session and the window start
    // from the same corrected sound.
    dsp::EnsureReleaseStages(patch);
    dsp::SanitizePatch(patch);
    soundName = FromUtf8(document.name);
    patchTags = document.tags;
    // A file with a pair brings its own endpoints. For both kinds the slider position is then read
    // from the session and not assumed.
    if (document.snapshots != nullptr)
        session.LoadSoundWithSnapshots(patch, *document.snapshots);
    else
        session.LoadSound(patch);
    morphSlider.setValue(session.Current().morphPosition, juce::dontSendNotification);
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    SetInspectorSurface(dsp::ShapeSurfaceFor(static_cast<std::uint8_t>(patch.architecture)));
    // The history restarts only after a successful push. If the push fails the history is left as
    // it is, and the caller learns from false that this document did not take hold.
    if (PushSoundToSession(false)) {
        session.RestartHistoryAfterLoad();
        return true;
    }
    ShowStatus("HOST SESSION RESTORED / " + soundName, 90);
    return false;
}

// ---- tags of saved files

void MainComponent::EditPatchTags(const juce::File& file, std::vector<std::string> oldTags,
                                  std::vector<std::string> newTags)
{
    BeginEdit("Edit patch tags");
    knownTagFiles.try_emplace(file, std::move(oldTags)); // the baseline: the tags before the first edit
    // The open sound's tags are copied here, before newTags is moved from below.
    if (file == soundFile)
        patchTags = newTags;
    // Later edits replace this entry but not the baseline. If a file goes from {x} to {x, y} and
    // then to {y}, knownTagFiles still holds {x} and this map holds {y}.
    appliedTagFiles[file] = std::move(newTags);
    MarkEdited("Edit patch tags");
}

// ---- layout element

std::unique_ptr<juce::XmlElement> MainComponent::LayoutToXml() const
{
    WindowLayout layout;
    layout.viewMode = viewMode;
    layout.perform = performView || classicView || modellingShown;
    // A recipe without sections is left out, so the layout then carries no recipe text.
    if (!modellingView.CurrentRecipe().sections.empty())
        layout.modelRecipe = io::WriteModelRecipe(modellingView.CurrentRecipe());
    layout.keyHeight = keyHeight;
    layout.browserWidth = browserWidth;
    layout.inspectorRowHeight = inspectorRowHeight;
    // std::copy checks no bounds, so WindowLayout's array must have at least as many entries as
    // the window's.
    std::copy(std::begin(inspectorOrder), std::end(inspectorOrder), layout.inspectorOrder.begin());
    return WriteLayoutXml(layout, workspace.WriteWorkspaceXml(), layoutEditor.CreateXml());
}

void MainComponent::ApplyLayoutXml(const juce::XmlElement& layout)
{
    // The returned object keeps the session in its restoring state until this method ends, which
    // covers the settings save below.
    const auto restoring = session.HoldRestoring();
    layoutEditor.RestoreFromXml(EmptyElementLayout());
    WindowLayout sizes;
    // The order starts from the window's current one, so entries that ReadLayoutSizes leaves alone
    // are copied back unchanged. The other sizes start from WindowLayout's own defaults.
    std::copy(std::begin(inspectorOrder), std::end(inspectorOrder), sizes.inspectorOrder.begin());
    ReadLayoutSizes(layout, sizes);
    keyHeight = sizes.keyHeight;
    browserWidth = sizes.browserWidth;
    inspectorRowHeight = sizes.inspectorRowHeight;
    std::copy(sizes.inspectorOrder.begin(), sizes.inspectorOrder.end(), std::begin(inspectorOrder));
    if (const auto* workspaceXml = layout.getChildByName("Workspace"))
        workspace.ReadWorkspaceXml(*workspaceXml);
    // Without this child the empty element layout from above stays in force.
    if (const auto* elements = layout.getChildByName("Elements"))
        layoutEditor.RestoreFromXml(*elements);
    SaveLayoutSettings(); // the settings files follow the applied layout; no undo step while restoring
    resized();
    repaint();
}

// ---- undo and redo

void MainComponent::StepUndo(bool redo)
{
    // A step is refused while a mouse button is down, because a drag may still be changing the
    // sound, and while tags are being saved or another restore is running.
    if (!session.IsRecording() || session.IsRestoring() || browser.IsSavingTags()
        || CurrentUiServices().MouseButtonsDown() != 0)
        return;
    // Focus leaves a text editor first, so the editor is no longer taking input when the state
    // changes under it.
    if (InsideTextEditor(juce::Component::getCurrentlyFocusedComponent()))
        grabKeyboardFocus();
    try {
        // An empty label means no step was taken, so no status is shown. After undoing a mutation
        // the text would be "UNDO / Mutate".
        const std::string label = session.StepUndo(redo);
        if (label.empty())
            return;
        ShowStatus((redo ? "REDO / " : "UNDO / ") + FromUtf8(label), 100);
    } catch (const std::exception& error) {
        ShowStatus("UNDO ERROR / " + juce::String::fromUTF8(error.what()), 100);
    }
}

void MainComponent::UpdateUndoButtons()
{
    const UndoHistory& history = session.History();
    // A tag rewrite in flight would race the files an undo step puts back.
    const bool saving = browser.IsSavingTags();
    undoButton.setEnabled(!saving && history.CanUndo());
    redoButton.setEnabled(!saving && history.CanRedo());
    // A string_view need not end in a null character, so the size is passed along.
    const auto label = [](std::string_view text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); };
    undoButton.setTooltip("Undo " + label(history.UndoLabel()) + " / Cmd-Z (Ctrl-Z)");
    redoButton.setTooltip("Redo " + label(history.RedoLabel()) + " / Shift-Cmd-Z (Ctrl-Y)");
}

// ---- when an edit is committed

void MainComponent::handleAsyncUpdate()
{
    // An early return leaves the edit pending instead of splitting a drag or a run of wheel steps.
    // Releasing the button triggers this update again.
    if (CurrentUiServices().MouseButtonsDown() != 0 || commitDeadlineMs > CurrentUiServices().NowMs())
        return;
    CommitEdit();
}

void MainComponent::mouseUp(const juce::MouseEvent&)
{
    // Clearing the wheel's deadline lets the release commit without waiting for the rest of the
    // 350 ms.
    commitDeadlineMs = 0.0;
    if (session.IsPending())
        triggerAsyncUpdate();
}

void MainComponent::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // Each wheel step moves the deadline on. Steps at 1000 ms and 1200 ms set it to 1350 and then
    // 1550, so a quick run of them ends as one edit.
    commitDeadlineMs = CurrentUiServices().NowMs() + 350.0;
}

// ---- the plug-in's host

bool MainComponent::SyncToHost() { return session.PublishToHost(CaptureSessionState()); }

// Compares the window with the state last synced, not with the host's live one. The size is
// clamped first, so a window beyond the editor's limits counts as being at the limit and causes no
// endless publishing.
bool MainComponent::DriftsFromHost()
{
    const plugin::HostState& synced = session.LastSynced().state;
    return juce::jlimit(plugin::kMinEditorWidth, plugin::kMaxEditorWidth, getWidth()) != synced.width
        || juce::jlimit(plugin::kMinEditorHeight, plugin::kMaxEditorHeight, getHeight()) != synced.height
        || ViewCode() != synced.view || keyboardShown != synced.keyboardShown || keyboardOctave != synced.octave
        || soundName.toStdString() != synced.name || patchTags != synced.tags;
}

void MainComponent::FollowHost()
{
    if (bridge == nullptr)
        return;
    // The host's changes are pulled before the drift test. In the opposite order the window's
    // older state could be published over them.
    if (bridge->GetHostChangeCount() != session.LastSynced().hostChangeCount)
        PullHostState();
    if (DriftsFromHost())
        SyncToHost();
    // A tempo of 0.0 is handed to both displays when the host's tempo is not followed.
    const double bpm = hostTempoSync ? audio->GetHostTempo() : 0.0;
    workspace.SetTempoDisplay(bpm);
    routingDeck.SetHostTempo(static_cast<float>(bpm));
}

} // namespace kestrune::desktop
