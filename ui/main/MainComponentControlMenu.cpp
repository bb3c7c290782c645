// The control context menu, modulation assignment, expression drafts, MIDI learn and the
// control badges of the inspector slots.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "model/ControlTable.h"
#include "model/ModulationRouteUse.h"
#include "model/RelativeMacros.h"
#include "model/RhythmLanes.h"
#include "ui/common/ControlCaptions.h"
#include "ui/common/UiServices.h"
#include "ui/main/ControlModulationMenu.h"
#include "ui/main/ControlSlotRules.h"
#include "ui/main/ExpressionPickerMenu.h"
#include "ui/main/MidiLearn.h"
#include "ui/main/ModulationAssignments.h"
#include "ui/main/PatchBayCommands.h"
#include "ui/main/RelativeMacroMenu.h"

namespace kestrune::desktop {

// Opens the context menu for one control. An unknown control gets no menu, and a macro control
// gets the macro menu instead. The answer arrives later through HandleModulationMenu, so the patch
// may have changed between the two.
void MainComponent::ShowModulationMenuFor(dsp::ControlId id, juce::Component* target)
{
    if (dsp::FindControlDescriptor(id) == nullptr)
        return;
    if (MacroSlotOf(id) >= 0) {
        ShowRelativeMacroMenu(id, target);
        return;
    }
    // The patch's own tempo counts unless a bridge exists, sync is on and the host reports a tempo
    // above zero. With 120 in the patch and 98 from the host the menu is built for 98; if the host
    // reports 0, it stays at 120.
    float tempo = patch.performance.bpm;
    if (bridge != nullptr && hostTempoSync && audio->GetHostTempo() > 0.0)
        tempo = static_cast<float>(audio->GetHostTempo());
    auto built = BuildModulationMenu(patch, id, tempo);
    juce::Component::SafePointer<MainComponent> window(this);
    // The stage and the slot list are copied into the callback because built is gone by the time
    // the user answers. The result refers to rows of exactly this menu, so the lists must come
    // from the same build.
    CurrentUiServices().ShowMenuAsync(
        built.menu, juce::PopupMenu::Options().withTargetComponent(target),
        [window, id, stage = built.releaseStage, slots = built.assignmentSlots](int result) {
            // Zero means the menu was dismissed.
            if (window != nullptr && result != 0)
                window->HandleModulationMenu(id, stage, slots, result);
        });
}

// Carries out one menu choice. The decoded index has a different meaning for each action: a macro,
// a tempo division, a source, a lane, or a position in assignmentSlots. Cases that change the
// patch directly push it to the session themselves, while the others hand over to a method that
// does its own work.
void MainComponent::HandleModulationMenu(dsp::ControlId id, int releaseStage, const std::vector<int>& assignmentSlots,
                                         int result)
{
    using A = ModulationMenuAction;
    const auto choice = DecodeModulationMenuResult(result);
    switch (choice.action) {
    case A::None: return;
    case A::Connections: ShowConnectionsFor(id); return;
    case A::ReleaseStage:
        if (releaseStage >= 0)
            SetReleaseStage(releaseStage);
        return;
    case A::NewMacro:
    case A::AddToMacro: {
        // For an existing macro the index is the chosen one; for a new macro it is replaced by the
        // slot just created, which is negative when none was free.
        int k = choice.index;
        bool added = false;
        if (choice.action == A::NewMacro) {
            const dsp::ControlId ids[] = {id};
            k = dsp::CreateRelativeMacro(patch, ids, ControlDisplayName(patch, id).toStdString());
            added = k >= 0;
        } else {
            added = dsp::AddMacroTarget(patch.macro[k], id);
        }
        // A full macro, or no room for a new one, is reported and nothing is pushed.
        if (!added) {
            ShowReport(kMacroCapacityReached);
            return;
        }
        PushSoundToSession(true);
        // Macro controls are numbered in a row, so macro k is control kFirstMacroControl + k.
        // Pinning it brings the macro just changed into view.
        workspace.PinControl(static_cast<dsp::ControlId>(kFirstMacroControl + k));
        resized();
        return;
    }
    case A::TempoDivision:
        patch.tempo.control[id] = static_cast<std::uint8_t>(choice.index);
        PushSoundToSession(true);
        ReclaimKeyboardFocus();
        return;
    case A::AssignSource: AssignRoute(id, static_cast<std::uint8_t>(choice.index)); return;
    case A::EditExpression:
        OpenExpressionDraft(id, -1, {});
        resized();
        return;
    case A::MidiLearn: ArmMidiLearn(id); return;
    case A::ClearModulation: ClearModulation(id); return;
    case A::Pin: workspace.PinControl(id); return;
    case A::ToggleLock:
        patch.lock.control[id] = !patch.lock.control[id];
        PushSoundToSession(true);
        return;
    case A::AddRhythm:
    case A::RouteArp: {
        // A negative lane can come from AddRhythmLane when no module is left. The check below has
        // to precede the use of lane as an index.
        const int lane = choice.action == A::AddRhythm ? dsp::AddRhythmLane(patch.rhythm, false) : choice.index;
        if (lane < 0) {
            ShowStatus("32 RHYTHM MODULES / REMOVE ONE TO ADD ANOTHER", 90);
            return;
        }
        // The first disabled route of the lane is filled, and the break keeps the control from
        // being written into further ones.
        for (auto& route : patch.rhythm[lane].route)
            if (!route.enabled) {
                // A level is scaled by the lane at full depth, 1.0, while other controls have the
                // lane added to their value at depth 0.5.
                const bool level = dsp::IsLevelControl(id);
                route = {true, id, level ? dsp::RhythmRouteMode::Multiply : dsp::RhythmRouteMode::Add,
                         level ? 1.0f : 0.5f};
                break;
            }
        PushSoundToSession(true);
        detailsShown = false;
        routingShown = false;
        workspace.ShowRhythm(lane);
        resized();
        return;
    }
    case A::EngineSignal: RouteEngineSignal(id, static_cast<std::uint8_t>(choice.index)); return;
    case A::Assignment: {
        // The index points into the list saved with the menu, not into the route table; with slots
        // {3, 7}, index 1 means route 7 and index 2 is refused.
        if (choice.index >= static_cast<int>(assignmentSlots.size()))
            return;
        const int slot = assignmentSlots[static_cast<std::size_t>(choice.index)];
        if (choice.detail == kEditExpression) {
            // The route may have been changed while the menu was open, so it must still be an
            // expression on this same control before its draft is opened.
            if (patch.mod.route[slot].source != dsp::ModSourceKind::Expression || patch.mod.route[slot].destination != id)
                return;
            detailsShown = true;
            routingShown = false;
            OpenExpressionDraft(id, slot, {});
            return;
        }
        // A choice that could not be applied leaves without a push or a badge update.
        if (!ApplyAssignmentChoice(patch, id, slot, choice.detail))
            return;
        PushSoundToSession(true);
        UpdateControlBadges();
        ReclaimKeyboardFocus();
        return;
    }
    case A::Smoothing:
        // Same indirection as for an assignment: the index selects a saved slot, and the detail is
        // the new smoothing division.
        if (choice.index < static_cast<int>(assignmentSlots.size())) {
            patch.mod.route[assignmentSlots[static_cast<std::size_t>(choice.index)]].slew_division =
                static_cast<std::uint8_t>(choice.detail);
            PushSoundToSession(true);
        }
        return;
    }
}

void MainComponent::ShowConnectionsFor(dsp::ControlId id)
{
    const auto* descriptor = dsp::FindControlDescriptor(id);
    if (descriptor == nullptr || !descriptor->modulatable)
        return; // the menu item is disabled for these
    ShowDesignView();
    workspace.Navigation().CloseSection();
    workspace.resized();
    workspace.Launchpad().ShowMatrix(true);
    // Focusing the control comes last, once the design view is up and the matrix has been shown.
    workspace.Launchpad().Matrix().FocusControl(id);
}

// Connects a source to a control and reacts to the three outcomes. With no free route nothing is
// pushed; a route that was merely switched back on is pushed but the sound keeps its name; a new
// route also renames the sound to "MODDED / " and its architecture.
void MainComponent::AssignRoute(dsp::ControlId id, std::uint8_t sourceKind)
{
    switch (AssignModulationRoute(patch, id, sourceKind)) {
    case AssignOutcome::NoFreeRoute:
        // The expression window is hidden unless a draft is open, so the line says it too.
        expressionWindow.ShowApplyProblem(kNoFreeRouteMessage);
        ShowStatus("ALL 24 ROUTES ARE IN USE / REMOVE AN ASSIGNMENT FIRST", 150);
        return;
    case AssignOutcome::Reenabled:
        PushSoundToSession(true);
        ReclaimKeyboardFocus();
        return;
    case AssignOutcome::Mapped: break;
    }
    soundName = "MODDED / " + ArchitectureWord(static_cast<std::uint8_t>(patch.architecture));
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    ShowStatus(ModulationSourceLabel(sourceKind) + " > MAPPED", 55);
    PushSoundToSession(true);
    ReclaimKeyboardFocus();
}

void MainComponent::ClearModulation(dsp::ControlId id)
{
    ClearModulationRoutes(patch, id);
    // A draft open for this control would refer to a route that has just been cleared, so it is
    // dropped.
    if (expressionEdit.target == id)
        expressionEdit.Reset();
    ShowStatus("MODULATION CLEARED", 55);
    PushSoundToSession(true);
    resized();
    ReclaimKeyboardFocus();
}

// Opens the expression window on a draft, without touching the patch. Callers pass a route number
// to edit that route, -1 from the menus and the picker, or -2 from EditRouteExpression. If Begin
// leaves no target, nothing opens.
void MainComponent::OpenExpressionDraft(dsp::ControlId id, int routeSlot, const juce::String& draftText)
{
    expressionEdit.Begin(patch, id, routeSlot);
    if (expressionEdit.target == dsp::kNoControl)
        return;
    // A null route tells the window that no existing expression was found for the draft.
    expressionWindow.Open(patch, expressionEdit.target, expressionEdit.found ? &expressionEdit.route : nullptr,
                          expressionEdit.slot);
    // Has to follow Open, so that a supplied text replaces what the window shows for the route.
    if (draftText.isNotEmpty())
        expressionWindow.SetDraftText(draftText);
    expressionWindow.SetVisualSnapshot(LiveSnapshot());
    resized();
    expressionWindow.FocusDraft();
    ShowStatus("EXPRESSION / DRAFT PREVIEW / APPLY TO HEAR CHANGES");
}

// Tries the text on the open draft and writes the route only when that succeeds. On an error the
// draft stays open and the patch is unchanged, so the user can correct the text and apply again.
void MainComponent::ApplyExpression(const std::string& text)
{
    const auto result = expressionEdit.Apply(patch, text);
    switch (result.status) {
    case ExpressionApplyResult::kApplied:
        // The step is opened before the route is written and committed after the push, so the
        // change is one undo step.
        BeginEdit("Apply expression");
        patch.mod.route[result.slot] = result.route;
        expressionEdit.Reset();
        ShowStatus((result.route.enabled ? "EXPRESSION LIVE / " : "EXPRESSION BYPASSED / ") + juce::String(text), 90);
        PushSoundToSession(true);
        CommitEdit();
        resized();
        ReclaimKeyboardFocus();
        return;
    case ExpressionApplyResult::kNoTarget: return;
    case ExpressionApplyResult::kCompileError:
        ShowStatus("EXPRESSION ERROR / " + juce::String(result.message), 120);
        return;
    default: expressionWindow.ShowApplyProblem(result.message); return;
    }
}

void MainComponent::ArmMidiLearn(dsp::ControlId id)
{
    MidiLearnState state{midiLearnTarget, midiLearnBaseline};
    // The desktop:: prefix is needed: inside this member the plain name would find the member
    // itself, not the free function.
    ShowReport(desktop::ArmMidiLearn(state, id, audio->GetLearnedController().counter));
    midiLearnTarget = state.target;
    midiLearnBaseline = state.baseline;
}

void MainComponent::CompleteMidiLearnTick()
{
    MidiLearnState state{midiLearnTarget, midiLearnBaseline};
    // Read once, so the counter and the controller number used below belong to the same reading.
    const auto learned = audio->GetLearnedController();
    const bool learn = PollMidiLearn(state, learned.counter, learned.controller) == MidiLearnPoll::Learn;
    // Stored even when nothing was learned, so the next tick goes on from the updated baseline.
    midiLearnBaseline = state.baseline;
    if (!learn)
        return;
    BeginEdit("MIDI learn");
    const auto result = CompleteMidiLearn(state, patch, learned.controller);
    midiLearnTarget = state.target;
    ShowReport(result.status);
    // A failed mapping changes no sound, so the "MIDI learn" label is taken back; otherwise it
    // could end up on the next unrelated edit.
    if (result.mapped)
        PushSoundToSession(true);
    else
        session.ClearPendingLabel();
}

void MainComponent::UpdateControlBadges()
{
    expressionWindow.SyncTargetValue(patch);
    for (auto& slot : controlSlots) {
        if (!slot.inUse)
            continue;
        const auto* descriptor = dsp::FindControlDescriptor(slot.controlId);
        // Starting from the descriptor's name, not the displayed caption, keeps the badge of an
        // earlier call from being carried along.
        const juce::String name = descriptor != nullptr ? juce::String(descriptor->name) : slot.caption.getText();
        slot.caption.setText(name + ControlBadge(patch, slot.controlId), juce::dontSendNotification);
    }
}

// An expression route opens for editing as it is. For another kind of route a new expression is
// drafted on the same control, which needs a free, unlocked route.
void MainComponent::EditRouteExpression(std::uint64_t slot)
{
    if (slot >= dsp::kModulationRouteCount)
        return;
    const auto& route = patch.mod.route[slot];
    if (route.source == dsp::ModSourceKind::Expression) {
        OpenExpressionDraft(route.destination, static_cast<int>(slot), {});
        return;
    }
    // This loop only proves that a free route exists; the one it finds is not passed on.
    // Expressions count routes from 1, so slot 4 gives "x * sent(5)".
    for (const auto& candidate : patch.mod.route)
        if (!candidate.random_locked && !dsp::IsModulationRouteInUse(candidate)) {
            // A new expression route on the same control that reads what this route sends.
            OpenExpressionDraft(route.destination, -2, "x * sent(" + juce::String(slot + 1) + ")");
            return;
        }
    ShowStatus("ALL 24 ROUTES ARE IN USE / REMOVE AN ASSIGNMENT FIRST", 120);
}

void MainComponent::WireControlMenus()
{
    workspace.onModulationMenu = [this](dsp::ControlId id, juce::Component* target) { ShowModulationMenuFor(id, target); };
    workspace.onChooseExpressionControl = [this] { ShowDesignExpressionPicker(); };
    // Focus is taken back only in the design view; in the perform, classic and modelling views it
    // stays where it is.
    workspace.onMatrixOpened = [this] {
        if (!performView && !classicView && !modellingShown)
            ReclaimKeyboardFocus();
    };
    for (auto* view : {&modellingView, &heritageView})
        view->onControlMenu = [this](dsp::ControlId id, juce::Component* target) { ShowModulationMenuFor(id, target); };
    // Both matrices send their edits through the workspace's handler. It is looked up at the time
    // of the edit, so it may be set after this wiring.
    for (auto* matrix : {&layoutEditor.Matrix(), &workspace.Launchpad().Matrix()}) {
        matrix->onPatchChanged = [this](const dsp::Patch& edited) {
            if (workspace.onPatchChanged)
                workspace.onPatchChanged(edited);
        };
        matrix->onPatchEdited = [this](const dsp::Patch& edited, const juce::String& label) {
            BeginEdit(label);
            if (workspace.onPatchChanged)
                workspace.onPatchChanged(edited);
            CommitEdit();
        };
        matrix->onEditExpression = [this](std::uint64_t slot) { EditRouteExpression(slot); };
    }
    inspectorActions.onChange = [this](const dsp::Patch& edited) {
        BeginEdit("Panel variation / lock");
        patch = edited;
        PushSoundToSession(true);
        CommitEdit();
    };
}

void MainComponent::ShowDesignExpressionPicker()
{
    juce::Component::SafePointer<MainComponent> window(this);
    CurrentUiServices().ShowMenuAsync(BuildExpressionPickerMenu(patch),
                                      juce::PopupMenu::Options().withTargetComponent(&workspace), [window](int result) {
                                          // Menu results are control numbers plus one, as 0 means
                                          // dismissed: result 1 opens control 0, and kControlCount
                                          // opens the last.
                                          if (window != nullptr && result >= 1 && result <= dsp::kControlCount)
                                              window->OpenExpressionDraft(static_cast<dsp::ControlId>(result - 1), -1, {});
                                      });
}

} // namespace kestrune::desktop
