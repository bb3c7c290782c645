/*
 * Builds three fixed control panels as ordinary model recipes. LayoutOnlyRecipe picks a panel
 * function, which passes a nested table of ids and labels to MakeLayoutRecipe; that copies the
 * table into a ModelRecipe, creating each control through MakeLayoutControl. Nothing is kept
 * between calls, so the caller owns a fresh recipe each time.
 */
#include "io/LayoutOnlyRecipes.h"

#include <initializer_list>
#include <utility>

namespace kestrune::io {
namespace {

struct LayoutControl {
    dsp::ControlId id;
    const char* label;
};

// Lives only as an argument of MakeLayoutRecipe. An initializer_list does not own its elements, so
// a section must not be stored beyond the call that receives it.
struct LayoutSection {
    const char* title;
    const char* description;
    std::initializer_list<LayoutControl> controls;
};

// Copies titles, labels and descriptions into strings the recipe owns, so the result does not
// depend on the argument tables. Sections and controls keep the order in which they are listed.
ModelRecipe MakeLayoutRecipe(const char* name, const char* description, std::initializer_list<LayoutSection> sections)
{
    ModelRecipe recipe;
    recipe.name = name;
    // A bare name with the usual extension, which satisfies IsSiblingPatchName as the patch field
    // of a recipe must.
    recipe.patch = "layout-only.kestrune";
    recipe.description = description;
    // The escapes are the UTF-8 bytes of a bullet. A hex escape takes in every hex digit that
    // follows it, so the space after the last one also ends it.
    recipe.note = "Subtractive-layer controls \xE2\x80\xA2 Right-click a control for modulation \xE2\x80\xA2 "
                  "Save this arrangement from Layout";
    for (const LayoutSection& section : sections) {
        // The reference stays valid while the controls are added, because the section list does
        // not grow again until the next pass.
        ModelSection& made = recipe.sections.emplace_back();
        made.title = section.title;
        made.description = section.description;
        for (const LayoutControl& control : section.controls)
            made.controls.push_back(MakeLayoutControl(control.id, control.label));
    }
    return recipe;
}

// Each id occurs once in the panel. The same holds for the other two, and ReadModelRecipe needs
// it, since it refuses an id that is repeated even across sections.
ModelRecipe SliderPanel()
{
    return MakeLayoutRecipe(
        "LAYOUT / SLIDER PANEL", "Slider panel grouping: motion, oscillator, filter, envelope and chorus.",
        {{"MOTION", "Vibrato and drift", {{186, "RATE"}, {187, "DEPTH"}, {8, "DRIFT"}}},
         {"OSCILLATOR", "Wave mix and pulse width", {{3, "SAW"}, {4, "PULSE"}, {7, "WIDTH"}, {6, "NOISE"}}},
         {"FILTER", "Subtractive low-pass controls", {{89, "CUTOFF"}, {90, "RESONANCE"}, {95, "ENV AMOUNT"}}},
         {"AMPLITUDE", "Attack / decay / sustain / release",
          {{85, "ATTACK"}, {86, "DECAY"}, {87, "SUSTAIN"}, {88, "RELEASE"}}},
         {"CHORUS", "Kestrune's stereo chorus", {{143, "MIX"}, {144, "RATE"}, {145, "DEPTH"}}},
         {"OUTPUT", "Layer level and whole-sound color",
          {{73, "LAYER"}, {176, "WARMTH"}, {185, "BRIGHT"}, {0, "MASTER"}}}});
}

ModelRecipe DualOscillator()
{
    return MakeLayoutRecipe(
        "LAYOUT / DUAL OSCILLATOR",
        "Dual-oscillator grouping: two oscillators, filter and separate filter/amplitude contours.",
        {{"OSCILLATOR A", "Pitch, pulse width and level",
          {{159, "TUNE"}, {160, "FINE"}, {7, "PULSE WIDTH"}, {158, "LEVEL"}}},
         {"OSCILLATOR B", "Pitch, pulse width and level",
          {{162, "TUNE"}, {163, "FINE"}, {164, "PULSE WIDTH"}, {161, "LEVEL"}}},
         {"FILTER", "Cutoff, resonance and contour amount",
          {{89, "CUTOFF"}, {90, "RESONANCE"}, {95, "ENV AMOUNT"}, {6, "NOISE"}}},
         {"FILTER CONTOUR", "Dedicated filter envelope",
          {{91, "ATTACK"}, {92, "DECAY"}, {93, "SUSTAIN"}, {94, "RELEASE"}}},
         {"AMPLITUDE", "Dedicated amplifier envelope",
          {{85, "ATTACK"}, {86, "DECAY"}, {87, "SUSTAIN"}, {88, "RELEASE"}}},
         {"MOTION / OUTPUT", "Vibrato and level", {{186, "RATE"}, {187, "DEPTH"}, {8, "DRIFT"}, {0, "MASTER"}}}});
}

// Holds the same 24 ids as DualOscillator in another grouping: the levels 158 and 161 join noise
// (6) and the filter in one section, and the filter amount (95) moves to the contour.
ModelRecipe SignalFlow()
{
    return MakeLayoutRecipe(
        "LAYOUT / SIGNAL FLOW", "Signal-flow slider banks: oscillators, mixer, filter, contour and motion.",
        {{"OSCILLATOR 1", "Pitch and pulse width", {{159, "COARSE"}, {160, "FINE"}, {7, "WIDTH"}}},
         {"OSCILLATOR 2", "Pitch and pulse width", {{162, "COARSE"}, {163, "FINE"}, {164, "WIDTH"}}},
         {"MIXER / FILTER", "Oscillator mix and low-pass filter",
          {{158, "OSC 1"}, {161, "OSC 2"}, {6, "NOISE"}, {89, "CUTOFF"}, {90, "RESONANCE"}}},
         {"FILTER CONTOUR", "Kestrune's filter ADSR and depth",
          {{91, "ATTACK"}, {92, "DECAY"}, {93, "SUSTAIN"}, {94, "RELEASE"}, {95, "AMOUNT"}}},
         {"AMPLITUDE", "Attack / decay / sustain / release",
          {{85, "ATTACK"}, {86, "DECAY"}, {87, "SUSTAIN"}, {88, "RELEASE"}}},
         {"MOTION / OUTPUT", "Vibrato, drift and level",
          {{186, "RATE"}, {187, "DEPTH"}, {8, "DRIFT"}, {0, "MASTER"}}}});
}

} // namespace

ModelControl MakeLayoutControl(dsp::ControlId id, std::string label)
{
    // The last member, the macro name, stays empty, which suits only ids outside the macro range.
    // For a macro id, MatchesMacro would compare the patch's macro with an empty name.
    return {id, std::move(label), "Edits the existing Kestrune control.", {}};
}

ModelRecipe LayoutOnlyRecipe(int n)
{
    if (n == 0)
        return SliderPanel();
    if (n == 1)
        return DualOscillator();
    return SignalFlow();
}

} // namespace kestrune::io
