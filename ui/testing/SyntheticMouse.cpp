/*
 * Finds the component under a point and calls its mouse methods directly, with hand-built events
 * in that component's own coordinates. The target is chosen once per gesture, so later events go
 * to it even if another component has come to lie there. JUCE's own dispatch is bypassed:
 * listeners added with addMouseListener hear nothing, and no enter, exit or move events are sent.
 */
#include "ui/testing/SyntheticMouse.h"

namespace kestrune::desktop::testing {
namespace {

struct Target {
    juce::Component* component;
    juce::Point<float> position; // in the target's coordinates
};

// The root need not be visible itself (a panel under test is often on no screen).
Target Under(juce::Component& root, juce::Point<float> at)
{
    juce::Component* target = &root;
    // JUCE keeps the front-most child last, so counting down finds the one on top. If no child is
    // hit, the root itself is the target.
    for (int i = root.getNumChildComponents(); --i >= 0;) {
        auto* child = root.getChildComponent(i);
        if (auto* hit = child->getComponentAt(child->getLocalPoint(&root, at.roundToInt()))) {
            target = hit;
            break;
        }
    }
    // Only the hit test uses whole pixels; the event keeps the fractional position.
    return {target, target->getLocalPoint(&root, at)};
}

juce::MouseEvent Event(juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                       juce::Point<float> downPosition, juce::Time downTime, int clicks, bool dragged)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &target, &target, juce::Time::getCurrentTime(),
                            downPosition, downTime, clicks, dragged);
}

juce::ModifierKeys Released(juce::ModifierKeys mods) { return mods.withoutMouseButtons(); }

} // namespace

void Click(juce::Component& root, juce::Point<float> at, juce::ModifierKeys mods, int clicks)
{
    const auto [target, p] = Under(root, at);
    juce::Component::SafePointer<juce::Component> safe(target);
    // Two clicks give down 1, up 1, down 2, up 2, then the double click. A handler may delete the
    // component, so `safe` is tested before each further call. Counts below 1 act as 1.
    for (int n = 1; n <= std::max(clicks, 1) && safe != nullptr; ++n) {
        const auto down = juce::Time::getCurrentTime();
        safe->mouseDown(Event(*safe, p, mods, p, down, n, false));
        if (safe != nullptr)
            safe->mouseUp(Event(*safe, p, Released(mods), p, down, n, false));
        if (n == 2 && safe != nullptr)
            safe->mouseDoubleClick(Event(*safe, p, mods, p, down, n, false));
    }
}

void Drag(juce::Component& root, juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys mods)
{
    const auto [target, start] = Under(root, from);
    juce::Component::SafePointer<juce::Component> safe(target);
    // Converted before the press, so a component that moves itself while dragged still gets points
    // in its original coordinates.
    const auto end = target->getLocalPoint(&root, to);
    const auto down = juce::Time::getCurrentTime();
    safe->mouseDown(Event(*safe, start, mods, start, down, 1, false));
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps && safe != nullptr; ++i) {
        // Starting at i = 1 avoids a drag event at the press point, and the last step lands on
        // `end`: from 0 to 80 in 8 steps gives 10, 20, up to 80.
        const auto p = start + (end - start) * (static_cast<float>(i) / static_cast<float>(steps));
        safe->mouseDrag(Event(*safe, p, mods, start, down, 1, true));
    }
    if (safe != nullptr)
        safe->mouseUp(Event(*safe, end, Released(mods), start, down, 1, true));
}

void Wheel(juce::Component& root, juce::Point<float> at, float deltaY, float deltaX)
{
    const auto [target, p] = Under(root, at);
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    // A component that does not override mouseWheelMove passes the event to its parent, so a
    // scrolling ancestor can still react.
    target->mouseWheelMove(Event(*target, p, {}, p, juce::Time::getCurrentTime(), 0, false), wheel);
}

} // namespace kestrune::desktop::testing
