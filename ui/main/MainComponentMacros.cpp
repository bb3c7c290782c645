// Relative macros from the main window: creating one from a layout selection, the macro editor
// and the macro control's own menu.
#include "ui/main/MainComponent.h"

#include "model/RelativeMacros.h"
#include "ui/common/UiServices.h"
#include "ui/main/RelativeMacroMenu.h"
#include "ui/modulation/RelativeMacroEditor.h"

namespace kestrune::desktop {

// Creates relative macros, edits them and runs their menu; each lives in a slot of patch.macro.
// The editor and the menu answer through callbacks after the opening method has returned, so these
// hold a SafePointer and check it before touching the window. Changes reach the session through
// PushSoundToSession(), and both creating and editing call BeginEdit() before they write.
void MainComponent::CreateMacroFromSelection()
{
    const auto ids = layoutEditor.SelectedControls();
    if (ids.size() < 2 || ids.size() > static_cast<std::size_t>(dsp::kMacroTargetCount)) {
        ShowStatus("SELECT 2-32 CONTROLS TO MAP", 90);
        return;
    }
    std::vector<juce::Component*> components;
    for (const auto& c : layoutEditor.SelectedComponents())
        components.push_back(c.getComponent());
    auto selection = workspace.CollectMacroSelection(ids, components);
    if (!selection.CanCreateMacro())
        return;
    // The macro is first built in a copy, which yields a slot number and a draft for the editor.
    // The live patch stays unchanged until storeMacro runs.
    auto copy = patch;
    const int k = dsp::CreateRelativeMacro(copy, ids, "MY MACRO");
    if (k < 0) {
        ShowStatus("ALL 8 MACROS ARE USED / EDIT AN EXISTING MACRO", 90);
        return;
    }
    juce::Component::SafePointer<MainComponent> window(this);
    ShowRelativeMacroEditor(patch, copy.macro[k], true, this, [window, k, selection](dsp::RelativeMacro macro) mutable {
        if (window == nullptr)
            return;
        auto* self = window.getComponent();
        // These callbacks hold a plain pointer to the window, which was checked just above. They
        // are meant for the PinMacroToBoards() call below and must not be kept beyond it.
        MacroPinCallbacks callbacks;
        callbacks.beginEdit = [self] { self->BeginEdit("Map macro"); };
        callbacks.storeMacro = [self, k](const dsp::RelativeMacro& m) {
            self->patch.macro[k] = m;
            self->PushSoundToSession(true);
        };
        callbacks.focusControl = [self](juce::Component* tile) {
            if (tile != nullptr)
                self->layoutEditor.SelectElement(tile, false, false, false);
        };
        // Closes the edit that beginEdit opened, after the layout has been brought up to date.
        callbacks.endEdit = [self] {
            self->layoutEditor.Apply();
            self->resized();
            self->CommitEdit();
        };
        if (selection.PinMacroToBoards(self->patch, static_cast<std::uint64_t>(k), macro, callbacks) == 0)
            self->ShowStatus("MACRO CREATED / NEUTRAL PRESERVES ALL BASE VALUES", 120);
    });
}

void MainComponent::EditRelativeMacro(dsp::ControlId id)
{
    const int k = MacroSlotOf(id);
    if (k < 0 || !patch.macro[k].present)
        return;
    juce::Component::SafePointer<MainComponent> window(this);
    ShowRelativeMacroEditor(patch, patch.macro[k], false, this, [window, k](dsp::RelativeMacro macro) {
        // The macro may have been removed while the editor was open, so its presence is checked a
        // second time; otherwise the answer would bring it back.
        if (window == nullptr || !window->patch.macro[k].present)
            return;
        // The editor never moves the macro itself.
        macro.amount = window->patch.macro[k].amount;
        window->BeginEdit("Edit macro");
        window->patch.macro[k] = macro;
        window->PushSoundToSession(true);
    });
}

void MainComponent::ShowRelativeMacroMenu(dsp::ControlId id, juce::Component* target)
{
    if (MacroSlotOf(id) < 0)
        return;
    juce::Component::SafePointer<MainComponent> window(this);
    CurrentUiServices().ShowMenuAsync(BuildRelativeMacroMenu(patch, id),
                                      juce::PopupMenu::Options().withTargetComponent(target),
                                      [window, id](int result) {
                                          // A popup menu reports 0 when it is dismissed without a
                                          // choice.
                                          if (window != nullptr && result != 0)
                                              window->HandleRelativeMacroMenu(id, result);
                                      });
}

void MainComponent::HandleRelativeMacroMenu(dsp::ControlId id, int result)
{
    // The choice is applied to `patch` inside this call, and the outcome says what is left for the
    // window to do. Pin, Edit and TargetsFull return without a push here; with Edit, the push
    // comes from the editor's callback.
    switch (ApplyRelativeMacroChoice(patch, id, result)) {
    case MacroMenuOutcome::Pin: workspace.PinControl(id); return;
    case MacroMenuOutcome::Edit: EditRelativeMacro(id); return;
    case MacroMenuOutcome::TargetsFull: ShowReport(kMacroTargetsFull); return;
    case MacroMenuOutcome::Changed:
    case MacroMenuOutcome::Nothing:
        PushSoundToSession(true);
        ReclaimKeyboardFocus();
        return;
    }
}

} // namespace kestrune::desktop
