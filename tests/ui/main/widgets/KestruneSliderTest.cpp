// The inspector's slot sliders and the context button: what a press, a drag and the wheel do.
#include "ui/main/KestruneContextButton.h"
#include "ui/main/KestruneSlider.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// A slider at 0.5 inside a parent, offset by (20, 10). The tests send mouse input to the parent in
// its coordinates, so x = 200 lies 180 px into the 200 px wide slider.
struct Slot {
    Slot()
    {
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.5, juce::dontSendNotification);
        parent.setBounds(0, 0, 300, 60);
        parent.addAndMakeVisible(slider);
        slider.setBounds(20, 10, 200, 30);
    }
    // Declared before the slider so that it is destroyed after it; the slider can then still take
    // itself out of its parent.
    juce::Component parent;
    KestruneSlider slider;
};

// Input that must leave the value alone: (layout editing, what happens).
TEST(KestruneSlider, WheelRightClicksAndLayoutEditingLeaveTheValue)
{
    enum class Input { Wheel, RightClick, LayoutClick, LayoutDrag };
    for (const auto input : {Input::Wheel, Input::RightClick, Input::LayoutClick, Input::LayoutDrag}) {
        SCOPED_TRACE(static_cast<int>(input));
        // A new slot per input, so that neither layoutEditing nor a changed value carries over to
        // the next round.
        Slot s;
        // Both points lie near the ends of the slider, so input that got through would move the
        // value far from 0.5, by a click to roughly 0.05 at the left.
        const juce::Point<float> left{30.0f, 25.0f}, right{200.0f, 25.0f};
        switch (input) {
        case Input::Wheel:
            testing::Wheel(s.parent, left, 1.0f);
            break;
        case Input::RightClick:
            testing::Click(s.parent, left, juce::ModifierKeys::rightButtonModifier);
            break;
        case Input::LayoutClick:
            s.slider.layoutEditing = true;
            testing::Click(s.parent, left);
            break;
        case Input::LayoutDrag:
            s.slider.layoutEditing = true;
            testing::Drag(s.parent, left, right);
            break;
        }
        EXPECT_DOUBLE_EQ(s.slider.getValue(), 0.5);
    }
}

// Counterpart to the test above: it shows that clicks sent through the parent do reach the slider,
// without which an unchanged value would prove nothing. The point is about nine tenths along, and
// the looser limit of 0.8 leaves room for the track's margins.
TEST(KestruneSlider, APlainClickStillSetsTheValue)
{
    Slot s;
    testing::Click(s.parent, {200.0f, 25.0f});
    EXPECT_GT(s.slider.getValue(), 0.8);
}

TEST(KestruneSlider, HooksGetTheRightClickAndTheLayoutDragInParentCoordinates)
{
    Slot s;
    int rightClicks = 0;
    juce::Point<int> lastDrag;
    s.slider.onRightClick = [&](const juce::MouseEvent&) { ++rightClicks; };
    s.slider.onLayoutDrag = [&](juce::Point<int> at) { lastDrag = at; };
    testing::Click(s.parent, {50.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(rightClicks, 1);
    // Switched on after the right click, so the first hook is tested in normal use and the second
    // during layout editing.
    s.slider.layoutEditing = true;
    testing::Drag(s.parent, {50.0f, 20.0f}, {150.0f, 40.0f});
    // The hook must report the end of the drag as the parent sees it. In the slider's own
    // coordinates the same point would be (130, 30).
    EXPECT_EQ(lastDrag, juce::Point<int>(150, 40));
    EXPECT_DOUBLE_EQ(s.slider.getValue(), 0.5);
}

TEST(KestruneContextButton, ARightPressCallsTheHookAndNeverClicks)
{
    juce::Component parent;
    parent.setBounds(0, 0, 100, 40);
    KestruneContextButton button{"A"};
    parent.addAndMakeVisible(button);
    button.setBounds(0, 0, 100, 40);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };
    // The first press comes before onRightClick is set, so the button has to cope with a missing
    // hook and must not fall back to onClick.
    testing::Click(parent, {50.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(clicks, 0); // no hook: nothing at all
    button.onRightClick = [&] { ++rightClicks; };
    testing::Click(parent, {50.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(clicks, 0);
    // A right press must not leave the button in its pressed state after the release.
    EXPECT_FALSE(button.isDown());
}

} // namespace
} // namespace kestrune::desktop
