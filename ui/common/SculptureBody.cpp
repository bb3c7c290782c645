/*
 * Paints a shaded body inside an outline, then lays an optional highlight over it. The outline is
 * one list of points: the first half is the top edge, the second half runs back along the bottom,
 * and the line builders and the highlight rely on that pairing. Woven bodies are normally rendered
 * into an image in the caller's cache and reused while its keys match; other bodies are drawn
 * directly. The highlight is left out of the keys and painted on each call, so moving it does not
 * render the body again.
 */
#include "ui/common/SculptureBody.h"

#include "ui/common/SculptureTexture.h"
#include "ui/common/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {
namespace {

constexpr std::uint64_t kHashStart = 0x14650FB0739D0383ull;
constexpr std::uint64_t kHashPrime = 0x100000001B3ull;
constexpr float kPi = 3.14159265358979f;

// The multiplication after each xor makes the order count: the same values mixed in another order
// generally give another key.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * kHashPrime; }

// z rounded to the nearest integer, as the key's bits; values beyond 2^62 saturate.
std::uint64_t Quantised(double z)
{
    // llround has no defined result for values outside the 64-bit range, so they are clamped
    // first. NaN would pass through the clamp, so callers must hand in finite values.
    constexpr double kLimit = 4.6e18;
    return static_cast<std::uint64_t>(std::llround(std::clamp(z, -kLimit, kLimit)));
}

// A bell curve: 1 at z = 0 and about 0.37 at z = 1 or -1. The drawing code uses it to fade lines
// away from a preferred position.
float Gauss(float z) { return std::exp(-z * z); }

// The outline split into its two edges and mapped into the drawing area.
struct Outline {
    // A view and not a copy, so the caller's points must outlive the Outline.
    std::span<const juce::Point<float>> points;
    juce::Rectangle<float> area;

    size_t Half() const { return points.size() / 2; }
    float X(size_t i) const { return points[i].x; }
    float Top(size_t i) const { return points[i].y; }
    // The bottom edge is stored backwards: with 32 points, top point 0 pairs with point 31 and top
    // point 15 with point 16. With an odd count the middle point belongs to neither edge.
    float Bottom(size_t i) const { return points[points.size() - 1 - i].y; }
    juce::Point<float> Map(float x, float y) const
    {
        return {x * area.getWidth() + area.getX(), y * area.getHeight() + area.getY()};
    }
};

// A path through every `step`-th top point from point 0; `unitPoint(x, top, bottom)` places each
// in unit coordinates from that point's x and the body's edges there.
template <typename UnitPoint>
juce::Path EdgeLine(const Outline& o, size_t step, UnitPoint unitPoint)
{
    juce::Path path;
    // The last top point is reached only if `step` divides Half() - 1: with 16 top points, step 3
    // ends on point 15 and step 2 on point 14.
    for (size_t i = 0; i < o.Half(); i += step) {
        const juce::Point<float> u = unitPoint(o.X(i), o.Top(i), o.Bottom(i));
        const auto p = o.Map(u.x, u.y);
        if (i == 0)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
    }
    return path;
}

struct LineColours {
    juce::Colour line, second;
};

LineColours LineColoursFor(SurfaceTheme theme)
{
    if (theme == SurfaceTheme::Silver)
        return {juce::Colour(0xFF314956u), juce::Colour(0xFF586C77u)};
    return {juce::Colour(0xFFEEF7FFu), juce::Colour(0xFF90B7D6u)};
}

// `outline` is closed for filling; `top` stays open, so that stroking it adds no line from its end
// back to its start. The body and the highlight share both.
struct BodyPaths {
    juce::Path outline, top;
};

BodyPaths BuildPaths(const Outline& o)
{
    BodyPaths paths;
    for (size_t i = 0; i < o.points.size(); ++i) {
        const auto p = o.Map(o.points[i].x, o.points[i].y);
        if (i == 0)
            paths.outline.startNewSubPath(p);
        else
            paths.outline.lineTo(p);
    }
    paths.outline.closeSubPath();
    for (size_t i = 0; i < o.Half(); ++i) {
        const auto p = o.Map(o.X(i), o.Top(i));
        if (i == 0)
            paths.top.startNewSubPath(p);
        else
            paths.top.lineTo(p);
    }
    return paths;
}

struct BodySettings {
    SurfaceTheme theme;
    SculptureStyle style;
    bool reducedDetail;
    float alphaScale;
};

// Shadow, texture, contour bands, filaments and the lit top edge, in the area's coordinates.
void RenderSculptureBody(juce::Graphics& g, const Outline& o, const BodyPaths& paths, juce::Rectangle<int> pixels,
                         const BodySettings& s, SculptureRenderCache& cache)
{
    const float alphaScale = s.alphaScale;
    const auto colours = LineColoursFor(s.theme);
    const auto& area = o.area;

    // Three shifted copies of the outline overlap into a soft shadow, darkest near the body where
    // all three cover each other.
    const float shadowDrop[] = {10.0f, 5.0f, 2.0f}, shadowAlpha[] = {0.18f, 0.085f, 0.085f};
    for (int k = 0; k < 3; ++k) {
        g.setColour(juce::Colours::black.withAlpha(shadowAlpha[k] * alphaScale));
        g.fillPath(paths.outline, juce::AffineTransform::translation(0.0f, shadowDrop[k]));
    }

    // Large bodies get a texture of half the size, which is stretched when drawn: 401 x 200 pixels
    // become 201 x 100. A Woven body with reduced detail keeps the full size.
    const bool fullSize = s.style == SculptureStyle::Woven && s.reducedDetail;
    const bool large = pixels.getWidth() > 320 || pixels.getHeight() > 240;
    const int textureWidth = large && !fullSize ? std::max((pixels.getWidth() + 1) / 2, 1) : pixels.getWidth();
    const int textureHeight = large && !fullSize ? std::max((pixels.getHeight() + 1) / 2, 1) : pixels.getHeight();
    RenderSculptureTexture(cache, o.points, textureWidth, textureHeight, s.theme, s.style);
    if (cache.texture.isValid()) {
        // The opacity and the resampling quality must not carry over to what is drawn next, so
        // they end with this scope.
        juce::Graphics::ScopedSaveState saved(g);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.setOpacity(alphaScale);
        g.drawImage(cache.texture, pixels.toFloat());
    }

    const bool woven = s.style == SculptureStyle::Woven;
    const int bands = s.reducedDetail ? 12 : (woven ? 68 : 30);
    const float waveAmount = woven ? 0.092f : (s.style == SculptureStyle::Operator ? 0.055f : 0.034f);
    const float waveRate = s.style == SculptureStyle::Operator ? 24.0f : 13.0f;
    for (int j = 0; j < bands; ++j) {
        // Strictly between 0 and 1, so that no band starts out on an edge: 12 bands run from 1/13
        // to 12/13.
        const float t = static_cast<float>(j + 1) / static_cast<float>(bands + 1);
        const auto band = EdgeLine(o, s.reducedDetail ? 3 : 2, [&](float x, float top, float bottom) {
            // sin(pi x) is 0 at both ends of the body, so the wave dies out there, while 0.31 per
            // band shifts its phase from one band to the next. The clamp keeps each band between
            // the top and bottom edges.
            const float f = std::clamp(
                t + std::sin(x * waveRate + 0.31f * static_cast<float>(j)) * waveAmount * std::sin(kPi * x), 0.001f,
                0.999f);
            return juce::Point<float>(x, top + (bottom - top) * f);
        });
        // Before the alpha scale, strength peaks at about 0.315 near t = 0.19, has a smaller peak
        // of 0.1 near t = 0.8 and falls to 0.025 away from both. Bands from about t = 0.06 to 0.32
        // also get the thicker stroke.
        const float e1 = Gauss((t - 0.19f) / 0.14f);
        const float strength = (0.29f * e1 + 0.025f + 0.075f * Gauss((t - 0.8f) / 0.11f)) * alphaScale;
        juce::ColourGradient gradient(colours.line.withAlpha(0.52f * strength), area.getTopLeft(),
                                      colours.line.withAlpha(strength),
                                      {area.getX() + 0.63f * area.getWidth(), area.getBottom()}, false);
        gradient.addColour(0.41, colours.line.brighter(0.15f).withAlpha(std::min(1.25f * strength, 1.0f)));
        gradient.addColour(0.8, colours.second.withAlpha(0.52f * strength));
        g.setGradientFill(gradient);
        g.strokePath(band, juce::PathStrokeType(e1 > 0.4f ? 0.77f : 0.44f));
    }

    if (woven && !s.reducedDetail) {
        // Two families of 18 filaments with the sign of the sway reversed. The first covers levels
        // from about 0.11 to 0.49 of the body's thickness, the second from about 0.48 to 0.84.
        for (int k = 0; k < 2; ++k) {
            const float sign = k == 0 ? -1.0f : 1.0f;
            const auto base = k == 0 ? colours.line : colours.second;
            for (int m = 1; m <= 18; ++m) {
                const float u = static_cast<float>(m) / 19.0f;
                const float level = k == 0 ? 0.09f + 0.42f * u : 0.46f + 0.4f * u;
                const auto filament = EdgeLine(o, 2, [&](float x, float top, float bottom) {
                    const float bulge = std::sin(kPi * x);
                    // Measured against the area's height and not the body's thickness, and not
                    // clamped as the bands are, so a filament can pass the edges where the body is
                    // thin.
                    const float sway = sign * std::sin(11.3f * x + 2.4f * u + 1.4f * static_cast<float>(k)) * bulge *
                                       (0.048f * u + 0.055f);
                    return juce::Point<float>(x + std::sin(15.0f * x + 4.0f * level) * 0.008f * sign * bulge,
                                              top + (bottom - top) * level + sway);
                });
                // Filaments near u = 0.37 are the brightest and, at a width of 0.68, the thickest;
                // the others thin out towards 0.36.
                const float e = Gauss((u - 0.37f) / 0.27f);
                const float a = (0.13f * e + 0.025f) * alphaScale;
                juce::ColourGradient gradient(base.withAlpha(0.24f * a), area.getTopLeft(), base.withAlpha(a),
                                              area.getBottomRight(), false);
                gradient.addColour(0.32, colours.line.withAlpha(std::min(1.2f * a, 1.0f)));
                gradient.addColour(0.76, base.withAlpha(0.65f * a));
                g.setGradientFill(gradient);
                g.strokePath(filament, juce::PathStrokeType(0.36f + 0.32f * e));
            }
        }
    }

    const float middle = area.getCentreY();
    // The light along the top edge has two bright spots, at 24 and 69 percent of the width, and
    // fades towards both ends.
    juce::ColourGradient edge(colours.line.withAlpha(0.09f * alphaScale), {area.getX(), middle},
                              colours.line.withAlpha(0.12f * alphaScale), {area.getRight(), middle}, false);
    edge.addColour(0.24, colours.line.withAlpha(0.82f * alphaScale));
    edge.addColour(0.43, colours.line.withAlpha(0.23f * alphaScale));
    edge.addColour(0.69, colours.line.withAlpha(0.7f * alphaScale));
    g.setGradientFill(edge);
    g.strokePath(paths.top, juce::PathStrokeType(0.92f));
}

// The settings part of a Woven body's key: everything that shapes its image except the outline.
std::uint64_t SettingsKey(const BodySettings& s, int pixelWidth, int pixelHeight, juce::Rectangle<float> area)
{
    // An empty point list is passed on purpose: the outline enters only the body key.
    auto key = HashSculptureShape({}, s.theme, s.style, pixelWidth, pixelHeight);
    key = Mix(key, s.reducedDetail ? 1u : 0u);
    // Values are keyed in fixed steps, 1/65536 for the alpha and 1/1024 for the area: an x of
    // 10.0001 gives 10240, just as 10.0 does.
    key = Mix(key, Quantised(static_cast<double>(s.alphaScale) * 65536.0));
    // The position is part of the key, so a body that moves is rendered again even if its size
    // stays the same.
    for (const float value : {area.getX(), area.getY(), area.getWidth(), area.getHeight()})
        key = Mix(key, Quantised(static_cast<double>(value) * 1024.0));
    return key;
}

void DrawHighlight(juce::Graphics& g, const Outline& o, const BodyPaths& paths, float highlight, float highlightX,
                   float alphaScale, juce::Colour tint)
{
    // Half() must be at least 1 or this wraps around; the minimum of 32 points in
    // DrawSculptureBody sees to that.
    const size_t last = o.Half() - 1;
    // The inner max keeps the bounds in order, because std::clamp is undefined when the upper one
    // lies below the lower.
    const float hx = std::clamp(highlightX, o.X(0), std::max(o.X(0), o.X(last)));
    size_t i = 0;
    // Finds the first top point at or beyond `hx`, which relies on x growing along the top edge;
    // the last point is the fallback.
    while (i < last && o.X(i) < hx)
        ++i;
    const auto& area = o.area;
    // The light is centred a fifth of the way down from the top edge to the bottom edge.
    const float cy = (o.Top(i) + 0.2f * (o.Bottom(i) - o.Top(i))) * area.getHeight() + area.getY();
    const float cx = area.getX() + hx * area.getWidth();
    const float radius = 0.14f * area.getWidth();

    g.setGradientFill(juce::ColourGradient(tint.withAlpha(0.68f * highlight * alphaScale), cx, cy,
                                           tint.withAlpha(0.0f), cx + radius, cy, true));
    // Filling the outline, not a circle, confines the glow to the body; past the radius the
    // gradient is fully transparent.
    g.fillPath(paths.outline);
    g.setGradientFill(juce::ColourGradient(tint.withAlpha(0.94f * highlight * alphaScale), cx, cy,
                                           tint.withAlpha(0.0f), cx + 0.8f * radius, cy, true));
    g.strokePath(paths.top, juce::PathStrokeType(1.3f));
}

} // namespace

// The `bodies` count grows each time a Woven body has to be rendered into its cache image.
SculptureRenderCounts SculptureRenderCountsSoFar() { return SculptureRenderCounters(); }

std::uint64_t HashSculptureShape(std::span<const juce::Point<float>> points, SurfaceTheme theme,
                                 SculptureStyle style, int width, int height)
{
    auto h = kHashStart;
    h = Mix(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(width)));
    h = Mix(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(height)));
    h = Mix(h, static_cast<std::uint64_t>(theme));
    h = Mix(h, static_cast<std::uint64_t>(style));
    for (const auto& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            h = Mix(h, Quantised(static_cast<double>(p.x) * 16384.0));
            h = Mix(h, Quantised(static_cast<double>(p.y) * 16384.0));
        } else {
            // A point that is not finite cannot be quantised, but it still changes the hash, so a
            // shape does not hash as if the point were absent.
            h = (~h) * kHashPrime;
        }
    }
    return h;
}

void DrawSculptureBody(juce::Graphics& g, std::span<const juce::Point<float>> points, juce::Rectangle<float> area,
                       SurfaceTheme theme, SculptureStyle style, float highlight, float highlightX,
                       SculptureRenderCache& cache, bool enabled, bool reducedDetail, float opacity, bool skipCache,
                       std::optional<juce::Colour> tint)
{
    // The negated comparisons also refuse NaN sizes. The minimum point count gives each edge at
    // least 16 points.
    if (points.size() < 32 || !(area.getWidth() >= 4.0f) || !(area.getHeight() >= 4.0f) || !area.isFinite())
        return;
    const bool finite = std::all_of(points.begin(), points.end(),
                                    [](const auto& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (!finite)
        return;

    const auto pixels = area.toNearestInt();
    // A disabled body at opacity 0.5 ends up at 0.15; an opacity that is not finite counts as 0
    // and makes the body invisible.
    const BodySettings settings{theme, style, reducedDetail,
                                (enabled ? 1.0f : 0.3f) * std::clamp(std::isfinite(opacity) ? opacity : 0.0f, 0.0f, 1.0f)};
    const Outline outline{points, area};
    const auto paths = BuildPaths(outline);

    if (style == SculptureStyle::Woven && !skipCache) {
        // drawImage applies the current opacity, and the body's alpha is already in the image's
        // pixels.
        g.setOpacity(1.0f);
        // Follows the display's pixel density so that the image stays sharp, with a limit of 3 on
        // its growth.
        const float scale = std::clamp(g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f, 3.0f);
        const float w = static_cast<float>(pixels.getWidth()), h = static_cast<float>(pixels.getHeight());
        // The padding holds what falls outside the body, such as the shadow 10 below it. A 200 x
        // 100 body gets 18 at each side and 50 above and below, so at scale 2 the image is 472 x
        // 400 pixels.
        const float padX = std::max(std::ceil(0.025f * w), 18.0f), padY = std::max(std::ceil(0.5f * h), 18.0f);
        const juce::Rectangle<float> imageArea(static_cast<float>(pixels.getX()) - padX,
                                               static_cast<float>(pixels.getY()) - padY, w + 2 * padX, h + 2 * padY);
        const int pixelWidth = std::max(static_cast<int>(std::ceil(imageArea.getWidth() * scale)), 1);
        const int pixelHeight = std::max(static_cast<int>(std::ceil(imageArea.getHeight() * scale)), 1);

        const auto settingsKey = SettingsKey(settings, pixelWidth, pixelHeight, area);
        const auto bodyKey = Mix(HashSculptureShape(points, theme, style, pixelWidth, pixelHeight), settingsKey);
        // Sizes and settings are compared separately although the body key already includes them,
        // so a collision in that key alone does not bring back an image made for other settings.
        if (!cache.body.isValid() || cache.bodyPixelWidth != pixelWidth || cache.bodyPixelHeight != pixelHeight ||
            cache.bodyKey != bodyKey || cache.bodySettingsKey != settingsKey) {
            ++SculptureRenderCounters().bodies;
            juce::Image body(juce::Image::ARGB, pixelWidth, pixelHeight, true);
            {
                // This scope ends the Graphics before the image is stored, so that all drawing has
                // reached it by then.
                juce::Graphics bg(body);
                // Taken from the rounded-up pixel size and not from `scale`, so the padded area
                // fills the image exactly.
                const float sx = static_cast<float>(pixelWidth) / imageArea.getWidth();
                const float sy = static_cast<float>(pixelHeight) / imageArea.getHeight();
                // Scales first and then shifts by the scaled offset, which puts the top left
                // corner of `imageArea` on pixel 0, 0.
                bg.addTransform(juce::AffineTransform::scale(sx, sy).translated(-imageArea.getX() * sx,
                                                                                 -imageArea.getY() * sy));
                RenderSculptureBody(bg, outline, paths, pixels, settings, cache);
            }
            cache.body = body;
            cache.bodyKey = bodyKey;
            cache.bodyPixelWidth = pixelWidth;
            cache.bodyPixelHeight = pixelHeight;
            cache.bodySettingsKey = settingsKey;
        }
        g.drawImage(cache.body, imageArea);
    } else {
        RenderSculptureBody(g, outline, paths, pixels, settings, cache);
    }

    // A highlight that is not finite counts as 0, and strengths up to 0.005 are skipped as too
    // faint to paint.
    const float strength = std::clamp(std::isfinite(highlight) ? highlight : 0.0f, 0.0f, 1.0f);
    if (strength > 0.005f)
        DrawHighlight(g, outline, paths, strength, std::isfinite(highlightX) ? highlightX : 0.0f,
                      settings.alphaScale, tint.value_or(ThemePaletteFor(theme).accent2));
}

} // namespace kestrune::desktop
