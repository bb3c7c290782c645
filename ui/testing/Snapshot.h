#pragma once
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop::testing {

// The component painted into an image of its own size (no window needed).
juce::Image Snapshot(juce::Component& component, float scale = 1.0f);
// A transparent ARGB image to paint into, and the image a painter leaves in it.
juce::Image PaintInto(int width, int height, const std::function<void(juce::Graphics&)>& paint);

// What the X server shows in `screenArea` (ImageMagick's import of the root window): real
// windows as a user sees them, under Xvfb. Invalid when the capture failed.
juce::Image ScreenShot(juce::Rectangle<int> screenArea);

// Writes `image` as <name>.png into the build tree's folder of UI pictures for review by eye;
// returns the file written.
juce::File SavePng(const juce::Image& image, const juce::String& name);
juce::File ArtefactFolder();

// Whether the pixel at (x, y) matches `expected` within `tolerance` per channel (0..255).
::testing::AssertionResult PixelNear(const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2);
// The smallest rectangle holding every pixel whose alpha exceeds `minAlpha`; empty when none does.
juce::Rectangle<int> PaintedBounds(const juce::Image& image, int minAlpha = 0);

// Counts the repaints a component asks for, with no window: it rides on the component's cached
// image slot, which JUCE tells of every repaint of a visible component. The component owns it.
class RepaintCounter : public juce::CachedComponentImage {
public:
    int Count() const { return count; }
    void Reset() { count = 0; }

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>&) override;
    void releaseResources() override {}

private:
    int count = 0;
};

// Installs a counter on `component` (replacing any cached image) and returns it, at zero.
RepaintCounter& CountRepaints(juce::Component& component);

} // namespace kestrune::desktop::testing
