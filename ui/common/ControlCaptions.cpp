/*
 * Turns control ids and values into the captions and value texts shown to the user, and typed text
 * back into values. Macros, tempo-synced controls and plain controls take separate routes, chosen
 * from the id and the patch's current state. Formatting and parsing must stay inverse to each
 * other, since a shown text can be edited and read back.
 */
#include "ui/common/ControlCaptions.h"

#include "model/ControlTable.h"
#include "model/TempoSync.h"
#include "ui/common/NumberText.h"

#include <cmath>
#include <cstring>

namespace kestrune::desktop {
namespace {

// The index is not checked, so callers must have established that the id is a macro control.
const dsp::RelativeMacro& MacroOf(const dsp::Patch& patch, dsp::ControlId id)
{
    return patch.macro[id - dsp::kFirstMacroControl];
}

// Ids from kControlCount upward have no entry in the tempo array and count as free, which keeps
// the index in range.
std::uint8_t DivisionOf(const dsp::Patch& patch, dsp::ControlId id)
{
    return id < dsp::kControlCount ? patch.tempo.control[id] : dsp::kTempoFree;
}

juce::String DivisionName(std::uint8_t division)
{
    const auto name = dsp::TempoDivisionName(division);
    return juce::String(name.data(), name.size());
}

// The macro's used targets all scale by one depth: its value reads as a factor.
bool ShowsFactor(const dsp::RelativeMacro& macro, float& depth)
{
    // Unused slots are skipped. Exponential depths 1 and 1 give true; 1 and 0.5 give false with
    // `depth` already set to 1, so callers may use it only after true. A macro without used
    // targets gives false.
    bool any = false;
    for (const auto& target : macro.target) {
        if (target.control == dsp::kNoControl)
            continue;
        if (target.mode != dsp::RelativeMode::Exponential || (any && target.depth != depth))
            return false;
        depth = target.depth;
        any = true;
    }
    return any;
}

} // namespace

juce::String ControlDisplayName(const dsp::Patch& patch, dsp::ControlId id)
{
    if (dsp::IsMacroControl(id)) {
        const auto& name = MacroOf(patch, id).name;
        // The length is bounded because a name may fill the whole array without a terminating
        // zero.
        const auto length = strnlen(name, dsp::kMacroNameBytes);
        if (length > 0)
            return juce::String::fromUTF8(name, static_cast<int>(length));
    }
    const auto* d = dsp::FindControlDescriptor(id);
    if (d == nullptr)
        return "CONTROL";
    juce::String prefix;
    // Ids 85 to 117 form three adjoining blocks of eleven, told apart by the prefix.
    if (id >= 85 && id <= 95)
        prefix = "SUB / ";
    else if (id >= 96 && id <= 106)
        prefix = "FM / ";
    else if (id >= 107 && id <= 117)
        prefix = "ADD / ";
    return prefix + d->section + " / " + d->name;
}

juce::String FormatControlValue(dsp::ControlId id, float value)
{
    const auto* d = dsp::FindControlDescriptor(id);
    const double v = value;
    const double magnitude = std::abs(v);
    juce::String text;
    if (d != nullptr && d->scale == dsp::ControlScale::Stepped)
        text = WholeNumberText(v);
    else
        text = DecimalText(v, magnitude >= 100.0 ? 1 : magnitude < 0.01 ? 4 : 2);
    return d != nullptr ? text + d->unit : text;
}

juce::String ControlValueText(const dsp::Patch& patch, dsp::ControlId id, double value)
{
    if (dsp::IsMacroControl(id)) {
        float depth = 0.0f;
        // Depth 2 at value 0.75 gives 2^1.5, shown as "2.83x".
        if (ShowsFactor(MacroOf(patch, id), depth))
            return DecimalText(std::pow(2.0, static_cast<double>(depth) * value), 2) + "x";
        return (value > 0.0 ? "+" : "") + DecimalText(value * 100.0, 1) + "%";
    }
    if (const auto division = DivisionOf(patch, id); division != dsp::kTempoFree)
        return DivisionName(division);
    return FormatControlValue(id, static_cast<float>(value));
}

double ParseControlText(const dsp::Patch& patch, dsp::ControlId id, const juce::String& text)
{
    const auto trimmed = text.trim();
    // Text without a leading number reads as 0.
    const double number = trimmed.getDoubleValue();
    if (!dsp::IsMacroControl(id)) {
        // Text that matches no division name falls through to the plain number.
        if (DivisionOf(patch, id) != dsp::kTempoFree)
            for (int i = 1; i < dsp::kTempoDivisionCount; ++i)
                if (trimmed.equalsIgnoreCase(DivisionName(static_cast<std::uint8_t>(i))))
                    return dsp::TempoDivisionValue(id, static_cast<std::uint8_t>(i), patch.performance.bpm);
        return number;
    }
    // Inverts the factor display: "2x" at depth 2 gives log2(2) / 2 = 0.5. The lower bound keeps
    // the logarithm finite for "0x", and zero depths are passed over because they would divide by
    // zero. Without a usable target the number is taken as a percentage.
    if (trimmed.endsWithIgnoreCase("x"))
        for (const auto& target : MacroOf(patch, id).target)
            if (target.control != dsp::kNoControl && target.mode == dsp::RelativeMode::Exponential
                && target.depth != 0.0f)
                return std::log2(std::max(number, 0.000001)) / target.depth;
    return number / 100.0;
}

} // namespace kestrune::desktop
