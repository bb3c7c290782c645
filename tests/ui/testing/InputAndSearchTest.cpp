// Synthetic mouse input reaches the component under the point in its own coordinates, and the
// search finds components by ID or by path where IDs repeat.
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::desktop::testing {
namespace {

// Keeps each event as one line of text, so a test can compare kind, position, click count and
// order at once. Positions are the component's own: a single press at 10, 10 is stored as "down
// 10, 10 x1".
struct Recorder : juce::Component {
    std::vector<juce::String> events;
    bool takesWheel = true;
    void Note(const char* what, const juce::MouseEvent& e)
    {
        events.push_back(juce::String(what) + " " + e.position.toString() + " x" + juce::String(e.getNumberOfClicks()));
    }
    void mouseDown(const juce::MouseEvent& e) override { Note("down", e); }
    void mouseDrag(const juce::MouseEvent& e) override { Note("drag", e); }
    void mouseUp(const juce::MouseEvent& e) override { Note("up", e); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { Note("double", e); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        if (takesWheel)
            events.push_back("wheel " + juce::String(w.deltaY) + " at " + e.position.toString());
        else
            juce::Component::mouseWheelMove(e, w);
    }
};

TEST(SyntheticMouse, DeliversToTheDeepestComponentInItsOwnCoordinates)
{
    Recorder outer, inner;
    outer.setBounds(0, 0, 200, 100);
    inner.setBounds(50, 20, 100, 60);
    outer.addAndMakeVisible(inner);

    // inner starts at 50, 20, so 60, 30 in outer is 10, 10 in inner.
    Click(outer, {60, 30});
    EXPECT_EQ(inner.events, (std::vector<juce::String>{"down 10, 10 x1", "up 10, 10 x1"}));
    EXPECT_TRUE(outer.events.empty());

    inner.events.clear();
    Click(outer, {60, 30}, juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ(inner.events.back(), "double 10, 10 x2");

    inner.events.clear();
    // Four steps over 120 pixels are 30 each, so inner sees x at 40, 70, 100 and 130. With the
    // press and the release that makes six events, the last one beyond inner's width of 100.
    Drag(outer, {60, 30}, {180, 30}, 4); // ends outside the pressed component: it keeps the events
    ASSERT_EQ(inner.events.size(), 6u);
    EXPECT_EQ(inner.events[1], "drag 40, 10 x1");
    EXPECT_EQ(inner.events.back(), "up 130, 10 x1");

    inner.events.clear();
    inner.takesWheel = false; // JUCE passes an unhandled wheel on to the parent
    Wheel(outer, {60, 30}, 0.25f);
    EXPECT_TRUE(inner.events.empty());
    // JUCE converts the position for the parent, so it reads 60, 30 again and not 10, 10.
    EXPECT_EQ(outer.events, (std::vector<juce::String>{"wheel 0.25 at 60, 30"}));
}

TEST(ComponentSearch, FindsByIdAndByPathWhereIdsRepeat)
{
    juce::Component root, left, right, leftKnob, rightKnob;
    left.setComponentID("source-0");
    right.setComponentID("source-1");
    leftKnob.setComponentID("knob");
    rightKnob.setComponentID("knob");
    // addChildComponent leaves the children hidden, so the searches below must work whatever the
    // visibility.
    root.addChildComponent(left);
    root.addChildComponent(right);
    left.addChildComponent(leftKnob);
    right.addChildComponent(rightKnob);

    // Both knobs carry this ID; the one under the child added first is expected.
    EXPECT_EQ(FindById(root, "knob"), &leftKnob);
    EXPECT_EQ(FindByPath(root, "source-1/knob"), &rightKnob);
    EXPECT_EQ(FindByPath(root, "source-1"), &right);
    // The first part of the path matches nothing, and the search must not fall back to a knob in
    // another branch.
    EXPECT_EQ(FindByPath(root, "source-2/knob"), nullptr);
    EXPECT_EQ(FindById(root, "missing"), nullptr);
}

} // namespace
} // namespace kestrune::desktop::testing
