/*
 * Gets pictures of the UI, checks them and counts repaints. Images come from painting a component
 * or a function offscreen, or from a capture of the X root window by an external command. The
 * pixel checks and SavePng work on an image from either source, while the repaint counter needs no
 * image.
 */
#include "ui/testing/Snapshot.h"

#include <cstdlib>

namespace kestrune::desktop::testing {

juce::Image Snapshot(juce::Component& component, float scale)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

juce::Image PaintInto(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        // The inner scope ends the Graphics, and with it any pending drawing, before the image is
        // handed out.
        juce::Graphics g(image);
        paint(g);
    }
    return image;
}

juce::Image ScreenShot(juce::Rectangle<int> area)
{
    juce::TemporaryFile png(".png");
    // An area 300 wide and 200 high at (10, 20) becomes 300x200+10+20.
    const auto geometry = juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+"
                        + juce::String(area.getX()) + "+" + juce::String(area.getY());
    juce::ChildProcess import;
    if (!import.start(juce::StringArray{"import", "-window", "root", "-crop", geometry, "+repage",
                                        png.getFile().getFullPathName()}))
        return {};
    import.waitForProcessToFinish(20000);
    if (import.getExitCode() != 0)
        return {};
    // The picture is decoded here, before `png` goes out of scope and deletes its file.
    return juce::ImageFileFormat::loadFrom(png.getFile());
}

juce::File ArtefactFolder() { return juce::File(KESTRUNE_UI_ARTEFACT_DIR); }

juce::File SavePng(const juce::Image& image, const juce::String& name)
{
    auto folder = ArtefactFolder();
    folder.createDirectory();
    // Other characters are dropped, not replaced: "a/b" and "ab" both end up as ab.png, and the
    // later one replaces the earlier.
    const auto safeName = name.retainCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
    auto file = folder.getChildFile(safeName + ".png");
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    // ADD_FAILURE marks the test as failed but does not stop it, so the path is returned even when
    // nothing was written.
    if (!out.openedOk() || !png.writeImageToStream(image, out))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
    return file;
}

::testing::AssertionResult PixelNear(const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    if (!image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";
    const auto actual = image.getPixelAt(x, y);
    // The limit is inclusive: with tolerance 2, an expected 128 accepts 126 to 130. Alpha is held
    // to it like the colours.
    const auto far = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    if (far(actual.getAlpha(), expected.getAlpha()) || far(actual.getRed(), expected.getRed())
        || far(actual.getGreen(), expected.getGreen()) || far(actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString(true)
                                             << ", expected " << expected.toDisplayString(true) << " within "
                                             << tolerance;
    return ::testing::AssertionSuccess();
}

juce::Rectangle<int> PaintedBounds(const juce::Image& image, int minAlpha)
{
    // The bounds start inside out, so the first matching pixel sets all four; `right` still at -1
    // means there was none.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > minAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    // Both edges are inclusive, hence the + 1: pixels at (3, 5) and (7, 6) give x 3, y 5, width 5,
    // height 2.
    return {left, top, right - left + 1, bottom - top + 1};
}

RepaintCounter& CountRepaints(juce::Component& component)
{
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage(counter);
    // Installing a cached image makes JUCE repaint the component, which may already have been
    // counted. The returned reference lasts only until the component is destroyed or its cached
    // image is replaced.
    counter->Reset();
    return *counter;
}

bool RepaintCounter::invalidateAll()
{
    ++count;
    // True lets JUCE carry the repaint on to the parents; false would stop it here.
    return true;
}

bool RepaintCounter::invalidate(const juce::Rectangle<int>&)
{
    ++count;
    return true;
}

} // namespace kestrune::desktop::testing
