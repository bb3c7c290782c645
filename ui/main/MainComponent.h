#pragma once
#include "engine/synth/VisualSnapshot.h"
#include "io/FactorySound.h"
#include "io/jobs/Request.h"
#include "learn/Learner.h"
#include "learn/ui/LearnDropZone.h"
#include "model/ControlTable.h"
#include "model/Patch.h"
#include "model/EngineRoute.h"
#include "ui/main/StatusReport.h"
#include "ui/modulation/ExpressionAssignment.h"
#include "plugin/state/HostedBridge.h"
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/PanelActions.h"
#include "ui/browser/PatchBrowser.h"
#include "ui/design/GraphView.h"
#include "ui/editors/ModellingView.h"
#include "ui/layout/ElementLayoutEditor.h"
#include "ui/layout/LayoutHandle.h"
#include "ui/main/ControlCanvas.h"
#include "ui/main/EditSession.h"
#include "ui/main/KestruneContextButton.h"
#include "ui/main/KestruneSlider.h"
#include "ui/main/PerformanceKeyboard.h"
#include "ui/main/UndoStateText.h"
#include "ui/main/VisualDetailGovernor.h"
#include "ui/main/WindowPlaces.h"
#include "ui/modulation/ExpressionAssignment.h"
#include "ui/modulation/ExpressionWindow.h"
#include "ui/modulation/RoutingDeck.h"
#include "ui/perform/PerformanceWorkspace.h"
#include "ui/perform/SoundField.h"
#include "model/FieldGesture.h"
#include "ui/sequence/ChordKeyboardView.h"
#include "ui/sequence/ChordSketchpad.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrune::desktop {

class KestruneAudio;

// The window content of both programs: every panel of the editor, the working patch and the
// edit session through which each change of the sound reaches the engine (standalone program,
// own KestruneAudio) or the plug-in's bridge. Message thread only. Large: keep it on the heap.
class MainComponent : public juce::Component,
                      public juce::Timer,
                      public juce::AsyncUpdater,
                      public EditSession::Client,
                      public juce::FileDragAndDropTarget {
public:
    // The scroller of the playing surface.
    class PerformanceViewport : public juce::Viewport {
    public:
        ~PerformanceViewport() override = default;
        void visibleAreaChanged(const juce::Rectangle<int>&) override
        {
            if (onVisibleAreaChanged)
                onVisibleAreaChanged();
        }
        std::function<void()> onVisibleAreaChanged;
    };

    // Both may be null: the standalone program passes none and gets an audio host of its own.
    // The owner deletes this component before the audio host it gave.
    MainComponent(KestruneAudio* audioHost, HostedBridge* hostedBridge);
    ~MainComponent() override;

    // ---- juce::Component
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(juce::Component::FocusChangeType cause) override;
    void mouseDown(const juce::MouseEvent& event) override;
    // Seen for every child too: a release commits what is pending, a wheel step puts the commit off.
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // ---- juce::Timer: one 30 ms tick
    void timerCallback() override;

    // ---- juce::AsyncUpdater: commits the pending edit
    void handleAsyncUpdate() override;

    // ---- EditSession::Client
    plugin::HostState CaptureSessionState() override;
    std::string SerializeUndoState() override;
    void RestoreUndoState(const std::string& text) override;
    VariationPreview BuildVariationPreview(const plugin::HostState& state) override;
    void ApplySessionState(const plugin::HostState& state, SessionChange change) override;
    void SendPatchToEngine(const dsp::Patch& sound) override;
    void VariationsChanged() override;
    void UndoHistoryChanged() override;
    void RequestCommit() override;

    // ---- juce::FileDragAndDropTarget
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // ---- commands
    void StepUndo(bool redo);
    // Names the pending edit (the first label wins) / commits what is pending and names the next.
    void MarkEdited(const juce::String& label) { session.MarkEdited(label.toStdString()); }
    // Nothing while the patch browser is rewriting a file's tags: that rewrite ends in its own step.
    void BeginEdit(const juce::String& label)
    {
        if (!browser.IsSavingTags())
            session.BeginEdit(label.toStdString());
    }
    void CommitEdit() { session.CommitPendingEdit(); }
    // False when the session was applying a host snapshot or the plug-in's host refused the sound.
    bool PushSoundToSession(bool refreshEndpoint);
    // The patch browser rewrote a saved file's tags: one undo step "Edit patch tags" that undo and
    // redo put back on disk.
    void EditPatchTags(const juce::File& file, std::vector<std::string> oldTags, std::vector<std::string> newTags);
    // Every load of a sound; false when the plug-in's host refused it and its own session is shown.
    bool LoadDocumentIntoSession(io::PatchDocument document, const juce::File& file);
    // Plug-in: takes the host's present state; hands the window's state to the host without an undo step.
    void PullHostState() { session.PullFromHost(); }
    bool SyncToHost();
    // The window's layout as one "Layout" element, and back (held as restoring: no undo step of its own).
    std::unique_ptr<juce::XmlElement> LayoutToXml() const;
    void ApplyLayoutXml(const juce::XmlElement& layout);
    // Shows a status text; a hold keeps it for that many 30 ms ticks, else the next tick replaces it.
    void ShowStatus(const juce::String& text, int holdTicks = 0);
    // Asks for the keyboard focus to come back to the window once the current event is done.
    void ReclaimKeyboardFocus();
    // Makes the working sound a custom sound of another architecture, named "<WORD> / CUSTOM".
    void SetArchitecture(int architecture);
    // Patch files: the chooser of each command answers through the body after it.
    void NewPatch();
    void LoadPatch();
    void SavePatch();
    void SavePatchFile(const juce::File& chosen);
    bool OpenPatchAt(const juce::File& file);
    void PopulateSoundMenu();
    // Loads the factory sound at `index` of the FACTORY SOUNDS list; nothing for an index outside it.
    void LoadBankSound(int index);
    // The captured sound with its name, tags and A/B pair, as a sound file holds it.
    io::PatchDocument CurrentSoundDocument();
    // Asks where to save `document` as a new sound file (named after it plus " - " + suffix); the
    // current sound and its file stay as they are. With `offerSwitch` a dialog then offers to
    // make the saved copy the current sound.
    void SaveSoundCopy(io::PatchDocument document, const juce::String& suffix, bool offerSwitch = false);
    void SaveNewSoundFile(io::PatchDocument document, const juce::File& chosen, bool offerSwitch = false);
    void OfferSwitchToNewSound(io::PatchDocument document, juce::File file);
    // 1 switches to the saved copy; anything else (Escape, closing) stays with the exploration.
    void FinishSpawnChoice(int result, io::PatchDocument document, const juce::File& file);
    void ChooseSoundMenuEntry(int id);

    // ---- control context menu, modulation and MIDI learn (MainComponentControlMenu.cpp)
    void ShowModulationMenuFor(dsp::ControlId id, juce::Component* target);
    void HandleModulationMenu(dsp::ControlId id, int releaseStage, const std::vector<int>& assignmentSlots,
                              int result);
    void AssignRoute(dsp::ControlId id, std::uint8_t sourceKind);
    void ClearModulation(dsp::ControlId id);
    void OpenExpressionDraft(dsp::ControlId id, int routeSlot, const juce::String& draftText);
    void ApplyExpression(const std::string& text);
    void ArmMidiLearn(dsp::ControlId id);
    void UpdateControlBadges();
    // The design view with its modulation matrix filtered to `id` (the menu's "Connections" item).
    void ShowConnectionsFor(dsp::ControlId id);
    // A route's expression from the modulation matrix: edits it, or drafts a new one reading the route.
    void EditRouteExpression(std::uint64_t slot);
    // The control-menu and expression requests of the workspace, the matrices and the inspector's strip.
    void WireControlMenus();
    // ---- relative macros (MainComponentMacros.cpp)
    void CreateMacroFromSelection();
    void EditRelativeMacro(dsp::ControlId id);
    void ShowRelativeMacroMenu(dsp::ControlId id, juce::Component* target);
    void HandleRelativeMacroMenu(dsp::ControlId id, int result);
    // ---- patch bay (MainComponentPatchBay.cpp)
    void AddPatchCable(dsp::EngineRoute route);
    void UpdatePatchCable(std::uint64_t slot, dsp::EngineRoute route);
    void RouteEngineSignal(dsp::ControlId control, std::uint8_t source);
    void RemovePatchCable(std::uint64_t slot);
    void ClearPatchBay();
    // ---- inspector (MainComponentInspector.cpp)
    void SetInspectorSurface(dsp::ControlSurface surface);
    void ConfigureControlSlot(int slot);
    void SetReleaseStage(int index);
    void UpdateSourceToggles();
    void UpdateArchitectureButtons();
    void ShowDesignExpressionPicker();
    void LayoutInspector(juce::Rectangle<int>& area);
    // Shows the inspector in the side panel while the details are open (MainComponentInspectorLayout.cpp).
    void PlaceInspector(juce::Rectangle<int> sidePanel);
    void LayoutShapeToggles(juce::Rectangle<int>& rest, int innerWidth);
    void WireInspector(); // the slots, the canvas painting, the expression window and the patch bay
    // The source slot the filter-type chooser and the FILTER / SEND toggles act on.
    int InspectedSourceSlot() const;

    // ---- Tools menu (MainComponentTools.cpp): shown asynchronously; a result of 0 or an unknown id does nothing
    void ShowToolsMenu();
    void HandleToolsMenu(int id);

    // ---- element layout editing: the status line stays while it lasts
    void SetElementLayoutEditing(bool on);
    bool IsLayoutEditing() const { return layoutEditing; }

    // ---- window layout (MainComponentLayout.cpp) and layout settings (MainComponentLayoutSettings.cpp)
    // Gives the workspace the height it needs at the viewport's width.
    void FitWorkspaceHeight();
    void LoadLayoutSettings();
    void SaveLayoutSettings();
    void SaveWorkspaceMode();
    // The layout editor's migration of layouts saved with the FM rack's earlier arrangement; true
    // when it changed an adjustment. A second run changes nothing (MainComponentFmRack.cpp).
    static bool MigrateFmRackLayout(LayoutMigrationContext& context);

    // ---- visual detail and the performance report
    void SetVisualDetail(int mode);
    void PerformanceDetailsText();

    // ---- sound learning
    void SetLearnMode(bool on);
    void ChooseLearnFile();
    void BeginLearn(const juce::File& wav);
    void ShowLearnResult(std::shared_ptr<const learn::LearnResult> result, const juce::String& fileName);
    void ShowLearnError(juce::String message);
    void CancelLearn();
    void OnLearnFileChosen(const juce::File& chosen);
    static std::shared_ptr<const learn::LearnResult> LearnJob(const std::string& path, std::stop_token stop);

    // ---- keyboard and sequencer strips
    void LayoutKeyboardStrip(juce::Rectangle<int>& area);
    void ShiftKeyboardOctave(int octave);
    void ToggleSoloKeys(std::uint8_t mode);
    void CycleSequenceLength();
    void SetSequencePage(int page);
    void ToggleSequenceStep(std::uint64_t button);
    void UpdateSequencerStrip();
    void EnableChordKeyboard();
    // LATCH, CHORDS, and ARPS / SEQ (which open the rhythm lanes or the sequencer).
    void SetKeyboardLatch(bool on);
    void ToggleChordKeys();
    void ShowPlayingPanel(bool sequencer);

    // ---- arp capture
    void StartArpCapture(std::uint64_t lane);
    void FinishArpConversion(std::uint64_t lane, const dsp::ArpCapture& capture, bool confirmed);

    // ---- randomize, mutate, the A/B morph (MainComponentMorph*.cpp) and the variations
    // (MainComponentVariations.cpp)
    void RandomizeCurrentSound();
    void MutateCurrentSound();
    void ShowVariationResult(bool keep);
    void MorphFromSlider();
    void HandleFieldGesture(dsp::PerceptualForce force, float amount);
    void UpdateMorphTooltip();
    void SyncMorphSlider();
    void StoreMorphEndpoint(const dsp::Patch& sound, bool toB, const juce::String& name);
    void StoreCurrentInA() { StoreCurrentEndpoint(false); }
    void StoreCurrentInB() { StoreCurrentEndpoint(true); }
    // `target` may be null (the "..." button is used); a control of 226 or above is none.
    void ShowMorphMenu(juce::Component* target, dsp::ControlId control);
    void HandleMorphMenuResult(int item, const io::PatchDocument& pair, const io::PatchDocument& blend,
                               dsp::ControlId control);
    void LoadMorphEndpoint(bool toB);
    // `epoch` is the design epoch when the chooser opened: a later load makes the file stale.
    void HandleMorphEndpointFile(const juce::File& file, bool toB, std::uint64_t epoch);
    void AskMorphImportEndpoint(io::PatchDocument document, bool toB);
    void HandleMorphImportChoice(int result, const io::PatchDocument& document, bool toB, std::uint64_t epoch);
    void ShowDesignVariationMenu(std::uint64_t node, juce::Component* target);
    // `nodeState` is null when the node could not be read.
    void HandleVariationMenuResult(int item, std::uint64_t node, const plugin::HostState* nodeState,
                                   const io::PatchDocument& pair);
    void SetVariation(std::uint64_t node, bool toB);
    void RecallVariation(std::uint64_t node);
    // A node renamed (asLabel) or given notes in a design view; the text is capped first.
    void LabelVariation(std::uint64_t node, const std::string& text, bool asLabel);

    // ---- the audio and MIDI settings callouts (MainComponentSettings.cpp)
    void ShowAudioOptions();
    void ShowMidiSettings();
    void ShowSettingsCallout(std::unique_ptr<juce::Component> panel, juce::Rectangle<int> area);
    void CloseSettingsPanels();
    juce::Component* SettingsPanel() const { return settingsContent.get(); }
    juce::CallOutBox* SettingsCallout() const { return settingsCallout.get(); }

    // ---- reading
    std::uint64_t RandomSeed() const { return randomSeed; }
    bool HostTempoSync() const { return hostTempoSync; }
    dsp::ControlId MidiLearnTarget() const { return midiLearnTarget; }
    juce::Slider& MorphSlider() { return morphSlider; }
    juce::String StatusText() const { return statusLine.getText(); }
    KestruneAudio* Audio() const { return audio; }
    bool OwnsAudio() const { return ownedAudio != nullptr; }
    const EditSession& Session() const { return session; }
    const PerformanceKeyboard& Keyboard() const { return keyboard; }
    const juce::String& SoundName() const { return soundName; }
    const juce::File& SoundFile() const { return soundFile; }
    const dsp::Patch& WorkingPatch() const { return patch; }
    const juce::ComboBox& SoundMenu() const { return soundMenu; }
    const juce::TooltipWindow& Tooltips() const { return tooltipWindow; }
    const LearnDropZone& DropZone() const { return learnDropZone; }
    bool IsLearnMode() const { return learnMode; }
    int KeyboardOctave() const { return keyboardOctave; }
    int SequencePage() const { return sequencePage; }
    const VisualDetailGovernor& VisualDetail() const { return visualDetail; }
    bool ArpCapturePending() const { return arpCaptureRequest != 0; }
    juce::Button& UndoButton() { return undoButton; }
    juce::Button& RedoButton() { return redoButton; }
    int StatusHoldTicks() const { return statusHoldTicks; }
    int HeaderHeight() const { return headerHeight; }
    const std::vector<std::string>& PatchTags() const { return patchTags; }
    PatchBrowser& Browser() { return browser; }
    bool IsBrowserShown() const { return browserShown; }

private:
    void ConfigureUi();
    void ConfigureVariationCommands();
    void StoreCurrentEndpoint(bool toB);
    // A = the sound before, B = the result (the working patch, morph at 1), under `name`.
    void TakeVariationResult(const dsp::Patch& before, const dsp::Patch& result, const juce::String& name);
    void ConfigureHeaderLabels();
    void ConfigureReleaseStageButtons();
    // The inspector's chooser, tabs, selector and toggles (MainComponentInspectorWiring.cpp).
    void ConfigureFilterTypeBox();
    void ConfigureInspectorButtons();
    void ShowFilterType();
    void MarkSoundCustom();
    void ShowDesignView(); // the DESIGN button's action
    // The newest snapshot while it is recent enough to show, else null.
    const dsp::VisualSnapshot* LiveSnapshot() const { return snapshotAgeTicks < 6 ? &latestSnapshot : nullptr; }
    void ConfigureKeyboard();
    void ConfigureMorphControls();
    void ConfigureUndoButtons();
    void ConfigureModelling();
    void ConfigureLogo();
    void ConfigureSoundEdits();
    void ConfigureFileCommands();
    void ConfigureBrowser();
    // The browser column: shown or hidden by BROWSE and the panel's own close button.
    void ShowBrowser(bool shown);
    // Adds a child of the window's own that never takes the keyboard focus.
    void AddOwn(juce::Component& child, bool visible = true);

    // One timer step: completes MIDI learn when the audio side reports a new controller.
    void CompleteMidiLearnTick();
    void ShowReport(const StatusReport& report) { ShowStatus(report.text, report.hold); }
    void LoadInitialSound();
    void UpdateUndoButtons();
    // Brings saved files' tags in line with an undo state's "TagFile" entries; throws on failure.
    void ApplyTagFiles(const juce::XmlElement& undoState);
    // Timer step of the plug-in: follows the host's changes and hands it the window's drift.
    void FollowHost();
    // The name, tags, morph position, view and keyboard of a state the session hands over.
    void ApplySessionIdentity(const plugin::HostState& state, bool viewChanged);
    bool DriftsFromHost();
    // The header band: its children's places, texts and tooltips; removes the band from `area`.
    void ConfigureHeader(juce::Rectangle<int>& area);
    int KeyboardStripHeight() const;
    WindowPlacesInput LayoutInput() const;
    void WireLayoutHandles(); // the three layout grips resize the keyboard, browser and inspector
    bool ChordDeckWanted() const;
    void UpdateKeyboardDisplay();
    void TakeLearnOutcome();
    void UpdateLiveSnapshot();
    void PollArpCapture();
    void UpdateVisualDetail(double nowMs);
    void RefreshVisuals(double nowMs);
    bool StatusLineBlocked() const;
    void UpdateStatusLine();
    void LoadVisualDetail();
    void ConfigureLearn();
    void ConfigureStrips();
    // The keyboard's key-press octave, its lowest visible key and the octave label, from keyboardOctave.
    void ShowKeyboardOctave();
    static juce::PopupMenu BuildArpReplaceMenu(std::uint64_t count);
    juce::PopupMenu BuildToolsMenu(int visualMode) const;
    void ConfigureTools();
    void ConfigureChordDeck();
    // Copies the working patch into the chord deck and binds its DICE/LOCK strip to that copy.
    void BindChordDeck();
    void ConfigureLayoutEditing();
    juce::String DefaultStatusText() const;
    bool HoldsKeyboardFocus();
    void ReleaseComputerKeys();
    // Escape: closes the overlays, the expression draft, the details and LEARN mode.
    void CloseOverlays();
    void ConfigureSequencePlay();
    // Plays or releases the computer keys whose state `isDown` reports changed; true when any did.
    bool UpdateComputerKeys(const juce::ModifierKeys& modifiers, const std::function<bool(int)>& isDown);
    int ViewCode() const;

    EditSession session;
    double commitDeadlineMs = 0.0;
    TagFileMap knownTagFiles;
    TagFileMap appliedTagFiles;
    juce::TextButton undoButton{"Undo"}, redoButton{"Redo"};
    std::uint64_t arpCaptureRequest = 0;
    std::uint64_t arpCaptureLane = 0;
    int arpCaptureTicks = 0;
    HostedBridge* bridge;
    bool hostTempoSync = true;
    std::vector<juce::File> userSoundFiles;
    int viewMode = 0;
    juce::File layoutFilePath;
    KestruneLookAndFeel lookAndFeel;
    PerformanceViewport performanceViewport;
    PerformanceWorkspace workspace;
    bool fittingWorkspace = false;
    ChordKeyboardView chordDeck;
    ChordSketchpad chordSketchpad;
    bool sketchpadShown = false;
    PatchBrowser browser{BuildBrowserIndex};
    juce::TextButton chordsButton{"CHORDS"}, browseButton{"BROWSE"};
    bool browserShown = false;
    int lastResetCount = 0;
    bool chordKeysMode = false;
    bool classicView = false;
    juce::TextButton classicButton{"CLASSIC"};
    bool performView = true;
    bool detailsShown = false;
    bool routingShown = false;
    bool keyboardShown = false;
    bool heldComputerKeys[17] = {};
    juce::TextButton keysButton{"KEYS +"}, detailsButton{"DETAILS"}, backButton{"BACK TO SOUND"};
    juce::ComboBox surfaceSelector;
    juce::TooltipWindow tooltipWindow{this, 650};
    juce::TextButton toolsButton{"TOOLS"}, performanceButton{"PERFORMANCE"}, designButton{"DESIGN"},
        addControlButton{"+ ADD CONTROL"};
    ControlCanvas controlCanvas;
    juce::Viewport inspectorViewport;
    juce::MidiKeyboardState ownKeyboardState;
    std::unique_ptr<KestruneAudio> ownedAudio;
    std::unique_ptr<juce::Component> settingsContent;
    std::unique_ptr<juce::CallOutBox> settingsCallout;
    KestruneAudio* audio;
    juce::MidiKeyboardState* keyboardState;
    PerformanceKeyboard keyboard;
    SoundField soundField;
    GraphView graphView;
    RoutingDeck routingDeck;
    LearnDropZone learnDropZone;
    PanelActions inspectorActions;
    juce::TextButton releaseStageButtons[5];
    juce::Label titleLabel, subtitleLabel, soundNameLabel, statusLine, inspectorTitle, octaveLabel;
    juce::ImageComponent logo;
    juce::ComboBox filterTypeBox;
    juce::ComboBox soundMenu;
    juce::TextButton newButton{"NEW"}, randomButton{"RANDOM"}, mutateButton{"MUTATE"}, learnButton{"LEARN"},
        audioButton{"AUDIO"}, saveButton{"SAVE"}, openButton{"OPEN"}, editLayoutButton{"EDIT LAYOUT"};
    KestruneContextButton morphAButton{"A"}, morphBButton{"B"};
    juce::TextButton morphActionsButton{"..."};
    juce::TextButton octaveDownButton{"OCT -"}, octaveUpButton{"OCT +"}, latchButton{"LATCH"}, polyButton{"POLY"},
        arpButton{"ARP"}, seqButton{"SEQ"}, barsButton{"1 BAR"}, pagePrevButton{juce::CharPointer_UTF8("\xe2\x97\x80")},
        pageNextButton{juce::CharPointer_UTF8("\xe2\x96\xb6")};
    juce::TextButton inspectorTabs[7]{juce::TextButton{"SOURCE"}, juce::TextButton{"SHAPE"}, juce::TextButton{"MIX"},
                                      juce::TextButton{"ENV"},    juce::TextButton{"VOICE"}, juce::TextButton{"SPACE"},
                                      juce::TextButton{"MOTION"}};
    KestruneSlider morphSlider;
    juce::Label morphCaption;
    juce::String modulationSources[226];
    dsp::VisualSnapshot latestSnapshot{};
    int snapshotAgeTicks = 100;
    ExpressionWindow expressionWindow;
    ElementLayoutEditor layoutEditor{*this, juce::File()};
    juce::TextButton architectureButtons[5]{juce::TextButton{"SUBTRACTIVE"}, juce::TextButton{"FM"},
                                            juce::TextButton{"ADDITIVE"}, juce::TextButton{""},
                                            juce::TextButton{"HYBRID"}};
    KestruneSlider controlSlots[12];
    juce::TextButton stepButtons[16];
    juce::TextButton sourceButtons[5]{juce::TextButton{"SUB"}, juce::TextButton{"FM"}, juce::TextButton{"ADD"},
                                      juce::TextButton{""}, juce::TextButton{"WAVE"}};
    juce::TextButton effectButtons[5]{juce::TextButton{"DRIVE"}, juce::TextButton{"TONE"}, juce::TextButton{"CHORUS"},
                                      juce::TextButton{"DELAY"}, juce::TextButton{"REVERB"}};
    juce::TextButton filterButton{"FILTER"}, delaySendButton{"DLY SEND"}, reverbSendButton{"VERB SEND"};
    std::vector<io::FactorySound> factorySounds;
    struct Randomizer {} randomizer; // Randomize and Mutate run through it; it holds no state
    dsp::Patch patch{};
    dsp::ControlSurface inspectorSurface = 0;
    std::uint64_t randomSeed = 0x4B45535452554E45ull;
    bool updatingControls = false;
    bool learnMode = false;
    jobs::Request<std::shared_ptr<const learn::LearnResult>> learnRequest;
    juce::String learnFileName;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::vector<std::string> patchTags;
    juce::File soundFile;
    juce::String soundName;
    juce::String learnSummary;
    int keyboardOctave = 4;
    int sequencePage = 0;
    bool layoutEditing = false;
    LayoutHandle keyboardHandle, browserHandle, inspectorHandle;
    int keyHeight = 162, browserWidth = 258, inspectorRowHeight = 136;
    int handleDragStart = 0;
    int inspectorOrder[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    juce::Rectangle<int> inspectorCanvasArea;
    juce::Rectangle<int> groupRects[12];
    juce::String groupCaptions[12];
    int groupCount = 0;
    dsp::ControlId midiLearnTarget = dsp::kNoControl;
    std::uint64_t midiLearnBaseline = 0;
    ExpressionAssignment expressionEdit;
    int statusHoldTicks = 0;
    juce::Rectangle<int> captionPanelArea;
    int headerHeight = 64;
    float learnPhase = 0.0f;
    VisualDetailGovernor visualDetail;
    double lastTickMs = 0.0, lastVisualRefreshMs = 0.0;
    ModellingView modellingView{true};
    ModellingView heritageView{false};
    juce::TextButton modelButton{"MODEL"};
    bool modellingShown = false;
};

} // namespace kestrune::desktop
