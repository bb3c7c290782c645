#pragma once
#include "model/ControlTable.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// The patch structure diagram: the sound's sources, filters and effects as blocks.
class GraphView : public juce::Component {
public:
    GraphView();

    void SetPatch(const dsp::Patch& patch) { sound = patch; }

    // A block was clicked: the inspector page that shows it.
    std::function<void(dsp::ControlSurface)> onSurfaceChosen;

private:
    dsp::Patch sound;
};

} // namespace kestrune::desktop
