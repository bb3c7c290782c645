#pragma once
// Pixel probes shared by the painting tests of the look-and-feel and the sculpture drawing.
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>

namespace kestrune::desktop::test {

// The modulation violet (0xFFB394FF), alone or over a dark knob.
inline bool IsViolet(juce::Colour c)
{
    return c.getAlpha() > 100 && c.getBlue() > 150 && c.getRed() > 100 && c.getBlue() > c.getGreen() + 40;
}
// The pure green the tests give a control as its own colour.
inline bool IsGreen(juce::Colour c) { return c.getAlpha() > 100 && c.getGreen() > 140 && c.getRed() < 110; }

// Whether some pixel within `radius` of `centre` passes `test`.
template <typename Test>
bool AnyNear(const juce::Image& image, juce::Point<float> centre, float radius, Test test)
{
    for (int y = static_cast<int>(centre.y - radius); y <= static_cast<int>(centre.y + radius); ++y)
        for (int x = static_cast<int>(centre.x - radius); x <= static_cast<int>(centre.x + radius); ++x)
            if (x >= 0 && y >= 0 && x < image.getWidth() && y < image.getHeight() &&
                centre.getDistanceFrom({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}) <= radius &&
                test(image.getPixelAt(x, y)))
                return true;
    return false;
}

// Whether two images of one size hold the same bytes, row by row.
inline bool IdenticalPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = static_cast<size_t>(da.width * da.pixelStride);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), rowBytes) != 0)
            return false;
    return true;
}

// The point at angle t (clockwise from straight up) and radius r around c.
inline juce::Point<float> OnCircle(juce::Point<float> c, float r, float t)
{
    return {c.x + r * std::sin(t), c.y - r * std::cos(t)};
}

} // namespace kestrune::desktop::test
