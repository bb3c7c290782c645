/*
 * Gathers the playing surface's panels in one component that owns them by value. The owner sets
 * callbacks to hear from the surface, and reaches the panels through accessors that return
 * references. Setters store patch, tempo and view state in the workspace itself, while some layout
 * and visibility state is exposed as public fields.
 */
#pragma once
#include "host/HostStatus.h"
#include "model/ControlId.h"
#include "model/Patch.h"
#include "ui/boards/MacroSelection.h"
#include "ui/boards/PerformanceBoard.h"
#include "ui/boards/PerformanceBoxes.h"
#include "ui/design/DesignLaunchpad.h"
#include "ui/design/WovenCanvas.h"
#include "ui/perform/WorkspaceNavigation.h"
#include "ui/sequence/RhythmEditor.h"
#include "ui/sequence/SequenceCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrune::desktop {

// The playing surface inside the main window's performance viewport: sources, boards, mixer,
// rhythm and sequence panels, the design launchpad and the woven canvas.
class PerformanceWorkspace : public juce::Component {
public:
    PerformanceWorkspace();

    // ---- owner callbacks
    std::function<void()> onContentResized;
    std::function<void()> onRandomize;
    std::function<void()> onMutate;
    std::function<void()> onMatrixOpened;
    std::function<void()> onChooseExpressionControl;
    std::function<void(std::uint64_t node)> onRecallVariation;
    std::function<void(std::uint64_t node, juce::Component*)> onVariationMenu;
    std::function<void(dsp::ControlId, juce::Component*)> onMorphMenu;
    std::function<void(std::uint64_t node, const std::string& text, bool asLabel)> onLabelVariation;
    std::function<void()> onBeforeLayoutSave;
    std::function<void(const std::vector<juce::Component*>&)> onResetLayoutElements;
    // The one callback here that returns a value. An empty std::function throws when called, so a
    // caller needs its own answer for the case where none is set.
    std::function<bool(const juce::Component&)> isHiddenByLayout;
    std::function<void()> onAddAllControls;
    std::function<void(bool)> onLayoutEditingChanged;
    std::function<void(juce::Component*)> onSelectLayoutComponent;
    std::function<void(bool)> onSequencePlay;
    std::function<void(bool)> onSequenceEnable;
    std::function<void()> onEditorOverlayShown;
    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(const dsp::Patch&, const juce::String& label)> onPatchEdited;
    std::function<void(std::uint64_t lane)> onCaptureArp;
    std::function<void(dsp::ControlId, float value)> onControlChanged;
    std::function<void(bool begin)> onGesture;
    std::function<void(dsp::ControlId, juce::Component*)> onModulationMenu;
    std::function<void(std::uint64_t slot)> onShowSourceDetails;
    std::function<void()> onToggleDetails;
    std::function<void()> onLearnReference;

    // ---- fields the main window writes or reads
    int statusLineBottom = 0;
    int visibleHeight = 0;
    bool sequencerPanelShown = false;
    // SetDesignView writes this same field, so a direct write and the setter have equal effect.
    bool designView = false;
    // Does not own the component and turns null when that component is deleted, so test it before
    // each use.
    juce::Component::SafePointer<juce::Component> layoutParent;

    // ---- parts the main window reaches
    WorkspaceNavigation& Navigation() { return navigation; }
    // This and the accessors below refer to members, so the references are valid only as long as
    // the workspace lives.
    PerformanceBoard& Board() { return board; }
    SequenceCanvas& Sequence() { return sequenceCanvas; }
    RhythmEditor& Rhythm() { return rhythmEditor; }
    PerformanceBoxes& Boxes() { return boxes; }
    DesignLaunchpad& Launchpad() { return launchpad; }
    WovenCanvas& Woven() { return wovenCanvas; }

    // ---- operations
    bool ApplyNewDefaultPanelSizes() { return false; }
    void SetDesignView(bool shown) { designView = shown; }
    void ShowMixOrEffects(int tab);
    void UpdateSourceOverlay() {}
    int WorkspaceMinimumHeight(int width, int height) const;
    void UpdateOutputMeter(const MeterValues& meters);
    void PushScope(std::span<const float> left, std::span<const float> right);
    double TakeAveragePaintTime() { return 0.0; }
    // Stored as given, with no range check; the value is 0 until the first call.
    void SetTempoDisplay(double bpm) { tempoDisplay = bpm; }
    MacroSelection CollectMacroSelection(const std::vector<dsp::ControlId>& ids, const std::vector<juce::Component*>& selected);
    void PinControl(dsp::ControlId id);
    void ShowSequencer() {}
    void ShowRhythm(int lane);
    // Updates the workspace's own copy only. Panels that keep a patch of their own, such as the
    // rhythm editor, take it through their own SetPatch.
    void SetPatch(const dsp::Patch& patch) { sound = patch; }
    void ShowClassic(bool shown) { classicShown = shown; }
    // The result is null, so a caller must test it before dereferencing or adding it to a parent
    // element.
    std::unique_ptr<juce::XmlElement> WriteWorkspaceXml() const { return nullptr; }
    void ReadWorkspaceXml(const juce::XmlElement& workspace);
    void SetLayoutEditing(bool editing) { layoutEditing = editing; }
    void ResetWorkspacePanels() {}
    void ShowSection(int section);
    void ShowControlPicker() {}
    // Returns 0 and leaves the board unchanged.
    int AddAllControls() { return 0; }
    // Takes a reference, so a host cannot be cleared with null here; the stored pointer clears
    // itself when the host is deleted.
    void SetEditorHost(juce::Component& host) { editorHost = &host; }

private:
    // Members are built in this order and destroyed in reverse, before the juce::Component base. A
    // panel that comes to depend on another must be declared after it.
    RhythmEditor rhythmEditor;
    WovenCanvas wovenCanvas;
    DesignLaunchpad launchpad;
    // Built with explicit arguments, including an empty juce::File, unlike the panels around it,
    // which are default-constructed.
    PerformanceBoard board{juce::File(), false, false, -1};
    SequenceCanvas sequenceCanvas;
    PerformanceBoxes boxes;
    dsp::Patch sound;
    WorkspaceNavigation navigation;
    // Null until SetEditorHost is called, and again once the host is deleted.
    juce::Component::SafePointer<juce::Component> editorHost;
    bool layoutEditing = false;
    bool classicShown = false;
    double tempoDisplay = 0.0;
};

} // namespace kestrune::desktop
