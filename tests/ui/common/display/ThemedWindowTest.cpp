// A real top-level window under Xvfb draws in the theme: what the X server shows is the panel
// background and frame, read back from a screenshot.
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/PanelPainters.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// The frame is inset by 40 on each side. In the 640 x 400 panel it runs from 40 to 600 across and
// from 40 to 360 down, which fixes the sample points below.
struct FramedPanel : juce::Component {
    void paint(juce::Graphics& g) override
    {
        g.fillAll(CurrentThemePalette().background);
        PaintPanelFrame(g, getLocalBounds().reduced(40).toFloat());
    }
};

TEST(ThemedWindow, TheScreenShowsThePaletteOfTheTheme)
{
    KestruneLookAndFeel lookAndFeel;
    juce::DocumentWindow window("Kestrune", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setLookAndFeel(&lookAndFeel);
    window.setUsingNativeTitleBar(true);
    auto* panel = new FramedPanel();
    // The size must be set before the panel is handed over, because the window fits itself to its
    // content. From then on the window owns the panel and deletes it.
    panel->setSize(640, 400);
    window.setContentOwned(panel, true);
    window.setTopLeftPosition(100, 80);
    window.setVisible(true);
    testing::PumpMessages(300);
    ASSERT_TRUE(window.isShowing());

    const auto shot = testing::ScreenShot(panel->getScreenBounds());
    ASSERT_TRUE(shot.isValid()) << "ImageMagick's import could not read the screen";
    testing::SavePng(shot, "themed-window");
    const auto p = CurrentThemePalette();
    EXPECT_TRUE(testing::PixelNear(shot, 10, 10, p.background, 2)) << "outside the frame";
    // The point (320, 320) lies 40 pixels above the frame's bottom edge, well clear of its border.
    EXPECT_TRUE(testing::PixelNear(shot, 320, 380 - 60, p.surface, 3)) << "low in the frame's body";
    window.setLookAndFeel(nullptr);
}

} // namespace
} // namespace kestrune::desktop
