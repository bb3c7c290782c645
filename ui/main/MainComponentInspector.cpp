// The inspector: choosing a page, binding its control slots, the release stages and the
// painting of the slot groups.
#include "ui/main/MainComponent.h"

#include "model/ControlAccess.h"
#include "model/EditControl.h"
#include "model/EnvelopeRules.h"
#include "ui/common/ControlSlider.h"
#include "ui/common/UiFont.h"
#include "ui/layout/LayoutProperties.h"
#include "ui/main/ControlSlotRules.h"
#include "ui/main/InspectorRowLayout.h"
#include "ui/main/RelativeMacroMenu.h"

namespace kestrune::desktop {

namespace {

// Turns a reusable slider into the editor of one control. The range is set before the value,
// because a slider fits a new value into the range it has at that moment.
void BindSlot(KestruneSlider& slot, const dsp::ControlDescriptor& control, const dsp::Patch& patch, bool layoutEditing)
{
    const auto id = control.id;
    slot.inUse = true;
    slot.controlId = id;
    slot.setSliderStyle(dsp::IsLevelControl(id) ? juce::Slider::LinearVertical
                                                : juce::Slider::RotaryHorizontalVerticalDrag);
    slot.setVisible(true);
    slot.caption.setVisible(true);
    slot.caption.setText(control.name, juce::dontSendNotification);
    const bool stepped = control.scale == dsp::ControlScale::Stepped;
    const double lo = control.min, hi = control.max;
    // The slider's position maps to a value through the control's own curve, so the lambdas ignore
    // the ends passed to them and convert by id. They capture by value since the slider keeps them
    // after this function returns.
    slot.setNormalisableRange(juce::NormalisableRange<double>(
        lo, hi,
        [id](double, double, double x) { return static_cast<double>(dsp::NormalizedToValue(id, static_cast<float>(x))); },
        [id](double, double, double v) { return static_cast<double>(dsp::ValueToNormalized(id, static_cast<float>(v))); },
        [stepped](double a, double b, double v) {
            // Clamping comes before rounding. On a stepped control from 0 to 8, 2.6 becomes 3 and
            // 9.3 becomes 8; a continuous control is only clamped.
            const double clamped = juce::jlimit(a, b, v);
            return stepped ? std::round(clamped) : clamped;
        }));
    slot.setMouseDragSensitivity(SlotDragSensitivity(control.dragScale));
    ConfigureTempoText(slot, patch, id);
    slot.setValue(dsp::GetControlValue(patch, id), juce::dontSendNotification);
    slot.layoutEditing = layoutEditing;
}

} // namespace

void MainComponent::SetInspectorSurface(dsp::ControlSurface surface)
{
    // Such a surface is shown by the workspace instead. The early return leaves inspectorSurface
    // and the slot bindings as they were, and the modelling view gives way to the perform view.
    if (OpensMixPage(surface)) {
        learnMode = detailsShown = routingShown = false;
        if (modellingShown) {
            modellingShown = false;
            performView = true;
        }
        workspace.ShowMixOrEffects(1);
        resized();
        ReclaimKeyboardFocus();
        return;
    }
    // Compared before inspectorSurface is overwritten: a new page starts at the top, while
    // choosing the same page again keeps its scroll position.
    if (surface != inspectorSurface)
        inspectorViewport.setViewPosition(0, 0);
    inspectorSurface = surface;

    const auto controls = dsp::ControlsOfSurface(surface);
    // While this flag is set, the slots' onValueChange returns at once, so loading values cannot
    // be mistaken for edits to the patch.
    updatingControls = true;
    for (std::size_t i = 0; i < std::size(controlSlots); ++i) {
        auto& slot = controlSlots[i];
        // Slot i belongs to control i, without closing gaps. If control 2 has a macro slot, slot 2
        // is switched off and control 3 still goes to slot 3. Controls beyond the last slot are
        // not bound.
        if (i < controls.size() && MacroSlotOf(controls[i].id) < 0) {
            BindSlot(slot, controls[i], patch, layoutEditing);
            continue;
        }
        slot.inUse = false;
        slot.setVisible(false);
        slot.caption.setVisible(false);
    }
    updatingControls = false;
    inspectorTitle.setText(dsp::ControlSurfaceTitle(surface), juce::dontSendNotification);
    UpdateControlBadges();
    repaint();
    // Layout has to follow the binding loop, because LayoutInspector picks the slots to place by
    // their inUse flags.
    resized();
    ReclaimKeyboardFocus();
}

// Meant to run once per slot, from WireInspector. The callbacks capture the index and read
// controlId when they fire, so they keep working after the slot is bound to another control.
void MainComponent::ConfigureControlSlot(int index)
{
    auto& slot = controlSlots[index];
    controlCanvas.addChildComponent(slot);
    controlCanvas.addChildComponent(slot.caption);
    juce::Component* captions[] = {&slot.caption};
    MarkLayoutControlUnit(slot, captions);
    // Turning a knob must not take the keyboard focus, as the computer keys play notes through the
    // window.
    slot.setWantsKeyboardFocus(false);
    slot.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slot.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 88, 20);
    slot.caption.setFont(MakeUiFont(11.5f, juce::Font::bold));
    slot.caption.setColour(juce::Label::textColourId, juce::Colour(0xffaaaeb7));
    slot.caption.setJustificationType(juce::Justification::centred);

    slot.onValueChange = [this, index] {
        auto& s = controlSlots[index];
        if (updatingControls || !s.inUse)
            return;
        // The patch is edited before it is pushed, so the session receives the new value.
        dsp::EditControlValue(patch, s.controlId, static_cast<float>(s.getValue()));
        MarkSoundCustom();
        PushSoundToSession(true);
        ReclaimKeyboardFocus();
    };
    slot.onRightClick = [this, index](const juce::MouseEvent&) {
        auto& s = controlSlots[index];
        if (s.inUse && !layoutEditing)
            ShowModulationMenuFor(s.controlId, &s);
    };
    slot.onLayoutDrag = [this, index](juce::Point<int> p) {
        const auto area = inspectorCanvasArea;
        if (!layoutEditing || !area.contains(p))
            return;
        // The canvas is treated as 4 columns by 3 rows. In an area of 400 by 300, point (250, 120)
        // falls in column 2 of row 1, which is place 6. The limits catch the pixels left over by
        // the division, and the inner maximum prevents dividing by zero.
        const int column = juce::jlimit(0, 3, (p.x - area.getX()) / std::max(area.getWidth() / 4, 1));
        const int row = juce::jlimit(0, 2, (p.y - area.getY()) / std::max(area.getHeight() / 3, 1));
        const int target = column + 4 * row;
        const auto* place = std::find(std::begin(inspectorOrder), std::end(inspectorOrder), index);
        if (place == std::end(inspectorOrder) || place - std::begin(inspectorOrder) == target)
            return;
        // inspectorOrder maps places to slot indexes. Swapping keeps each index in it exactly once
        // and leaves the other places alone.
        std::swap(inspectorOrder[place - std::begin(inspectorOrder)], inspectorOrder[target]);
        resized();
    };
}

// Brings the inspector in line with the patch without rebinding: the release toggles, the actions'
// control list and the values of the slots in use.
void MainComponent::UpdateSourceToggles()
{
    const auto stages = dsp::DefaultReleaseStages(patch);
    releaseStageButtons[0].setToggleState(stages.env, juce::dontSendNotification);
    // Buttons 1 to 4 stand for sources 0, 1, 2 and 4, so source 3 has no button. SetReleaseStage
    // uses the same mapping and the two must change together.
    static constexpr int kStageSlots[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i)
        releaseStageButtons[i + 1].setToggleState(stages.source[kStageSlots[i]], juce::dontSendNotification);

    std::vector<dsp::ControlId> bound;
    for (const auto& slot : controlSlots)
        if (slot.inUse)
            bound.push_back(slot.controlId);
    inspectorActions.BindControls(&patch, bound);

    updatingControls = true;
    for (auto& slot : controlSlots)
        if (slot.inUse) {
            slot.setValue(dsp::GetControlValue(patch, slot.controlId), juce::dontSendNotification);
            // setValue does nothing when the number is unchanged, so the text is refreshed
            // separately.
            slot.updateText();
        }
    updatingControls = false;
}

void MainComponent::UpdateArchitectureButtons()
{
    for (int i = 0; i < static_cast<int>(std::size(architectureButtons)); ++i)
        architectureButtons[i].setToggleState(i == static_cast<int>(patch.architecture), juce::dontSendNotification);
}

void MainComponent::SetReleaseStage(int index)
{
    // Five stages are accepted: 0 flips the envelope flag, 1 to 4 flip a source flag. The -1 in
    // the table below is never used as an index, since 0 takes the other branch.
    if (index < 0 || index > 4)
        return;
    // The edit is opened before the patch is first touched and committed after the push, so
    // EnsureReleaseStages falls inside it too.
    BeginEdit("Change release stage");
    dsp::EnsureReleaseStages(patch);
    static constexpr int kSourceSlot[] = {-1, 0, 1, 2, 4};
    bool& flag = index == 0 ? patch.release_stages.env : patch.release_stages.source[kSourceSlot[index]];
    flag = !flag;
    PushSoundToSession(true);
    CommitEdit();
}

void MainComponent::WireInspector()
{
    for (int i = 0; i < static_cast<int>(std::size(controlSlots)); ++i)
        ConfigureControlSlot(i);
    controlCanvas.onPaint = [this](juce::Graphics& g) {
        // The clamp keeps the span within 12 rectangles. LayoutInspector sets the count to zero
        // for its plain grid, and then no group is painted.
        PaintInspectorGroups(g, std::span(groupRects).first(static_cast<std::size_t>(juce::jlimit(0, 12, groupCount))),
                             groupCaptions);
    };
    expressionWindow.onApply = [this](const std::string& text) { ApplyExpression(text); };
    // The edit state is dropped first, so the layout that follows already sees the window as
    // closed.
    expressionWindow.onClose = [this] {
        expressionEdit.Reset();
        resized();
        ReclaimKeyboardFocus();
    };
    routingDeck.onAddRoute = [this](dsp::EngineRoute route) { AddPatchCable(route); };
    routingDeck.onUpdateRoute = [this](std::uint64_t slot, dsp::EngineRoute route) { UpdatePatchCable(slot, route); };
    routingDeck.onRemoveRoute = [this](std::uint64_t slot) { RemovePatchCable(slot); };
    routingDeck.onClearRoutes = [this] { ClearPatchBay(); };
    WireControlMenus();
}

} // namespace kestrune::desktop
