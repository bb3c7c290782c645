/*
 * Paints the shaded surface of a body into the cached texture, column by column.
 * RenderSculptureTexture compares the key and size with the cache; on a miss it clears a new
 * image, walks forward through the outline segments, interpolates both edges at each column and
 * shades the rows between them. ShadeSculpturePixel works from its arguments alone, so equal input
 * gives equal pixels. Edges reads the caller's points in place and must not outlive them.
 */
#include "ui/common/SculptureTexture.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Gauss(float z) { return std::exp(-z * z); }

// Top and bottom of the body at one x, with their slopes (unit y per unit x).
struct EdgeSample {
    float top, bottom, topSlope, bottomSlope;
};

// The outline as two edges over the top edge's x values: top point i and point count - 1 - i.
class Edges {
public:
    explicit Edges(std::span<const juce::Point<float>> outline)
        : points(outline), half(static_cast<int>(outline.size() / 2))
    {
    }

    int Count() const { return half; }
    float X(int i) const { return points[static_cast<size_t>(Index(i))].x; }
    float Top(int i) const { return points[static_cast<size_t>(Index(i))].y; }
    // With an odd count the middle point belongs to neither edge: 33 points give half = 16, top
    // points 0 to 15 and bottom points 32 down to 17.
    float Bottom(int i) const { return points[points.size() - 1 - static_cast<size_t>(Index(i))].y; }

    // Woven bodies: a cubic Hermite curve between points i and i + 1, tangents from the neighbours.
    EdgeSample Hermite(int i, float f) const
    {
        const float dx = std::max(X(i + 1) - X(i), 1e-6f);
        // Weights of the two end heights and tangents: at f = 0 h00 is 1 and the rest are 0, at f
        // = 1 the same holds for h01, so the curve passes through both points.
        const float h00 = (2 * f - 3) * f * f + 1, h10 = ((f - 2) * f + 1) * f, h01 = (3 - 2 * f) * f * f,
                    h11 = (f - 1) * f * f;
        const float d00 = 6 * f * f - 6 * f, d10 = 3 * f * f - 4 * f + 1, d01 = 6 * f - 6 * f * f, d11 = 3 * f * f - 2 * f;
        const auto curve = [&](float (Edges::*y)(int) const, float& value, float& slope) {
            // At either end Index clamps the missing neighbour, which leaves a one-sided
            // difference instead of a read outside the points.
            const float m0 = ((this->*y)(i + 1) - (this->*y)(i - 1)) / std::max(X(i + 1) - X(i - 1), 1e-6f);
            const float m1 = ((this->*y)(i + 2) - (this->*y)(i)) / std::max(X(i + 2) - X(i), 1e-6f);
            const float y0 = (this->*y)(i), y1 = (this->*y)(i + 1);
            value = h00 * y0 + h10 * dx * m0 + h01 * y1 + h11 * dx * m1;
            slope = (d00 * y0 + d10 * dx * m0 + d01 * y1 + d11 * dx * m1) / dx;
        };
        EdgeSample s{};
        curve(&Edges::Top, s.top, s.topSlope);
        curve(&Edges::Bottom, s.bottom, s.bottomSlope);
        return s;
    }

    // The other styles: straight lines between the points, slopes over the wider neighbourhood.
    EdgeSample Linear(int i, float f) const
    {
        const float span = std::max(X(i + 2) - X(i - 1), 0.0001f);
        return {Top(i) + (Top(i + 1) - Top(i)) * f, Bottom(i) + (Bottom(i + 1) - Bottom(i)) * f,
                (Top(i + 2) - Top(i - 1)) / span, (Bottom(i + 2) - Bottom(i - 1)) / span};
    }

private:
    int Index(int i) const { return std::clamp(i, 0, half - 1); }

    std::span<const juce::Point<float>> points;
    int half;
};

std::uint8_t Channel(float value) { return static_cast<std::uint8_t>(std::lround(Clamp01(value) * 255.0f)); }

} // namespace

SculptureRenderCounts& SculptureRenderCounters()
{
    static SculptureRenderCounts counts;
    return counts;
}

ShadedPixel ShadeSculpturePixel(float x, float v, float slope, SculptureStyle style, bool silver)
{
    x = Clamp01(x);
    v = std::clamp(v, -1.0f, 1.0f);
    // Treats the cross-section as a half circle facing the viewer: v = 0 gives 1, v = 0.6 gives
    // 0.8 and either edge gives 0.
    const float nz = std::sqrt(std::max(1.0f - v * v, 0.0f));
    const float phase = 10.2f * x + 0.45f;
    const float s1 = std::sin(phase);
    const float ridgeCentre = 0.19f * s1 - 0.28f;
    const float ridge = Gauss((v - ridgeCentre) * 4.0f);
    // The limit keeps a steep outline from swamping the other two components: away from the ridge,
    // slope 1 would give -1.5 and is held at -0.88.
    const float ny = std::clamp(0.13f * std::cos(phase) * ridge - 1.5f * slope, -0.88f, 0.88f);
    const float nv = (v - ridgeCentre) * ridge * 0.52f - v;
    const float length = std::sqrt(nv * nv + ny * ny + nz * nz + 0.0001f);

    // Both lights come from above: without slope, d1 is about 0.62 at the top edge and is clamped
    // to 0 at the bottom.
    const float d1 = Clamp01((0.62f * nv - 0.36f * ny + 0.7f * nz) / length);
    const float d2 = Clamp01((0.68f * nv - 0.32f * ny + 0.66f * nz) / length);
    const float spec1 = std::pow(d2, 10.0f), spec2 = std::pow(d2, 42.0f);
    const float rim = std::pow(1.0f - nz, 3.2f);

    const float eLow = Gauss((v + 0.79f - 0.045f * s1) / 0.12f);
    const float eMid = Gauss((v - 0.34f) / 0.26f);
    const float lit = 1.06f * (0.43f * spec2 + 0.54f * spec1 + 0.35f * eLow) + 0.19f * d1 + 0.022f + 0.15f * rim -
                      0.045f * eMid;

    const float stripeV = (style == SculptureStyle::Partials ? 82.0f : 68.0f) * v;
    const float stripeX = style == SculptureStyle::Operator ? 23.0f : 11.0f;
    // The high power thins the cosine waves to fine lines, and the d1 factor fades them where the
    // body is in shade.
    const float stripes = std::pow(0.5f * std::cos(6.0f * std::sin(stripeX * x + 4.0f * v) + stripeV) + 0.5f, 22.0f) *
                          (0.11f * d1 + 0.025f);

    float accent = 0.0f;
    switch (style) {
    case SculptureStyle::Woven: accent = 0.08f * Gauss((v - 0.16f * std::sin(13.0f * x)) / 0.095f); break;
    case SculptureStyle::Wave: accent = 0.075f * Gauss((v + 0.12f * std::sin(15.0f * x)) / 0.13f); break;
    case SculptureStyle::Operator:
        accent = 0.1f * Gauss((v - 0.34f * std::sin(17.0f * x + 1.6f)) / 0.067f) +
                 0.14f * Gauss((v + 0.22f * std::sin(25.0f * x)) / 0.075f);
        break;
    // Peaks where the sine crosses zero, so bands stand across the body about every 0.068 of x.
    case SculptureStyle::Partials: accent = 0.11f * Gauss(std::sin(46.0f * x) / 0.17f) * (0.6f * d1 + 0.4f); break;
    }

    const float tone = Clamp01(lit + stripes + accent);
    const float vv = Clamp01(0.5f * v + 0.5f);
    const float base = silver ? 0.48f * tone + 0.075f : 0.96f * tone + 0.022f;
    const float cool = silver ? 0.025f : 0.047f;
    // Red falls by up to 16 % towards the bottom while blue gains, so the body cools downwards.
    return {Clamp01((1.0f - 0.16f * vv) * base), Clamp01((1.0f - 0.025f * vv) * base + (0.5f + 0.5f * d1) * cool),
            Clamp01((1.0f + 0.9f * vv) * cool + (1.0f + 0.055f * d1) * base),
            Clamp01(0.48f + 0.2f * d1 + 0.17f * rim + 0.14f * spec1 + (silver ? 0.12f : 0.0f))};
}

void RenderSculptureTexture(SculptureRenderCache& cache, std::span<const juce::Point<float>> points, int width,
                            int height, SurfaceTheme theme, SculptureStyle style)
{
    if (width <= 0 || height <= 0 || points.size() < 32)
        return;
    const auto key = HashSculptureShape(points, theme, style, width, height);
    if (key == cache.textureKey && width == cache.textureWidth && height == cache.textureHeight && cache.texture.isValid())
        return;

    ++SculptureRenderCounters().textures;
    cache.texture = juce::Image(juce::Image::ARGB, width, height, true);
    cache.textureKey = key;
    cache.textureWidth = width;
    cache.textureHeight = height;

    const Edges edges(points);
    const int last = edges.Count() - 1;
    // Negating the less-than also catches a NaN end point. The cleared image stays cached under
    // its key, so the same outline is not tried again.
    if (!(edges.X(0) < edges.X(last)))
        return;
    const bool silver = theme == SurfaceTheme::Silver;
    juce::Image::BitmapData pixels(cache.texture, juce::Image::BitmapData::writeOnly);
    int segment = 0;
    for (int px = 0; px < width; ++px) {
        const float fx = (static_cast<float>(px) + 0.5f) / static_cast<float>(width);
        if (fx < edges.X(0) || fx > edges.X(last))
            continue;
        // fx grows with px, so the segment moves forward only; stopping at last - 1 keeps segment
        // + 1 on the outline.
        while (segment < last - 1 && fx >= edges.X(segment + 1))
            ++segment;
        const float f = Clamp01((fx - edges.X(segment)) / std::max(edges.X(segment + 1) - edges.X(segment), 1e-6f));
        const auto edge = style == SculptureStyle::Woven ? edges.Hermite(segment, f) : edges.Linear(segment, f);
        // Skips columns where the edges meet or cross, which also keeps halfSpan from being zero
        // in the division below.
        if (edge.bottom - edge.top < 0.001f)
            continue;

        const float h = static_cast<float>(height);
        const int firstRow = std::max(static_cast<int>(std::floor(h * edge.top - 1.0f)), 0);
        const int lastRow = std::min(static_cast<int>(std::ceil(h * edge.bottom + 1.0f)), height - 1);
        const float middle = 0.5f * (edge.top + edge.bottom), halfSpan = 0.5f * (edge.bottom - edge.top);
        for (int py = firstRow; py <= lastRow; ++py) {
            const float fy = (static_cast<float>(py) + 0.5f) / h;
            // Distance to the nearer edge in pixels plus a half: a pixel centre on the edge gets
            // 0.5, one half a pixel inside gets 1.
            const float coverage = Clamp01(std::min(fy - edge.top, edge.bottom - fy) * h + 0.5f);
            if (coverage <= 0.0f)
                continue;
            const float v = std::clamp((fy - middle) / halfSpan, -1.0f, 1.0f);
            const float w = 0.5f * (v + 1.0f);
            // Blends the edge slopes by depth and converts them from unit to pixel proportions:
            // 0.5 in a 200 x 50 texture becomes 0.125.
            const float slope = ((1.0f - w) * edge.topSlope + w * edge.bottomSlope) * h / std::max(width, 1);
            const auto shade = ShadeSculpturePixel(fx, v, slope, style, silver);
            const int a = Channel(shade.alpha * coverage);
            // The shift replaces a division by 255 and cannot exceed a, as premultiplied pixels
            // require: 255 at a = 255 gives 254.
            const auto premultiply = [a](float c) { return static_cast<std::uint8_t>((Channel(c) * a + 127) >> 8); };
            reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(px, py))
                ->setARGB(static_cast<std::uint8_t>(a), premultiply(shade.red), premultiply(shade.green),
                          premultiply(shade.blue));
        }
    }
}

} // namespace kestrune::desktop
