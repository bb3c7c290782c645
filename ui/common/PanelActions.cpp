/*
 * Drives two buttons from a patch that it only reads. Binding picks one of three modes, held in
 * two flags of which both off means a section. ReadState turns the mode and the patch into lock
 * and roll state, and Refresh shows that state on the buttons. A click builds a changed patch and
 * passes it to `onChange` without calling Refresh, so the buttons follow only when the owner binds
 * or refreshes again.
 */
#include "ui/common/PanelActions.h"

#include "model/ControlDice.h"
#include "model/LockPanels.h"
#include "model/Locks.h"
#include "model/PanelDice.h"
#include "model/PatchLocks.h"

#include <algorithm>
#include <utility>

namespace kestrune::desktop {
namespace {

// Every ranged control of the list is held by a lock other than its own flag (also true for a
// list without ranged controls).
bool ControlsHeldByParent(const dsp::Patch& patch, const std::vector<dsp::ControlId>& controls)
{
    // The test needs each control's own flag cleared, so it runs on a copy. If IsControlLocked
    // still answers true, another lock holds the control.
    dsp::Patch probe = patch;
    for (const auto id : controls) {
        if (!dsp::IsRangedControl(id))
            continue;
        const bool own = probe.lock.control[id];
        probe.lock.control[id] = false;
        const bool held = dsp::IsControlLocked(probe, id);
        // Restored so that the next control is tested against the patch's real flags.
        probe.lock.control[id] = own;
        if (!held)
            return false;
    }
    return true;
}

} // namespace

PanelActions::PanelActions()
{
    for (auto* button : {&dice, &lock}) {
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
        button->getProperties().set("layoutNavigation", true);
        addAndMakeVisible(*button);
    }
    dice.getProperties().set("dice", true); // the look-and-feel draws a die face
    dice.onClick = [this] { RollPanel(); };
    lock.onClick = [this] { ToggleLock(); };
}

void PanelActions::SetPanelId(const juce::String& id)
{
    setComponentID(id + "-actions");
    dice.setComponentID(id + "-dice");
    lock.setComponentID(id + "-lock");
}

void PanelActions::BindSection(const dsp::Patch* boundPatch, std::uint8_t boundSection)
{
    patch = boundPatch;
    section = boundSection;
    controlsMode = false;
    rhythmModuleMode = false;
    // Set in both directions, so a strip rebound from the modulation panel to another section
    // gives the focus up again. The other two bind methods leave this setting as it is.
    const bool focusable = boundSection == dsp::kPanelModulation;
    for (auto* button : {&dice, &lock}) {
        button->setWantsKeyboardFocus(focusable);
        button->setMouseClickGrabsKeyboardFocus(focusable);
    }
    Refresh();
}

void PanelActions::BindControls(const dsp::Patch* boundPatch, std::vector<dsp::ControlId> boundControls)
{
    patch = boundPatch;
    controls = std::move(boundControls);
    controlsMode = true;
    rhythmModuleMode = false;
    Refresh();
}

void PanelActions::BindRhythmModule(const dsp::Patch* boundPatch, int module)
{
    // The index is stored unchecked; ModuleInRange is asked before the rhythm array is indexed
    // with it.
    patch = boundPatch;
    rhythmModule = module;
    controlsMode = false;
    rhythmModuleMode = true;
    Refresh();
}

// Dereferences the patch without a test, so a caller must rule out null first, as Refresh does.
PanelActions::State PanelActions::ReadState() const
{
    State state;
    if (rhythmModuleMode) {
        state.protectedByParent = patch->lock.motion;
        state.locked = patch->lock.motion || (ModuleInRange() && patch->rhythm[rhythmModule].random_locked);
        state.canRoll = !state.locked;
    } else if (controlsMode) {
        state.locked = dsp::IsGroupLocked(*patch, controls);
        state.protectedByParent = ControlsHeldByParent(*patch, controls);
        // An empty list can never roll, because any_of over nothing is false.
        state.canRoll = !state.locked && dsp::HasRangedControl(controls) &&
                        std::any_of(controls.begin(), controls.end(),
                                    [this](dsp::ControlId id) { return dsp::CanRandomizeControl(*patch, id); });
    } else {
        state.protectedByParent = dsp::IsPanelLocked(*patch, section);
        // The bound protects the array access; a section at or above kLockPanelCount has no flag
        // of its own and counts as locked only through IsPanelLocked.
        state.locked = (section < dsp::kLockPanelCount && patch->lock.panel[section]) || state.protectedByParent;
        state.canRoll = !state.locked && dsp::CanRandomizePanel(*patch, section);
    }
    return state;
}

void PanelActions::Refresh()
{
    // Until the first bind there is nothing to read, and the buttons keep the state they have.
    if (patch == nullptr)
        return;
    const auto state = ReadState();
    // Without a notification, a refresh cannot be mistaken for a click on LOCK.
    lock.setToggleState(state.locked, juce::dontSendNotification);
    lock.setButtonText(state.locked ? "LOCKED" : "LOCK");
    bool lockEnabled = !state.protectedByParent;
    // A lane that is out of range or not present has nothing to lock, so LOCK is disabled even
    // without a parent lock.
    if (rhythmModuleMode && (!ModuleInRange() || !patch->rhythm[rhythmModule].present))
        lockEnabled = false;
    lock.setEnabled(lockEnabled);
    dice.setEnabled(state.canRoll);

    if (state.locked)
        dice.setTooltip("Unlock this panel to randomize it.");
    else if (!controlsMode && !rhythmModuleMode && section == dsp::kPanelModulation)
        dice.setTooltip("Reroll unlocked connections and add one or two new ones when space permits. "
                        "Expressions, referenced sends and MIDI assignments are preserved.");
    else
        dice.setTooltip("Randomize only this panel. Locked controls and tempo remain unchanged.");
    lock.setTooltip(state.protectedByParent ? "Protected by its parent panel. Unlock the parent first."
                                            : "Protect this entire panel from Randomize and Mutate, even when closed.");
}

void PanelActions::resized()
{
    auto area = getLocalBounds();
    // At width 100 DICE takes 28, the gap 4 and LOCK the remaining 68; at width 30 the gap gets 2
    // and LOCK nothing.
    dice.setBounds(area.removeFromLeft(std::min(28, area.getWidth())));
    area.removeFromLeft(std::min(4, area.getWidth()));
    lock.setBounds(area);
}

void PanelActions::RollPanel()
{
    if (patch == nullptr || !isEnabled())
        return;
    const auto seed = static_cast<std::uint64_t>(juce::Random::getSystemRandom().nextInt64());
    dsp::Patch result;
    if (rhythmModuleMode)
        result = dsp::RandomizeRhythmLane(*patch, rhythmModule, seed);
    else if (controlsMode)
        result = dsp::RandomizeControlGroup(*patch, controls, seed);
    else
        result = dsp::RandomizePanel(*patch, section, seed);
    // The patch handed over is a local that ends with this method, so the owner must copy what it
    // wants to keep.
    if (onChange)
        onChange(result);
}

void PanelActions::ToggleLock()
{
    if (patch == nullptr || !isEnabled())
        return;
    dsp::Patch copy = *patch;
    if (rhythmModuleMode) {
        if (!ModuleInRange())
            return;
        copy.rhythm[rhythmModule].random_locked = !copy.rhythm[rhythmModule].random_locked;
    } else if (controlsMode) {
        copy = dsp::ToggleGroupLock(copy, controls);
    } else if (section < dsp::kLockPanelCount && !dsp::IsPanelLocked(copy, section)) {
        // A section for which IsPanelLocked is true keeps its flag, and `onChange` then receives a
        // copy without a change.
        copy.lock.panel[section] = !copy.lock.panel[section];
    }
    if (onChange)
        onChange(copy);
}

} // namespace kestrune::desktop
