/*
 * Filters mouse events before the slider sees them, so that layout editing and right clicks leave
 * the value alone.
 */
#include "ui/main/KestruneSlider.h"

namespace kestrune::desktop {

KestruneSlider::KestruneSlider() { setScrollWheelEnabled(false); }

KestruneSlider::~KestruneSlider() = default;

void KestruneSlider::mouseDown(const juce::MouseEvent& event)
{
    if (layoutEditing)
        return;
    if (event.mods.isRightButtonDown()) {
        if (onRightClick)
            onRightClick(event);
        return;
    }
    juce::Slider::mouseDown(event);
}

void KestruneSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!layoutEditing) {
        juce::Slider::mouseDrag(event);
        return;
    }
    if (onLayoutDrag) {
        auto* parent = getParentComponent();
        // The parent's coordinates stay steady while the drag moves this component; its own would
        // shift along with it.
        const auto position = parent != nullptr ? event.getEventRelativeTo(parent).getPosition() : event.getPosition();
        onLayoutDrag(position);
    }
}

void KestruneSlider::mouseUp(const juce::MouseEvent& event)
{
    // The base class saw no press while editing, so it gets no release either.
    if (!layoutEditing)
        juce::Slider::mouseUp(event);
}

} // namespace kestrune::desktop
