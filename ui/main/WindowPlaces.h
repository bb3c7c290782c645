#pragma once
#include "ui/main/HeaderLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace kestrune::desktop {

// What the main window's layout depends on besides its children: the size, the header and bottom
// band heights, the user's layout sizes and the view flags.
struct WindowPlacesInput {
    int width = 0, height = 0;
    int headerHeight = 64;
    int bottomBandHeight = 88;
    int browserWidth = 258;
    int keyHeight = 162;
    bool performView = true, classicView = false, modellingShown = false;
    bool detailsShown = false, routingShown = false, learnMode = false;
    bool browserShown = false, keyboardShown = false, layoutEditing = false;
    bool chordDeckWanted = false;

    bool DesignView() const { return !performView && !classicView && !modellingShown; }
};

// Where the window puts everything outside the header, the keyboard strip and the inspector.
// Rectangles of children that are hidden stay empty.
struct WindowPlaces {
    WindowBands bands;
    juce::Rectangle<int> browser;
    bool browserOverlay = false; // the browser floats over the playing surface
    juce::Rectangle<int> content; // the performance viewport and the modelling views
    bool sidePanel = false;       // the inspector, the patch bay or LEARN takes the content area
    bool routingOverlay = false;  // the patch bay floats over the design view
    juce::Rectangle<int> backButton, surfaceSelector; // the side panel's top bar
    juce::Rectangle<int> panel;   // the content area below that bar
    juce::Rectangle<int> routingDeck;
    juce::Rectangle<int> closeRouting; // the back button as the floating patch bay's close button
    juce::Rectangle<int> keyboardHandle, browserHandle;
    juce::Rectangle<int> learnZone;
};

WindowPlaces PlaceWindow(const WindowPlacesInput& in);

// The expression editor: beside the design view's playing surface, else centred in the window;
// never larger than 760 x 650.
juce::Rectangle<int> ExpressionWindowBounds(bool designView, juce::Rectangle<int> viewport, int width, int height);

// The chord sketchpad: centred below the header, at most 1120 wide.
juce::Rectangle<int> SketchpadBounds(int width, int height, int headerHeight);

inline constexpr int kLayoutHandleSize = 20;

} // namespace kestrune::desktop
