/*
 * Builds the popup menu of one macro control and turns the chosen item id back into a change of
 * the patch. Building only reads the patch; applying decodes the id with the same constants, so
 * both halves must agree on every number. Ids 1 to 5 act on the macro itself, a block per target
 * slot edits that target, and a last range adds targets. Pin and Edit leave the patch alone and
 * are handed to the caller as outcomes.
 */
#include "ui/main/RelativeMacroMenu.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/RelativeMacros.h"
#include "ui/common/ControlCaptions.h"
#include "ui/common/SharedLookAndFeel.h"

#include <cmath>

namespace kestrune::desktop {

namespace {

// Slot t owns the ids from 100 + 20 * t. "Offset / 50%" of slot 2 is 140 + 5 + 2 = 147; decoding
// gives 47 / 20 = 2 and 47 % 20 = 7, which picks kOffsetAmounts[2].
constexpr int kFirstTargetItem = 100;
constexpr int kItemsPerTarget = 20;
// The target blocks must end before this id, which leaves room for 95 slots. Control 42 is added
// by id 2042.
constexpr int kFirstAddItem = 2000;
constexpr float kOffsetAmounts[] = {0.1f, 0.25f, 0.5f, 1.0f};

bool IsTarget(const dsp::RelativeMacro& macro, dsp::ControlId c)
{
    for (const auto& target : macro.target)
        if (target.control == c)
            return true;
    return false;
}

juce::PopupMenu TargetSubmenu(const dsp::Patch& patch, const dsp::MacroTarget& target, int t)
{
    juce::PopupMenu menu;
    const auto c = target.control;
    const float base = dsp::GetControlValue(patch, c);
    menu.addSectionHeader("BASE " + ControlValueText(patch, c, base) + " > " +
                          ControlValueText(patch, c, dsp::ApplyMacroOffsets(patch, c, base)));
    const int first = kFirstTargetItem + kItemsPerTarget * t;
    const bool scale = target.mode == dsp::RelativeMode::Exponential;
    // The size is compared exactly, which works for depths set from this menu because they come
    // from the same constants. A depth of 0.3 ticks no size.
    const float size = std::abs(target.depth);
    for (int n = 1; n <= 4; ++n)
        menu.addItem(first + n, "Scale / " + juce::String(n) + " octaves", true, scale && size == static_cast<float>(n));
    for (int i = 0; i < 4; ++i)
        menu.addItem(first + 5 + i,
                     "Offset / " + juce::String(juce::roundToInt(kOffsetAmounts[i] * 100.0f)) + "% of range", true,
                     !scale && size == kOffsetAmounts[i]);
    menu.addItem(first + 9, "Invert direction", true, target.depth < 0.0f);
    menu.addItem(first + 10, "Remove this target");
    return menu;
}

MacroMenuOutcome ApplyTargetChoice(dsp::MacroTarget& target, int n)
{
    // Choosing a new mode or size keeps the direction: -2 octaves followed by "Offset / 25%"
    // becomes -0.25. A depth of zero counts as positive.
    const float sign = target.depth < 0.0f ? -1.0f : 1.0f;
    if (n >= 1 && n <= 4) {
        target.mode = dsp::RelativeMode::Exponential;
        target.depth = sign * static_cast<float>(n);
    } else if (n >= 5 && n <= 8) {
        target.mode = dsp::RelativeMode::Additive;
        target.depth = sign * kOffsetAmounts[n - 5];
    } else if (n == 9) {
        target.depth = -target.depth;
    } else if (n == 10) {
        // The slot is emptied in place and the other targets do not move, so their slot numbers
        // stay valid.
        target = dsp::MacroTarget{};
    } else {
        return MacroMenuOutcome::Nothing;
    }
    return MacroMenuOutcome::Changed;
}

} // namespace

int MacroSlotOf(dsp::ControlId id)
{
    // The subtraction is done in int so that ids below 177 turn negative and are rejected: 179
    // gives slot 2, 176 gives -1.
    const int k = static_cast<int>(id) - kFirstMacroControl;
    return k >= 0 && k < dsp::kMacroCount ? k : -1;
}

juce::PopupMenu BuildRelativeMacroMenu(const dsp::Patch& patch, dsp::ControlId id)
{
    auto menu = MakeThemedPopupMenu();
    const int k = MacroSlotOf(id);
    if (k < 0)
        return menu;
    const auto& macro = patch.macro[k];
    menu.addSectionHeader(ControlDisplayName(patch, id) + " / RELATIVE MACRO");
    menu.addItem(5, "Edit name, mappings and directions...");
    menu.addItem(1, "Reset to neutral / restore base values");
    menu.addItem(2, "Pin to Performance");
    menu.addItem(4, "Lock from Randomize / Mutate", true, patch.lock.control[id]);
    juce::PopupMenu add;
    for (int c = 0; c < dsp::kControlCount; ++c) {
        const auto control = static_cast<dsp::ControlId>(c);
        if (!dsp::IsMacroTargetable(control))
            continue;
        const bool already = IsTarget(macro, control);
        // A control that is already a target stays listed, but ticked and disabled, so it cannot
        // be picked twice.
        add.addItem(kFirstAddItem + c, ControlDisplayName(patch, control), !already, already);
    }
    menu.addSubMenu("Add target...", add);
    menu.addSeparator();
    // Unused slots are skipped without renumbering: t remains the real slot index, which
    // ApplyRelativeMacroChoice needs to find the target again.
    for (int t = 0; t < dsp::kMacroTargetCount; ++t)
        if (dsp::IsMacroTargetable(macro.target[t].control))
            menu.addSubMenu(ControlDisplayName(patch, macro.target[t].control),
                            TargetSubmenu(patch, macro.target[t], t));
    menu.addSeparator();
    menu.addItem(3, "Delete macro / restore its base values");
    return menu;
}

MacroMenuOutcome ApplyRelativeMacroChoice(dsp::Patch& patch, dsp::ControlId id, int result)
{
    const int k = MacroSlotOf(id);
    if (k < 0)
        return MacroMenuOutcome::Nothing;
    auto& macro = patch.macro[k];
    switch (result) {
    case 1: macro.amount = 0.0f; return MacroMenuOutcome::Changed;
    case 2: return MacroMenuOutcome::Pin;
    case 3: dsp::DefaultConstructRelativeMacros(&macro, 1); return MacroMenuOutcome::Changed;
    case 4: patch.lock.control[id] = !patch.lock.control[id]; return MacroMenuOutcome::Changed;
    case 5: return MacroMenuOutcome::Edit;
    default: break;
    }
    const int targetEnd = kFirstTargetItem + kItemsPerTarget * dsp::kMacroTargetCount;
    // Offsets in a block that have no item, 0 and 11 to 19, come back from ApplyTargetChoice as
    // Nothing.
    if (result >= kFirstTargetItem && result < targetEnd) {
        const int t = (result - kFirstTargetItem) / kItemsPerTarget;
        return ApplyTargetChoice(macro.target[t], (result - kFirstTargetItem) % kItemsPerTarget);
    }
    if (result >= kFirstAddItem && result < kFirstAddItem + dsp::kControlCount) {
        // A refused target returns before the macro is marked present.
        if (!dsp::AddMacroTarget(macro, static_cast<dsp::ControlId>(result - kFirstAddItem)))
            return MacroMenuOutcome::TargetsFull;
        macro.present = true;
        return MacroMenuOutcome::Changed;
    }
    return MacroMenuOutcome::Nothing;
}

} // namespace kestrune::desktop
