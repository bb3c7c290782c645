#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop::testing {

// Synthetic mouse input for headless tests: the events go straight to the deepest component
// under `at` (a point in `root`'s coordinates), as a press there would deliver them. JUCE's
// buttons check the real pointer position on release, so press those with triggerClick().
// `clicks` 2 sends the second press with a click count of 2, then mouseDoubleClick.
void Click(juce::Component& root, juce::Point<float> at,
           juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1);
// Press at `from`, `steps` drag events along the line, release at `to`; all to the pressed component.
void Drag(juce::Component& root, juce::Point<float> from, juce::Point<float> to, int steps = 8,
          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
// One wheel step (positive deltaY: away from the user) at `at`.
void Wheel(juce::Component& root, juce::Point<float> at, float deltaY, float deltaX = 0.0f);

} // namespace kestrune::desktop::testing
