// The look-and-feel in a real window under Xvfb, read back from the screen: a rack knob lights
// up under the real pointer and shows its focus ring, a slider's value text shows its field
// when the pointer reaches it, and a focused text editor draws its focused outline.
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;

struct Panel : juce::Component {
    juce::Slider knob{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};
    juce::TextEditor editor;

    Panel()
    {
        knob.getProperties().set("kestruneRackKnob", true);
        knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xFF00FF00u));
        knob.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 80, 20);
        knob.setRange(0.0, 1.0);
        knob.setValue(0.75, juce::dontSendNotification);
        knob.setWantsKeyboardFocus(true);
        addAndMakeVisible(knob);
        addAndMakeVisible(editor);
        knob.setBounds(20, 20, 80, 100); // the knob's centre at (60, 60), r = 16.8
        editor.setBounds(200, 20, 150, 24);
        setSize(400, 200);
    }
    void paint(juce::Graphics& g) override { g.fillAll(CurrentThemePalette().background); }
};

class LookAndFeelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setLookAndFeel(&lookAndFeel);
        window.setUsingNativeTitleBar(true);
        window.setContentNonOwned(&panel, true);
        window.setTopLeftPosition(100, 80);
        window.setVisible(true);
        PumpMessages(300);
        ASSERT_TRUE(window.isShowing());
    }
    void TearDown() override
    {
        window.clearContentComponent();
        window.setLookAndFeel(nullptr);
    }

    void MovePointer(juce::Point<int> inPanel)
    {
        const auto screen = panel.localPointToGlobal(inPanel);
        const auto command = "xdotool mousemove " + juce::String(screen.x) + " " + juce::String(screen.y);
        ASSERT_EQ(std::system(command.toRawUTF8()), 0);
        PumpMessages(200);
    }
    juce::Image Shot(const juce::String& name)
    {
        PumpMessages(100);
        auto shot = testing::ScreenShot(panel.getScreenBounds());
        EXPECT_TRUE(shot.isValid()) << "ImageMagick's import could not read the screen";
        testing::SavePng(shot, "look-and-feel-window-" + name);
        return shot;
    }

    KestruneLookAndFeel lookAndFeel;
    Panel panel;
    juce::DocumentWindow window{"Kestrune", juce::Colours::black, juce::DocumentWindow::closeButton};
};

bool IsGreen(juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 100 && c.getBlue() < 100; }
bool IsAccent(juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 90 && c.getGreen() < c.getBlue(); }

// On the value arc (radius 20.8) at proportion 0.3 of the knob's sweep.
constexpr int kArcX = 60 - 14, kArcY = 60 - 15;

TEST_F(LookAndFeelWindow, TheKnobTakesTheAccentUnderThePointerAndShowsItsFocusRing)
{
    MovePointer({380, 190});
    const auto idle = Shot("idle");
    EXPECT_TRUE(IsGreen(idle.getPixelAt(kArcX, kArcY))) << idle.getPixelAt(kArcX, kArcY).toDisplayString(true);

    MovePointer({60, 60});
    const auto hovered = Shot("knob-hovered");
    EXPECT_TRUE(IsAccent(hovered.getPixelAt(kArcX, kArcY))) << hovered.getPixelAt(kArcX, kArcY).toDisplayString(true);

    MovePointer({380, 190});
    const auto background = CurrentThemePalette().background;
    // The ring: the box enlarged by min(22 - r - 0.5, 6) = 4.7, straight below the centre where no arc runs.
    EXPECT_TRUE(testing::PixelNear(Shot("unfocused"), 60, 60 + 21, background, 3));
    panel.knob.grabKeyboardFocus();
    PumpMessages(100);
    ASSERT_TRUE(panel.knob.hasKeyboardFocus(true));
    const auto focused = Shot("knob-focused");
    EXPECT_TRUE(IsAccent(focused.getPixelAt(60, 60 + 21))) << focused.getPixelAt(60, 60 + 21).toDisplayString(true);
}

TEST_F(LookAndFeelWindow, TheValueTextShowsItsFieldWhenThePointerReachesIt)
{
    // The text box: (20, 100, 80, 20) in the panel; its frame's body is the palette's surface.
    MovePointer({380, 190});
    const auto p = CurrentThemePalette();
    EXPECT_TRUE(testing::PixelNear(Shot("value-idle"), 23, 110, p.background, 3));
    MovePointer({60, 110});
    EXPECT_TRUE(testing::PixelNear(Shot("value-hovered"), 23, 110, p.surface, 3));
}

TEST_F(LookAndFeelWindow, AFocusedTextEditorDrawsTheFocusedOutline)
{
    panel.editor.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF808080u));
    panel.editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xFF00FF00u));
    MovePointer({380, 190});
    EXPECT_FALSE(IsGreen(Shot("editor-idle").getPixelAt(275, 20)));
    panel.editor.grabKeyboardFocus();
    PumpMessages(100);
    ASSERT_TRUE(panel.editor.hasKeyboardFocus(true));
    EXPECT_TRUE(IsGreen(Shot("editor-focused").getPixelAt(275, 20)));
}

} // namespace
} // namespace kestrune::desktop
