#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// The user's named boxes of controls on the playing surface.
class PerformanceBoxes : public juce::Component {
public:
    class Box : public juce::Component {};

    PerformanceBoxes();

    // The new box, or null when 64 boxes exist or the next box number would exceed 1000000;
    // an empty name gives "BOX " and the box number.
    Box* AddBox(const juce::String& name);
};

} // namespace kestrune::desktop
