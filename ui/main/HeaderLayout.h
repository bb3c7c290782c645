#pragma once
#include <juce_graphics/juce_graphics.h>

namespace kestrune::desktop {

// Where the header band puts its children for a window width. Below 1200 pixels the header is
// compact: two rows, the sound chooser and the file buttons on the second.
struct HeaderGeometry {
    int height = 64;
    bool compact = false;
    juce::Rectangle<int> logo, title, design, perform, newButton, openButton, saveButton, browse, soundMenu, undo, redo,
        mutate, tools; // mutate stays empty in the design view
};

HeaderGeometry HeaderLayout(int width, bool notDesignView);

// Height of the bottom band that holds the keyboard strip: taller on narrow windows, plus the
// keyboard (and the chord deck under it) while shown.
int KeyboardStripHeight(int width, bool keyboardShown, int keyHeight, bool chordDeckWanted);

inline constexpr int kStatusLineHeight = 18;

// The window's bands from top to bottom: header, content, status line, bottom band.
struct WindowBands {
    juce::Rectangle<int> header, content, status, bottom;
    juce::Rectangle<int> statusLine; // the status label inside its band
};

WindowBands LayOutWindowBands(juce::Rectangle<int> bounds, int headerHeight, int bottomBandHeight);

} // namespace kestrune::desktop
