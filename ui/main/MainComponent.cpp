#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "io/FactoryBank.h"
#include "plugin/state/HostStateText.h"
#include "ui/common/PanelPainters.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiServices.h"
#include "ui/design/VariationPreviewMaker.h"

namespace kestrune::desktop {

MainComponent::MainComponent(KestruneAudio* audioHost, HostedBridge* hostedBridge)
    : session(*this, hostedBridge),
      bridge(hostedBridge),
      ownedAudio(audioHost == nullptr ? std::make_unique<KestruneAudio>(ownKeyboardState, false) : nullptr),
      audio(audioHost != nullptr ? audioHost : ownedAudio.get()),
      keyboardState(&audio->GetKeyboardState()),
      keyboard(*keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      soundField(audio),
      factorySounds(io::CollectFactorySounds())
{
    keyboard.setBlackNoteLengthProportion(0.64f);
    keyboard.setBlackNoteWidthProportion(0.62f);

    setLookAndFeel(&lookAndFeel);
    setOpaque(true);
    setSize(1280, 800);
    setWantsKeyboardFocus(true);

    ConfigureUi();
    LoadVisualDetail();
    sendLookAndFeelChange();

    if (layoutFilePath == juce::File())
        workspace.ApplyNewDefaultPanelSizes();
    LoadInitialSound();
    inspectorSurface = dsp::ShapeSurfaceFor(static_cast<std::uint8_t>(patch.architecture));
    session.EnableHostSync();
    if (bridge != nullptr)
        session.PullFromHost();
    else
        PushSoundToSession(true);

    resized();
    session.Start();
    startTimer(30);
}

MainComponent::~MainComponent()
{
    // Owners disarm what could call back into them before any member goes.
    settingsCallout.reset();
    settingsContent.reset();
    learnRequest.Cancel();
    learnDropZone.onChooseFile = nullptr;
    workspace.onCaptureArp = nullptr;
    performanceViewport.onVisibleAreaChanged = nullptr;
    workspace.onContentResized = nullptr;
    performanceViewport.setViewedComponent(nullptr, false);
    session.Stop();
    cancelPendingUpdate();
    workspace.onBeforeLayoutSave = nullptr;
    layoutEditor.onBeforeSave = nullptr;
    removeMouseListener(this);
    ReleaseComputerKeys();
    chordDeck.StopAll();
    audio->SetSequenceHold(false); // the step sequence stops looping with the window
    stopTimer();
    setLookAndFeel(nullptr);
}

void MainComponent::LoadInitialSound()
{
    const io::PatchDocument& document = io::InitialFactoryPatch();
    patch = document.patch;
    soundName = juce::String::fromUTF8(document.name.c_str());
    patchTags = document.tags;
    soundFile = juce::File();
    if (document.snapshots != nullptr)
        session.LoadSoundWithSnapshots(patch, *document.snapshots);
    else
        session.LoadSound(patch);
    session.SetSessionFile(document.name);
    soundNameLabel.setText(soundName, juce::dontSendNotification);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(CurrentThemePalette().background);
    PaintPanelBackground(g, getLocalBounds().toFloat().withHeight(static_cast<float>(headerHeight)));
}

void MainComponent::resized()
{
    auto area = getLocalBounds();
    auto header = area.removeFromTop(headerHeight).reduced(10, 8);
    logo.setBounds(header.removeFromLeft(header.getHeight()));
    header.removeFromLeft(8);
    auto titles = header.removeFromLeft(300);
    titleLabel.setBounds(titles.removeFromTop(titles.getHeight() / 2));
    subtitleLabel.setBounds(titles);
    toolsButton.setBounds(header.removeFromRight(70).reduced(2, 6));
    redoButton.setBounds(header.removeFromRight(54).reduced(2, 6));
    undoButton.setBounds(header.removeFromRight(54).reduced(2, 6));
    modelButton.setBounds(header.removeFromRight(70).reduced(2, 6));
    soundMenu.setBounds(header.removeFromRight(220).reduced(2, 6));
    soundNameLabel.setBounds(header);

    auto status = area.removeFromBottom(22).reduced(10, 2);
    auto morph = status.removeFromLeft(420);
    morphAButton.setBounds(morph.removeFromLeft(26));
    morphBButton.setBounds(morph.removeFromRight(26));
    morphActionsButton.setBounds(morph.removeFromRight(30));
    morphSlider.setBounds(morph);
    statusLine.setBounds(status);

    if (keyboardShown) {
        auto strip = area.removeFromBottom(keyHeight);
        auto controls = strip.removeFromTop(26).reduced(10, 2);
        keysButton.setBounds(controls.removeFromLeft(70));
        octaveLabel.setBounds(controls.removeFromLeft(60));
        keyboard.setBounds(strip.reduced(10, 4));
        keyboard.setVisible(true);
    } else {
        keyboard.setVisible(false);
        keysButton.setBounds(area.removeFromBottom(26).reduced(10, 2).removeFromLeft(70));
    }
    performanceViewport.setBounds(area);
    learnDropZone.setVisible(learnMode);
    learnDropZone.setBounds(area.reduced(24));
    workspace.setSize(area.getWidth(), workspace.WorkspaceMinimumHeight(area.getWidth(), area.getHeight()));
    workspace.statusLineBottom = statusLine.getBottom();
    workspace.visibleHeight = performanceViewport.getMaximumVisibleHeight();
}

// ---- edits

void MainComponent::PushSoundToSession(bool refreshEndpoint)
{
    CancelLearn(); // a published sound replaces whatever a running learn would bring
    session.SubmitSoundState(CaptureSessionState(), refreshEndpoint);
}

void MainComponent::StepUndo(bool redo)
{
    try {
        session.StepUndo(redo);
    } catch (const std::exception& error) {
        ShowStatus((redo ? "REDO ERROR / " : "UNDO ERROR / ") + juce::String(error.what()).toUpperCase(), 150);
    }
    UpdateUndoButtons();
}

void MainComponent::UpdateUndoButtons()
{
    undoButton.setEnabled(session.History().CanUndo());
    redoButton.setEnabled(session.History().CanRedo());
}

void MainComponent::handleAsyncUpdate()
{
    const double now = CurrentUiServices().NowMs();
    if (CurrentUiServices().MouseButtonsDown() != 0 || commitDeadlineMs > now)
        return;
    CommitEdit();
}

void MainComponent::ShowStatus(const juce::String& text, int holdTicks)
{
    statusLine.setText(text, juce::dontSendNotification);
    statusHoldTicks = holdTicks;
}

// ---- the session's client

int MainComponent::ViewCode() const
{
    if (modellingShown)
        return viewMode + 1;
    if (classicView)
        return 2;
    return performView ? 0 : 1;
}

plugin::HostState MainComponent::CaptureSessionState()
{
    plugin::HostState state = session.Current();
    state.patch = patch;
    state.hostTempoSync = hostTempoSync;
    state.keyboardLatch = latchButton.getToggleState();
    state.name = soundName.toStdString();
    state.tags = patchTags;
    state.view = ViewCode();
    state.width = juce::jlimit(plugin::kMinEditorWidth, plugin::kMaxEditorWidth, getWidth());
    state.height = juce::jlimit(plugin::kMinEditorHeight, plugin::kMaxEditorHeight, getHeight());
    state.octave = keyboardOctave;
    state.keyboardShown = keyboardShown;
    return state;
}

// The whole session state in the host-state text, until the window's own layout joins it.
std::string MainComponent::SerializeUndoState() { return plugin::WriteHostState(CaptureSessionState()); }

void MainComponent::RestoreUndoState(const std::string& text)
{
    const plugin::HostState state = plugin::ReadHostState(text);
    ApplySessionState(state, {true, true, true, false});
}

VariationPreview MainComponent::BuildVariationPreview(const plugin::HostState& state)
{
    return MakeVariationPreview(state.patch);
}

void MainComponent::ApplySessionState(const plugin::HostState& state, SessionChange)
{
    patch = state.patch;
    hostTempoSync = state.hostTempoSync;
    soundName = juce::String::fromUTF8(state.name.c_str());
    patchTags = state.tags;
    keyboardOctave = state.octave;
    keyboardShown = state.keyboardShown;
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    workspace.SetPatch(patch);
    graphView.SetPatch(patch);
    routingDeck.SetPatch(patch);
    soundField.SetPatch(patch);
    chordDeck.SetChords(patch.keyboard);
    chordSketchpad.SetPatch(patch);
    expressionWindow.SyncTargetValue(patch);
    modellingView.SetPatch(patch, soundName);
    heritageView.SetPatch(patch, soundName);
    UpdateSequencerStrip();
}

void MainComponent::SendPatchToEngine(const dsp::Patch& sound)
{
    if (bridge == nullptr && audio != nullptr)
        audio->QueuePatch(sound);
}

void MainComponent::VariationsChanged() { workspace.Launchpad().SetHistory(session.Variations()); }

void MainComponent::UndoHistoryChanged() { UpdateUndoButtons(); }

void MainComponent::RequestCommit() { triggerAsyncUpdate(); }

// ---- files dropped on the window

bool MainComponent::isInterestedInFileDrag(const juce::StringArray&) { return false; }

void MainComponent::filesDropped(const juce::StringArray&, int, int) {}

} // namespace kestrune::desktop
