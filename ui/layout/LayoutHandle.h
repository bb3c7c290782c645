#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// The bottom-right resize grip of a panel. It knows nothing of what it resizes: it reports the
// start, the offset from the press point and the end of a drag to its owner.
class LayoutHandle : public juce::Component {
public:
    LayoutHandle();

    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;
    std::function<void(juce::Point<int>)> onDrag; // mouse offset from where the drag started

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
};

} // namespace kestrune::desktop
