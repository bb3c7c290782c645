/*
 * Decides whether a press belongs to the label or to the slider around it. Where hitTest answers
 * false, JUCE offers the press to the parent, which is how the knob receives it. Wherever the
 * rack-knob rule does not apply, the label behaves like any other component.
 */
#include "ui/common/ScrollingSliderLabel.h"

#include "ui/common/KestruneLookAndFeel.h"

namespace kestrune::desktop {

bool ScrollingSliderLabel::hitTest(int x, int y)
{
    auto* slider = dynamic_cast<juce::Slider*>(getParentComponent());
    // While the text is being edited the whole field must take the mouse, so the knob rule is off
    // then.
    if (slider == nullptr || !slider->isRotary() || isBeingEdited() ||
        !static_cast<bool>(slider->getProperties()["kestruneRackKnob"]))
        return juce::Component::hitTest(x, y);

    const auto layout = slider->getLookAndFeel().getSliderLayout(*slider);
    const auto knob = RackKnobBounds(layout.sliderBounds.toFloat(),
                                     static_cast<bool>(slider->getProperties()["kestruneGraphKnob"]));
    if (knob.isEmpty())
        return juce::Component::hitTest(x, y);
    // The point is relative to the label, but the knob's bounds are in the slider's space; adding
    // the label's position converts it.
    const auto inSlider = getPosition().toFloat() + juce::Point<float>(static_cast<float>(x), static_cast<float>(y));
    // The zone reaches 5 beyond the rim: a knob 40 wide claims points up to 25 from its centre.
    if (inSlider.getDistanceFrom(knob.getCentre()) > knob.getWidth() / 2.0f + 5.0f)
        return juce::Component::hitTest(x, y);

    // Near the knob only the digits themselves take the press.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(SliderLabelFont(*this), getText(), 3.0f, 0.0f, static_cast<float>(getWidth() - 6),
                         static_cast<float>(getHeight()), getJustificationType(), 1, 0.9f);
    const auto text = glyphs.getBoundingBox(0, -1, true);
    // One unit of slack on the left and right; empty text has no box, so the press goes through.
    const bool onText = !text.isEmpty() && text.withLeft(text.getX() - 1.0f)
                                               .withRight(text.getRight() + 1.0f)
                                               .contains(static_cast<float>(x), static_cast<float>(y));
    return onText && juce::Component::hitTest(x, y);
}

void ScrollingSliderLabel::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The component default hands the wheel to the parent: turning it over the text turns the knob.
    juce::Component::mouseWheelMove(event, wheel);
}

std::unique_ptr<juce::AccessibilityHandler> ScrollingSliderLabel::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler(*this);
}

} // namespace kestrune::desktop
