/*
 * Turns a control id into the caption for a board tile. An id without a descriptor gives a fixed
 * word, a macro gives its user name or table caption, and other ids run through a chain of tests
 * on the id where the first match wins. An id that matches none keeps its table name. The tests
 * rely on the numbering of the control table, so the two must change together.
 */
#include "ui/boards/ShortControlLabel.h"

#include "model/ControlTable.h"

#include <algorithm>
#include <iterator>

namespace kestrune::desktop {
namespace {

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

// The caption of a macro control anywhere in the editor: its user name, else its table caption.
juce::String MacroDisplayName(const dsp::Patch& patch, dsp::ControlId id, const dsp::ControlDescriptor& d)
{
    // The subtraction is only valid for macro ids; the caller tests IsMacroControl first.
    const dsp::RelativeMacro& macro = patch.macro[id - dsp::kFirstMacroControl];
    // The search ends at the array's end, so a name that fills it without a terminator is still
    // read within bounds.
    const char* end = std::find(std::begin(macro.name), std::end(macro.name), '\0');
    const juce::String name = juce::String::fromUTF8(macro.name, static_cast<int>(end - macro.name));
    if (name.isNotEmpty())
        return name;
    return juce::String::fromUTF8(d.section) + " / " + juce::String::fromUTF8(d.name);
}

// There is no bounds check: each caller's id range must yield an index below its number of texts.
const char* Pick(int index, std::initializer_list<const char*> texts) { return texts.begin()[index]; }

} // namespace

juce::String ShortControlLabel(const dsp::Patch& patch, dsp::ControlId control)
{
    const int id = control;
    const dsp::ControlDescriptor* d = dsp::FindControlDescriptor(control);
    if (d == nullptr)
        return "CONTROL";
    if (dsp::IsMacroControl(id))
        return MacroDisplayName(patch, control, *d);
    const juce::String tableName = juce::String::fromUTF8(d->name);
    if (id == 225)
        return "Pitch";
    if (id == 206)
        return "Drive";
    if (id == 207)
        return "Tone";
    // Three blocks of 11 ids. Id 100 gives (100 - 85) % 11 = 4, "Cutoff".
    if (InRange(id, 85, 117))
        return Pick((id - 85) % 11, {"Attack", "Decay", "Sustain", "Release", "Cutoff", "Resonance", "Attack",
                                     "Decay", "Sustain", "Release", "Envelope amount"});
    // Four blocks of 7 ids. Id 27 gives (27 - 18) % 7 = 2, "Feedback".
    if (InRange(id, 18, 45))
        return Pick((id - 18) % 7, {"Ratio", "Level", "Feedback", "Attack", "Decay", "Sustain", "Release"});
    // Ids 72, 76, 80 and 84 lie between this and the next ranges; they match no test here.
    if (InRange(id, 69, 71))
        return "Weight";
    if (InRange(id, 73, 75))
        return "Level";
    if (InRange(id, 77, 79))
        return "Drive";
    if (InRange(id, 81, 83))
        return "Tone";
    if (InRange(id, 129, 131))
        return "Delay send";
    if (InRange(id, 133, 135))
        return "Reverb send";
    if (InRange(id, 186, 191))
        return id % 2 == 0 ? "Rate" : "Depth";
    if (InRange(id, 143, 153))
        return Pick(id - 143, {"Mix", "Rate", "Depth", "Mix", "Time", "Feedback", "Mix", "Size", "Decay",
                               "Damping", "Width"});
    if (InRange(id, 9, 13))
        return Pick(id - 9, {"Cutoff", "Resonance", "Drive", "Key tracking", "Envelope amount"});
    if (InRange(id, 14, 17))
        return tableName;
    if (InRange(id, 137, 140))
        return Pick(id - 137, {"Voices", "Detune", "Width", "Phase"});
    if (InRange(id, 46, 57))
        return "From " + tableName.substring(0, 1); // "2 → 1": the source operator's digit
    if (InRange(id, 158, 164))
        return Pick(id - 158, {"Level", "Tune", "Fine tune", "Level", "Tune", "Fine tune", "Pulse width"});
    if (id == 185)
        return "Cutoff";
    if (id == 0)
        return "Level";
    if (id == 7)
        return "Pulse width";
    return tableName;
}

} // namespace kestrune::desktop
