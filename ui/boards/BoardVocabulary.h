#pragma once
#include "model/ControlId.h"

#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// The words a performance board uses for its sections and modules. A module path is a section
// name, " / " and a group name ("FM / Operator 2"); compact boards give every control the empty
// path. Names are matched exactly and with case.

inline constexpr int kUnrankedSection = 8;
inline constexpr int kUnrankedGroup = 28;

// Position in the section table (SUBTRACTIVE 0 .. MODULATION 7); any other text ranks 8.
int SectionRank(const juce::String& section);
// Position in the group table ("Macros" 0 .. "Chorus" 27); any other group ranks 28.
int GroupRank(const juce::String& group);
// Accent index 0..5: the four sources keep their rank, FX is 5, every other section 4.
int SectionAccent(const juce::String& section);
// "Subtractive", "FM", "Effects", "Whole sound", ...
juce::String SectionDisplayName(const juce::String& section);

// The module group a control belongs to on its own ("Operator 2", "Amp envelope", ...).
juce::String ControlGroupName(dsp::ControlId id);
// The control's section and group joined by " / ", with no board involved.
juce::String ControlModulePath(dsp::ControlId id);

// The text before the first " / " (the whole text when there is none).
juce::String ModulePathSection(const juce::String& path);
// The text after the first " / " (empty when there is none).
juce::String ModulePathGroup(const juce::String& path);

// prefix + the path lower-cased, " / " and then every space turned into "-".
juce::String ModuleComponentId(const juce::String& prefix, const juce::String& path);

} // namespace kestrune::desktop
