/*
 * Turns mouse events on the grip into the three owner callbacks, each skipped while unset, and
 * draws the grip as slanted corner lines.
 */
#include "ui/layout/LayoutHandle.h"

namespace kestrune::desktop {

LayoutHandle::LayoutHandle()
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

void LayoutHandle::mouseDown(const juce::MouseEvent&)
{
    if (onDragStart)
        onDragStart();
}

void LayoutHandle::mouseDrag(const juce::MouseEvent& event)
{
    if (onDrag)
        onDrag(event.getOffsetFromDragStart());
}

void LayoutHandle::mouseUp(const juce::MouseEvent&)
{
    if (onDragEnd)
        onDragEnd();
}

void LayoutHandle::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(juce::Colour(0xff35c9ffu));
    // Each line joins the bottom and right edges, 2 px in: in a 16 by 16 grip, d = 4 runs from
    // (10, 14) to (14, 10).
    for (const float d : {4.0f, 8.0f, 12.0f})
        g.drawLine(w - d - 2.0f, h - 2.0f, w - 2.0f, h - d - 2.0f, 1.5f);
}

} // namespace kestrune::desktop
