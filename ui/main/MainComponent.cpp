/*
 * Sets up and tears down the main window and acts as the client of its edit session. Edits travel
 * from the window's fields through CaptureSessionState into the session, and the session's state
 * comes back through ApplySessionState, which hands it to the views. The same window runs with its
 * own audio or with a host's bridge, and start-up, engine updates and shutdown branch on that.
 * Both construction and destruction depend on the order of their steps.
 */
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "model/EnvelopeRules.h"
#include "io/FactoryBank.h"
#include "plugin/state/HostStateText.h"
#include "ui/common/PanelPainters.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiServices.h"
#include "ui/design/VariationPreviewMaker.h"
#include "ui/main/HeaderLayout.h"

namespace kestrune::desktop {

// Without an outside audio object the window makes its own. The keyboard and the sound field read
// the audio pointer in their initialisers, so the members must be declared with ownedAudio first,
// then audio, then keyboardState, then those two.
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
    layoutEditor.migrationHook = &MigrateFmRackLayout;

    setLookAndFeel(&lookAndFeel);
    setOpaque(true);
    setSize(1280, 800);
    setWantsKeyboardFocus(true);

    ConfigureUi();
    sendLookAndFeelChange();
    LoadLayoutSettings();

    // Runs after the settings are loaded, because only then is it known whether a layout file
    // supplies the panel sizes.
    if (layoutFilePath == juce::File())
        workspace.ApplyNewDefaultPanelSizes();
    LoadInitialSound();
    // The shape surface depends on the architecture of the patch, so a sound has to be loaded
    // first.
    SetInspectorSurface(dsp::ShapeSurfaceFor(static_cast<std::uint8_t>(patch.architecture)));
    session.EnableHostSync();
    // With a bridge the host's state is fetched over the factory sound just loaded; without one
    // that sound is published as the session's first state.
    if (bridge != nullptr)
        session.PullFromHost();
    else
        PushSoundToSession(true);

    // Only the program opens a device. The error is held, or the next tick's status would replace it.
    if (ownedAudio != nullptr)
        if (const juce::String error = ownedAudio->OpenAudio(); error.isNotEmpty())
            ShowStatus("AUDIO ERROR: " + error, 150);

    resized();
    session.Start();
    startTimer(30);
}

MainComponent::~MainComponent()
{
    // Owners disarm what could call back into them before any member goes.
    browser.onPatchLoaded = nullptr;
    browser.onClose = nullptr;
    browser.onSaveAsPreset = nullptr;
    browser.onTagSaveChanged = nullptr;
    browser.onLoadStarted = nullptr;
    browser.onFactorySoundChosen = nullptr;
    browser.onTagsChanged = nullptr;
    // The callout goes before the content it was showing.
    settingsCallout.reset();
    settingsContent.reset();
    learnRequest.Cancel();
    learnDropZone.onChooseFile = nullptr;
    workspace.onCaptureArp = nullptr;
    workspace.onLearnReference = nullptr;
    // Both viewport callbacks are cleared before the viewed component is detached, since detaching
    // can itself change the visible area.
    performanceViewport.onVisibleAreaChanged = nullptr;
    workspace.onContentResized = nullptr;
    performanceViewport.setViewedComponent(nullptr, false);
    // The session stops before the pending update is cancelled, so that it cannot request another
    // commit after the cancel.
    session.Stop();
    cancelPendingUpdate();
    workspace.onBeforeLayoutSave = nullptr;
    workspace.onPatchChanged = nullptr;
    layoutEditor.onBeforeSave = nullptr;
    removeMouseListener(this);
    ReleaseComputerKeys();
    chordDeck.StopAll();
    audio->SetSequenceHold(false); // the step sequence stops looping with the window
    // The last sync and the settings save still read live controls and window sizes, so they
    // belong before the members are destroyed.
    if (bridge != nullptr && DriftsFromHost())
        SyncToHost(); // the host keeps the editor's last size, view and keyboard
    SaveLayoutSettings();
    stopTimer();
    // Only audio created by this window is closed; an object passed in stays open for its owner.
    if (ownedAudio != nullptr)
        ownedAudio->CloseAudio();
    // The look and feel is a member, and the component must not point to it while the members are
    // being destroyed.
    setLookAndFeel(nullptr);
}

void MainComponent::LoadInitialSound()
{
    const io::PatchDocument& document = io::InitialFactoryPatch();
    patch = document.patch;
    soundName = juce::String::fromUTF8(document.name.c_str());
    patchTags = document.tags;
    soundFile = juce::File();
    // Snapshots bring their own ends and position; without them both ends become the patch itself
    // and the position is 0.
    if (document.snapshots != nullptr)
        session.LoadSoundWithSnapshots(patch, *document.snapshots);
    else
        session.LoadSound(patch);
    session.SetSessionFile(document.name);
    soundNameLabel.setText(soundName, juce::dontSendNotification);
}

// ---- edits

bool MainComponent::PushSoundToSession(bool refreshEndpoint)
{
    CancelLearn(); // a published sound replaces whatever a running learn would bring
    // The whole state is captured anew for each submission, so the window's fields must already
    // hold the new sound when this is called.
    return session.SubmitSoundState(CaptureSessionState(), refreshEndpoint);
}

void MainComponent::ShowStatus(const juce::String& text, int holdTicks)
{
    statusLine.setText(text, juce::dontSendNotification);
    statusHoldTicks = holdTicks;
}

// ---- the session's client

int MainComponent::ViewCode() const
{
    // The checks run in order of precedence: modelling beats classic, and classic beats the
    // perform or design choice. The codes are viewMode + 1, 2, 0 and 1.
    if (modellingShown)
        return viewMode + 1;
    if (classicView)
        return 2;
    return performView ? 0 : 1;
}

plugin::HostState MainComponent::CaptureSessionState()
{
    // Starting from the session's state keeps what the window does not hold itself, such as the
    // two morph ends and the position; the fields below are then overwritten from the window.
    plugin::HostState state = session.Current();
    state.patch = patch;
    state.hostTempoSync = hostTempoSync;
    state.keyboardLatch = latchButton.getToggleState();
    state.name = soundName.toStdString();
    state.tags = patchTags;
    state.view = ViewCode();
    // The size is clamped into the editor's limits, so the stored value can differ from the actual
    // window.
    state.width = juce::jlimit(plugin::kMinEditorWidth, plugin::kMaxEditorWidth, getWidth());
    state.height = juce::jlimit(plugin::kMinEditorHeight, plugin::kMaxEditorHeight, getHeight());
    state.octave = keyboardOctave;
    state.keyboardShown = keyboardShown;
    return state;
}

VariationPreview MainComponent::BuildVariationPreview(const plugin::HostState& state)
{
    return MakeVariationPreview(state.patch);
}

// The change flags decide how much is taken over. The patch and the views are refreshed on every
// call, reload drops work tied to the old sound, and identity is applied only when sound is set as
// well.
void MainComponent::ApplySessionState(const plugin::HostState& state, SessionChange change)
{
    patch = state.patch;
    // This alters the window's own copy before the views receive it, so they all show the same
    // completed patch.
    dsp::EnsureReleaseStages(patch);
    if (change.reload) {
        CancelLearn(); // also clears the drop zone, whose learning flag keeps the status line
        browser.CancelRead();
        soundFile = juce::File();
        expressionEdit.Reset();
        expressionWindow.setVisible(false);
    }
    if (change.sound) {
        hostTempoSync = state.hostTempoSync;
        // Sent without notification, so that restoring the latch does not look like a user's click
        // and cause a new edit.
        latchButton.setToggleState(state.keyboardLatch, juce::dontSendNotification);
        if (change.identity)
            ApplySessionIdentity(state, change.view);
    }
    // The views below are refreshed after the identity step because several of them also take the
    // sound name.
    soundMenu.setTextWhenNothingSelected(soundName);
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
    soundNameLabel.setColour(juce::Label::textColourId, CurrentThemePalette().text.brighter(0.1f));
    if (change.identity)
        resized();
    UpdateSourceToggles();
    UpdateArchitectureButtons();
    UpdateControlBadges();
    UpdateMorphTooltip();
}

void MainComponent::SendPatchToEngine(const dsp::Patch& sound)
{
    // With a bridge nothing is queued here, even though an audio object exists.
    if (bridge == nullptr && audio != nullptr)
        audio->QueuePatch(sound);
}

void MainComponent::VariationsChanged() { workspace.Launchpad().SetHistory(session.Variations()); }

void MainComponent::UndoHistoryChanged() { UpdateUndoButtons(); }

// Requests made before the message loop gets round to them merge into one callback; the destructor
// cancels one that is still waiting.
void MainComponent::RequestCommit() { triggerAsyncUpdate(); }

} // namespace kestrune::desktop
