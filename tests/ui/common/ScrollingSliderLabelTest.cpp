// The slider text box the look-and-feel builds: what it takes over from JUCE's, the wheel that
// turns its slider, its silence to screen readers, and the presses it leaves to a rack knob.
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/ScrollingSliderLabel.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// A small graph knob over its value text: 40 x 36 with a 20 px text box below, so the knob
// (radius 7 around (20, 8)) and its radius plus 5 reach into the text box's top 4 rows.
struct SmallKnob {
    KestruneLookAndFeel lookAndFeel;
    juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};

    explicit SmallKnob(bool rack = true)
    {
        slider.getProperties().set("kestruneRackKnob", rack);
        slider.getProperties().set("kestruneGraphKnob", true);
        slider.setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xFF76C2B1u));
        slider.setLookAndFeel(&lookAndFeel);
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 40, 20);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.5, juce::dontSendNotification);
        slider.setBounds(0, 0, 40, 36);
        slider.setVisible(true);
    }
    ~SmallKnob() { slider.setLookAndFeel(nullptr); }

    ScrollingSliderLabel& Label()
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<ScrollingSliderLabel*>(child))
                return *label;
        throw std::runtime_error("the slider has no ScrollingSliderLabel");
    }
};

TEST(ScrollingSliderLabel, ReplacesJuceTextBoxKeepingItsColoursFontAndLayout)
{
    SmallKnob knob;
    auto& label = knob.Label();
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(0, 16, 40, 20));
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xFF76C2B1u));
    EXPECT_EQ(label.findColour(juce::TextEditor::textColourId), juce::Colour(0xFF76C2B1u));
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE(label.getName().isEmpty());
    EXPECT_EQ(label.getText(), knob.slider.getTextFromValue(0.5));

    label.showEditor();
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ(label.getCurrentTextEditor()->getKeyboardType(), juce::TextInputTarget::decimalKeyboard);
    label.hideEditor(true);

    EXPECT_EQ(label.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::ignored)
        << "screen readers see only the slider";

    // A new look-and-feel builds a new box of the same kind.
    KestruneLookAndFeel other;
    knob.slider.setLookAndFeel(&other);
    EXPECT_NO_THROW(knob.Label());
    knob.slider.setLookAndFeel(&knob.lookAndFeel);
}

TEST(ScrollingSliderLabel, TheWheelOverTheTextTurnsTheKnob)
{
    SmallKnob knob;
    const auto before = knob.slider.getValue();
    testing::Wheel(knob.slider, {20, 30}, 0.5f);
    EXPECT_GT(knob.slider.getValue(), before);
}

TEST(ScrollingSliderLabel, NearARackKnobOnlyTheDigitsTakeAPress)
{
    struct Row {
        const char* what;
        bool rack;
        bool editing;
        juce::Point<int> at; // in the label
        bool taken;
    };
    const Row rows[] = {
        {"near the knob, above the text line", true, false, {20, 1}, false},
        {"near the knob, on the text line", true, false, {20, 4}, true},
        {"far from the knob", true, false, {2, 1}, true},
        {"on the digits below the knob's reach", true, false, {20, 12}, true},
        {"while editing", true, true, {20, 1}, true},
        {"a bar-style slider", false, false, {20, 1}, true},
    };
    for (const auto& row : rows) {
        SmallKnob knob(row.rack);
        auto& label = knob.Label();
        if (row.editing)
            label.showEditor();
        EXPECT_EQ(label.hitTest(row.at.x, row.at.y), row.taken) << row.what;
    }
}

TEST(ScrollingSliderLabel, APressNearTheKnobOffTheDigitsDragsTheKnob)
{
    SmallKnob knob;
    const auto before = knob.slider.getValue();
    testing::Drag(knob.slider, {20, 17}, {20, 1}, 8);
    EXPECT_GT(knob.slider.getValue(), before) << "the press went to the slider, not to the text";
    EXPECT_FALSE(knob.Label().isBeingEdited());
}

} // namespace
} // namespace kestrune::desktop
