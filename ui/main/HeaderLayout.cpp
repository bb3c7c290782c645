/*
 * Turns window sizes into rectangles for the header, the keyboard strip and the window's bands.
 * Each part is cut from what the parts before it left over, so the order of the cuts decides what
 * shrinks first in a small window.
 */
#include "ui/main/HeaderLayout.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

// A row that hands out slices from either end; a slice takes less when less is left.
struct HeaderRow {
    juce::Rectangle<int> rest;

    juce::Rectangle<int> Left(int width) { return rest.removeFromLeft(std::min(width, rest.getWidth())); }
    juce::Rectangle<int> Right(int width) { return rest.removeFromRight(std::min(width, rest.getWidth())); }
};

} // namespace

HeaderGeometry HeaderLayout(int width, bool notDesignView)
{
    HeaderGeometry g;
    g.compact = width < 1200;
    g.height = g.compact ? 96 : 64;
    const int rowHeight = g.compact ? 36 : 40;
    const int usable = std::max(width - 24, 0);

    g.logo = {14, 12 + (g.compact ? 2 : 4), 32, 32};
    HeaderRow row{{12, 12, usable, rowHeight}};
    // Slices whose result is dropped are gaps. This one clears the logo, which ends at x 46, so
    // the title starts at 48.
    row.Left(36);
    g.title = row.Left(g.compact ? 112 : 132);
    row.Left(12);
    g.design = row.Left(76);
    row.Left(4);
    g.perform = row.Left(84);
    row.Left(16);

    g.tools = row.Right(60);
    row.Right(12);
    g.redo = row.Right(84);
    row.Right(4);
    g.undo = row.Right(84);
    row.Right(12);
    if (notDesignView) {
        g.mutate = row.Right(74);
        row.Right(12);
    }

    // Compact mode starts a second row at y 56, 8 below the first. Otherwise the group continues
    // in a copy of what the first row has left.
    HeaderRow group = g.compact ? HeaderRow{{12, 56, usable, rowHeight}} : row;
    g.browse = group.Right(72);
    group.Right(4);
    g.saveButton = group.Right(48);
    group.Right(4);
    g.openButton = group.Right(48);
    group.Right(4);
    g.newButton = group.Right(44);
    group.Right(12);
    // The chooser is cut last and absorbs the shortage: at width 1200 outside the design view,
    // 1176 usable less 360 on the left, 342 on the right and 236 for the file buttons leaves 238
    // of the wanted 380.
    g.soundMenu = group.Left(g.compact ? 560 : 380);
    return g;
}

int KeyboardStripHeight(int width, bool keyboardShown, int keyHeight, bool chordDeckWanted)
{
    // At width 1000 with 162-pixel keys and the chord deck this gives 130 + 162 + 120 = 412; with
    // the keyboard hidden, 130.
    return (width < 1180 ? 130 : 88) + (keyboardShown ? keyHeight + (chordDeckWanted ? 120 : 6) : 0);
}

WindowBands LayOutWindowBands(juce::Rectangle<int> bounds, int headerHeight, int bottomBandHeight)
{
    WindowBands bands;
    auto area = bounds;
    bands.header = area.removeFromTop(std::min(headerHeight, area.getHeight()));
    // Content gets the remainder, so it vanishes first, then the status line: height 100 with a 64
    // header and an 88 bottom band leaves 36 for the bottom and nothing else.
    bands.bottom = area.removeFromBottom(std::min(bottomBandHeight, area.getHeight()));
    bands.status = area.removeFromBottom(std::min(kStatusLineHeight, area.getHeight()));
    bands.statusLine = {bands.status.getX() + 12, bands.status.getY(), std::max(bands.status.getWidth() - 24, 0),
                        bands.status.getHeight()};
    bands.content = area;
    return bands;
}

} // namespace kestrune::desktop
