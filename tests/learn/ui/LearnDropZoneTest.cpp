// The learn drop zone: clicks, and probes of what it paints in each state.
#include "learn/ui/LearnDropZone.h"

#include "ui/common/ThemePalette.h"
#include "ui/testing/Snapshot.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrune::desktop {
namespace {

// Lays the zone out anew at the given size but leaves its state, phase and hover alone, so two
// calls differ only by what the test changed in between.
juce::Image Paint(LearnDropZone& zone, int width, int height)
{
    zone.setBounds(0, 0, width, height);
    return testing::Snapshot(zone);
}

bool SamePixel(const juce::Image& a, const juce::Image& b, int x, int y)
{
    return a.getPixelAt(x, y).getARGB() == b.getPixelAt(x, y).getARGB();
}

// The rows in which two images of one size differ.
std::set<int> DifferingRows(const juce::Image& a, const juce::Image& b)
{
    std::set<int> rows;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!SamePixel(a, b, x, y))
                rows.insert(y);
    return rows;
}

// Sum of the red, green and blue differences, from 0 to 765; alpha is left out. It serves to tell
// which of two colours is nearer to a third.
int ColourDistance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
}

TEST(LearnDropZone, AClickChoosesAFileOnlyWhenIdleWithACallback)
{
    struct Row {
        bool learning;
        bool callback;
        int expectedCalls;
    };
    // All four combinations of learning and callback. In the rows without a callback, onChooseFile
    // stays empty and a click has to cope with that.
    for (const auto row : {Row{false, true, 1}, Row{true, true, 0}, Row{false, false, 0}, Row{true, false, 0}}) {
        LearnDropZone zone;
        zone.setBounds(0, 0, 300, 200);
        int calls = 0;
        if (row.callback)
            zone.onChooseFile = [&] { ++calls; };
        zone.SetState(row.learning, "");
        testing::Click(zone, {150, 100});
        testing::Click(zone, {3, 3}, juce::ModifierKeys::rightButtonModifier); // any position, any button
        // Two clicks per row, so an idle zone with a callback counts 2 and the others 0.
        EXPECT_EQ(calls, 2 * row.expectedCalls) << row.learning << row.callback;
    }
}

TEST(LearnDropZone, TheScanLineSweepsDownFromAreaTopPlus30)
{
    // 200 high: the area is 198 high from y 1, so the line sweeps 138 px: y = 31 + (|phase| x 38 mod 138).
    LearnDropZone zone;
    zone.SetState(true, "Analyzing kick.wav");
    zone.SetPhase(1.0f);
    const auto atOne = Paint(zone, 300, 200);
    zone.SetPhase(-1.0f);
    EXPECT_TRUE(DifferingRows(atOne, Paint(zone, 300, 200)).empty()) << "a negative phase moves it like its size";
    zone.SetPhase(2.0f);
    // Phase 1 puts the line at 31 + 38 = 69 and phase 2 at 31 + 76 = 107. The row it left and the
    // row it reached are the whole difference, so the line is one pixel high and nothing else
    // moves with the phase.
    EXPECT_EQ(DifferingRows(atOne, Paint(zone, 300, 200)), (std::set<int>{69, 107}));
    zone.SetPhase(5.0f); // 190 mod 138 = 52: started again at the top
    EXPECT_EQ(DifferingRows(atOne, Paint(zone, 300, 200)), (std::set<int>{69, 83}));

    // The line runs from area left + 30 to area right - 30.
    zone.SetPhase(1.0f);
    // Both images share the message, size and phase, so what differs on row 69 comes from the
    // learning state.
    zone.SetState(false, "Analyzing kick.wav");
    const auto idle = Paint(zone, 300, 200);
    zone.SetState(true, "Analyzing kick.wav");
    const auto learning = Paint(zone, 300, 200);
    // The area spans x 1 to 299, so the line covers 31 up to 269. The probes sit just inside and
    // just outside both ends, leaving a little room for how the ends are drawn.
    EXPECT_FALSE(SamePixel(idle, learning, 31, 69));
    EXPECT_FALSE(SamePixel(idle, learning, 268, 69));
    EXPECT_TRUE(SamePixel(idle, learning, 29, 69));
    EXPECT_TRUE(SamePixel(idle, learning, 271, 69));
}

// At 60 high the area is 58 high, and the sweep of 58 - 60 = -2 leaves no room to move. The
// position must then stay fixed at 1 + 30 = 31 instead of being taken modulo a negative length.
TEST(LearnDropZone, InALowZoneTheScanLineStaysAtAreaTopPlus30)
{
    LearnDropZone zone;
    zone.SetState(false, "");
    const auto idle = Paint(zone, 300, 60);
    zone.SetState(true, "");
    zone.SetPhase(0.0f);
    const auto first = Paint(zone, 300, 60);
    // Fractions, a negative and a large phase, any of which would shift the line if the sweep were
    // still applied.
    for (const float phase : {0.013f, 0.5f, 0.99f, -7.3f, 123.4f}) {
        zone.SetPhase(phase);
        EXPECT_TRUE(DifferingRows(first, Paint(zone, 300, 60)).empty()) << phase;
    }
    // The columns stay clear of the line's ends at 31 and 269.
    for (int x = 40; x < 260; ++x) {
        EXPECT_FALSE(SamePixel(idle, first, x, 31)) << "the line at area top + 30, x " << x;
        EXPECT_TRUE(SamePixel(idle, first, x, 32)) << "nothing else below the title, x " << x;
    }
}

TEST(LearnDropZone, HoverTurnsTheFrameToTheAccent)
{
    LearnDropZone zone;
    const auto idle = Paint(zone, 300, 200);
    // The handler is called directly with a made-up event, so the result does not depend on where
    // the real pointer is.
    zone.mouseEnter({juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &zone, &zone,
                     juce::Time(), {}, juce::Time(), 1, false});
    const auto hovered = Paint(zone, 300, 200);
    // Read from the current theme, so the check holds under any palette: hovering only has to
    // bring the edge nearer to the accent.
    const auto palette = CurrentThemePalette();
    // The inner outline's top edge: the area (1, 1, 298, 198) inset by 10.
    EXPECT_LT(ColourDistance(hovered.getPixelAt(150, 11), palette.accent),
              ColourDistance(idle.getPixelAt(150, 11), palette.accent));
    zone.mouseExit({juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &zone, &zone,
                    juce::Time(), {}, juce::Time(), 1, false});
    // Leaving must restore the idle picture pixel for pixel.
    EXPECT_TRUE(DifferingRows(idle, Paint(zone, 300, 200)).empty());
}

TEST(LearnDropZone, AnEmptyMessageShowsTheInvitation)
{
    LearnDropZone zone;
    const auto empty = Paint(zone, 400, 300);
    // The invitation is spelled out here, so changing its wording in the zone means changing this
    // line as well.
    zone.SetState(false, "Kestrune will analyse, choose an architecture and return an editable patch.");
    EXPECT_TRUE(DifferingRows(empty, Paint(zone, 400, 300)).empty());

    zone.SetState(false, "Could not learn this file\nNot a RIFF WAV");
    const auto failed = Paint(zone, 400, 300);
    // The image is saved for viewing; no expectation reads it back.
    testing::SavePng(failed, "learn-drop-zone-error");
    // Only the body box (the area (1, 1, 398, 298) moved 44 right and 88 down, 310 x 122) changes.
    const juce::Rectangle<int> body(45, 89, 310, 122);
    // Counted because a zone that ignored the message would differ nowhere, and the loop alone
    // would then pass.
    int changed = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (!SamePixel(empty, failed, x, y)) {
                ++changed;
                EXPECT_TRUE(body.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(changed, 0);

    // The text ends in a multi-byte character, so it has to go through fromUTF8.
    zone.SetState(true, juce::String::fromUTF8("Analyzing kick.wav\nSearching Kestrune's synthesis space\xe2\x80\xa6"));
    zone.SetPhase(1.7f);
    testing::SavePng(Paint(zone, 400, 300), "learn-drop-zone-learning");
}

} // namespace
} // namespace kestrune::desktop
