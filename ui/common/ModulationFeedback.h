#pragma once
#include "engine/synth/VisualSnapshot.h"
#include "model/ControlId.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// Walks the visible part of `root`'s tree and, on every slider that edits a control
// ("kestruneControl" 0..225), writes "modFeedbackAvailable", "modAssigned", "modActive" and
// "modTarget" for the painters, repainting only what changed; the slider under the mouse also
// gets its tooltip rebuilt. `sources` comes from ModulationSourcesByControl; `snapshot` may be null.
void ApplyModulationFeedback(juce::Component& root, const juce::String sources[dsp::kControlCount],
                             const dsp::VisualSnapshot* snapshot);

// The violet marker of one slider between the two ends of its value scale on screen.
void DrawModulationMarker(juce::Graphics& g, juce::Component& slider, juce::Point<float> start,
                          juce::Point<float> end, float proportion, bool compact);

} // namespace kestrune::desktop
