// The sculpture body: its keys, what its cache saves (through the process's render counters),
// what it refuses to draw, its alpha when disabled, its half-size textures and its light spot.
#include "PaintProbes.h"
#include "ui/common/SculptureBody.h"
#include "ui/common/SculptureTexture.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrune::desktop {
namespace {

using testing::PaintedBounds;
using testing::PaintInto;

using Points = std::vector<juce::Point<float>>;

// A lens-shaped band: `n` top points from x = 0.05 to 0.95, then the bottom edge back.
Points Band(int n, float thickness = 0.5f)
{
    // Needs n of at least 2, because n - 1 divides the x spacing; n = 1 would give 0 / 0, a NaN
    // point.
    Points top, points;
    for (int i = 0; i < n; ++i) {
        const float x = 0.05f + 0.9f * static_cast<float>(i) / static_cast<float>(n - 1);
        // Half a sine wave lifts the middle, and the extra 0.02 keeps the ends open. With
        // thickness 0.5 the top is at 0.48 at both ends and at 0.5 - 0.25 - 0.02 = 0.23 in the
        // middle. Pixel positions quoted in the tests below rest on these numbers.
        top.push_back({x, 0.5f - thickness / 2.0f * std::sin(3.14159265f * (x - 0.05f) / 0.9f) - 0.02f});
    }
    points = top;
    // Walking back from right to left makes one closed outline; left to right would make it cross
    // itself. The bottom mirrors the top around y = 0.5, so 0.23 becomes 0.77. The result has 2n
    // points, so Band(16) gives exactly 32.
    for (int i = n - 1; i >= 0; --i)
        points.push_back({top[static_cast<size_t>(i)].x, 1.0f - top[static_cast<size_t>(i)].y});
    return points;
}

// The arguments of one paint, with defaults that draw a plain enabled woven body; a test changes
// just the fields it is about. The default area leaves 40 pixels free above and 80 below on the
// 320 x 200 canvas, room for the shadow that falls below the body.
struct Draw {
    SculptureStyle style = SculptureStyle::Woven;
    juce::Rectangle<float> area{40, 40, 240, 80};
    float opacity = 1.0f;
    bool enabled = true;
    bool reducedDetail = false;
    bool skipCache = false;
    float highlight = 0.0f;
    float highlightX = 0.5f;
};

// The caller owns the cache, so two calls with the same one show what is reused, and a new one
// forces fresh rendering. The theme is fixed to graphite here.
juce::Image Paint(SculptureRenderCache& cache, const Points& points, const Draw& d, int width = 320, int height = 200)
{
    return PaintInto(width, height, [&](juce::Graphics& g) {
        // Two bools, a float and a bool end this argument list, and they convert to each other
        // silently. Their order differs from the field order of Draw, so a swapped pair would
        // still compile.
        DrawSculptureBody(g, points, d.area, SurfaceTheme::Graphite, d.style, d.highlight, d.highlightX, cache,
                          d.enabled, d.reducedDetail, d.opacity, d.skipCache);
    });
}

TEST(HashSculptureShape, KeepsItsValuesAndQuantisesPointsTo1Over16384)
{
    // Expected values worked out apart from this code, from the key's definition.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        Points points;
        SurfaceTheme theme;
        SculptureStyle style;
        int width, height;
        std::uint64_t expected;
    };
    // The finite coordinates are whole multiples of the quantum (0.25 is 4096 / 16384, -0.125 is
    // -2048 / 16384), so the expected keys do not depend on how fractions are rounded. The two
    // rows without points pin what theme, style and size alone contribute.
    const Row rows[] = {
        {{}, SurfaceTheme::Graphite, SculptureStyle::Woven, 0, 0, 0x3150e0a0869f4e0aull},
        {{}, SurfaceTheme::Silver, SculptureStyle::Partials, 640, 480, 0x7c6cd2d233484906ull},
        {{{0.25f, 0.5f}, {1.0f, -0.125f}}, SurfaceTheme::Graphite, SculptureStyle::Woven, 200, 80, 0xb8d8ede94952b802ull},
        {{{0.25f, nan}, {1.0f, -0.125f}}, SurfaceTheme::Obsidian, SculptureStyle::Wave, 200, 80, 0xde6b6d65372c7553ull},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HashSculptureShape(row.points, row.theme, row.style, row.width, row.height), row.expected)
            << row.points.size() << " points, " << row.width << " x " << row.height;

    const auto key = [](float y) {
        const Points points{{0.5f, y}};
        return HashSculptureShape(points, SurfaceTheme::Graphite, SculptureStyle::Woven, 100, 50);
    };
    // 0.5 is quantum 8192. Adding 0.4 of a step gives 8192.4, which stays 8192 whether it is
    // rounded or cut off, while a full step gives 8193. The step is a power of two, so the float
    // sum is exact.
    const float step = 1.0f / 16384.0f;
    EXPECT_EQ(key(0.5f), key(0.5f + 0.4f * step)) << "within one quantum";
    EXPECT_NE(key(0.5f), key(0.5f + step));
    const Points inf{{std::numeric_limits<float>::infinity(), 0.0f}}, nanPoint{{nan, 0.0f}};
    EXPECT_EQ(HashSculptureShape(inf, SurfaceTheme::Graphite, SculptureStyle::Woven, 1, 1),
              HashSculptureShape(nanPoint, SurfaceTheme::Graphite, SculptureStyle::Woven, 1, 1))
        << "every point that is not finite counts alike";
    // These coordinates are finite, so a check for NaN and infinity lets them through, yet 1e30 x
    // 16384 is about 1.6e34, far beyond a 64-bit integer. Converting such a float directly is
    // undefined in C++. Only a key other than zero is asked for, not a particular value.
    const Points huge{{1e30f, -1e30f}};
    EXPECT_NE(HashSculptureShape(huge, SurfaceTheme::Graphite, SculptureStyle::Woven, 1, 1), 0u);
}

TEST(DrawSculptureBody, AWovenBodyRendersOnceForTheSameArgumentsAndAgainWhenItsSettingsMove)
{
    const auto points = Band(48);
    // One cache serves all the steps, so each count depends on what the step before left in it,
    // and the order of the rows matters. "same again" and "opacity 0.73 again" expect 0 because
    // they repeat the arguments just painted.
    SculptureRenderCache cache;
    struct Step {
        const char* what;
        Draw draw;
        int newBodies;
    };
    // Half a pixel sideways leaves the size at 240 x 80 and changes only the position.
    Draw moved;
    moved.area = moved.area.translated(0.5f, 0.0f);
    // The two opacities lie only 0.01 apart, so a key that rounded opacity coarsely would reuse
    // the wrong image.
    Draw faint, fainter;
    faint.opacity = 0.72f;
    fainter.opacity = 0.73f;
    Draw reduced;
    reduced.reducedDetail = true;
    Draw disabled;
    disabled.enabled = false;
    Draw lit;
    lit.highlight = 0.8f; // drawn over the cached image, not into it
    const Step steps[] = {
        {"first paint", Draw{}, 1}, {"same again", Draw{}, 0},     {"highlight only", lit, 0},
        {"opacity 0.72", faint, 1}, {"opacity 0.73", fainter, 1},  {"opacity 0.73 again", fainter, 0},
        {"area moved", moved, 1},   {"reduced detail", reduced, 1}, {"disabled", disabled, 1},
    };
    for (const auto& step : steps) {
        // The counters are totals for the whole process and include what other tests rendered, so
        // only the difference across one paint means anything.
        const auto before = SculptureRenderCountsSoFar().bodies;
        Paint(cache, points, step.draw);
        EXPECT_EQ(SculptureRenderCountsSoFar().bodies - before, static_cast<std::uint64_t>(step.newBodies))
            << step.what;
    }

    const auto textures = SculptureRenderCountsSoFar().textures;
    // The same number of points and the same area, but a thinner band: its middle top point moves
    // from 0.23 to 0.28. The texture must therefore depend on the coordinates, not just on the
    // point count.
    Paint(cache, Band(48, 0.4f), Draw{});
    EXPECT_EQ(SculptureRenderCountsSoFar().textures - textures, 1u) << "a new shape needs a new texture";
}

TEST(DrawSculptureBody, OnlyWovenBodiesKeepABodyImage)
{
    const auto points = Band(40);
    struct Row {
        SculptureStyle style;
        bool skipCache;
        bool keepsBody;
    };
    // The second row shows that skipCache turns the body image off even for the one style that has
    // it.
    const Row rows[] = {{SculptureStyle::Woven, false, true},     {SculptureStyle::Woven, true, false},
                        {SculptureStyle::Wave, false, false},     {SculptureStyle::Operator, false, false},
                        {SculptureStyle::Partials, false, false}};
    for (const auto& row : rows) {
        SculptureRenderCache cache;
        Draw d;
        d.style = row.style;
        d.skipCache = row.skipCache;
        const auto bodies = SculptureRenderCountsSoFar().bodies;
        const auto textures = SculptureRenderCountsSoFar().textures;
        // Both paints share a cache. The second must give the same pixels whether it reuses the
        // body image or draws the body again over the kept texture.
        const auto first = Paint(cache, points, d);
        const auto second = Paint(cache, points, d);
        EXPECT_EQ(cache.body.isValid(), row.keepsBody) << static_cast<int>(row.style);
        EXPECT_EQ(SculptureRenderCountsSoFar().bodies - bodies, row.keepsBody ? 1u : 0u);
        EXPECT_EQ(SculptureRenderCountsSoFar().textures - textures, 1u) << "the texture is kept in every style";
        EXPECT_TRUE(test::IdenticalPixels(first, second));
        // Two blank images would also be identical, so this makes sure something was painted at
        // all.
        EXPECT_FALSE(PaintedBounds(first, 8).isEmpty());
    }
}

TEST(DrawSculptureBody, DrawsNothingForTooFewPointsATinyAreaOrAPointThatIsNotFinite)
{
    // A single bad point among 64 is enough to refuse the whole body.
    auto broken = Band(32);
    broken[5].y = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        Points points;
        juce::Rectangle<float> area;
        bool draws;
    };
    // Each limit is tried from both sides: 32 points against 31, and 4 pixels against 3.9, with
    // width and height failing separately.
    const Row rows[] = {
        {"32 points", Band(16), {40, 40, 240, 80}, true},
        {"31 points", [] { auto p = Band(16); p.pop_back(); return p; }(), {40, 40, 240, 80}, false},
        {"3.9 wide", Band(16), {40, 40, 3.9f, 80}, false},
        {"3.9 high", Band(16), {40, 40, 240, 3.9f}, false},
        {"4 x 4", Band(16), {40, 40, 4, 4}, true},
        {"a NaN point", broken, {40, 40, 240, 80}, false},
    };
    for (const auto& row : rows)
        for (const bool skip : {false, true}) {
            // The refusal has to hold with and without the cached body image, so every row runs
            // both ways on an empty cache.
            SculptureRenderCache cache;
            Draw d;
            d.area = row.area;
            d.skipCache = skip;
            // Full highlight, so that a light spot drawn without its body would show up as paint
            // too.
            d.highlight = 1.0f;
            EXPECT_EQ(!PaintedBounds(Paint(cache, row.points, d)).isEmpty(), row.draws) << row.what;
        }
}

TEST(DrawSculptureBody, ADisabledBodyIsDrawnAtThreeTenthsOfItsAlpha)
{
    // Between 5 and 10 pixels below the body only the deepest shadow (black at 0.18) lies.
    const auto points = Band(40);
    Draw d;
    d.style = SculptureStyle::Wave;
    d.area = {40, 40, 240, 80};
    // Separate caches keep the enabled paint from supplying anything to the disabled one.
    SculptureRenderCache enabledCache, disabledCache;
    const auto on = Paint(enabledCache, points, d);
    d.enabled = false;
    const auto off = Paint(disabledCache, points, d);
    // x = 160 is the middle of the area, where the band's bottom is at 0.77, so it ends at 40 +
    // 0.77 x 80 = 101.6. Row 109 lies about 8 pixels below that, inside the strip where only one
    // shadow layer contributes. Changing the band or the area means choosing this pixel again.
    const int x = 160, y = 109; // the body ends at y = 101.6 there
    // The expected alphas are about 45.9 enabled, 13.8 disabled and 23 at half opacity, far enough
    // apart for a tolerance of 2.
    EXPECT_NEAR(on.getPixelAt(x, y).getAlpha(), 0.18 * 255, 2);
    EXPECT_NEAR(off.getPixelAt(x, y).getAlpha(), 0.3 * 0.18 * 255, 2);
    // Enabled again, so that the opacity of 0.5 is the only thing that dims the last paint.
    d.enabled = true;
    d.opacity = 0.5f;
    SculptureRenderCache halfCache;
    EXPECT_NEAR(Paint(halfCache, points, d).getPixelAt(x, y).getAlpha(), 0.5 * 0.18 * 255, 2);
}

TEST(DrawSculptureBody, UsesHalfSizeTexturesAbove320By240)
{
    struct Row {
        SculptureStyle style;
        bool reducedDetail;
        juce::Rectangle<float> area;
        int textureWidth, textureHeight;
    };
    // Exceeding either limit halves both sides, and exactly 320 x 240 does not. Odd sizes go up:
    // 321 gives 161 and 241 gives 121. Reduced detail keeps a woven texture at full size but does
    // not do so for partials. The last row rounds 99.7 x 30.2 to 100 x 30.
    const Row rows[] = {
        {SculptureStyle::Wave, false, {0, 0, 320, 240}, 320, 240},
        {SculptureStyle::Wave, false, {0, 0, 321, 100}, 161, 50},
        {SculptureStyle::Wave, false, {0, 0, 100, 241}, 50, 121},
        {SculptureStyle::Woven, false, {0, 0, 400, 100}, 200, 50},
        {SculptureStyle::Woven, true, {0, 0, 400, 100}, 400, 100},
        {SculptureStyle::Partials, true, {0, 0, 400, 100}, 200, 50},
        {SculptureStyle::Wave, false, {10.4f, 0, 99.7f, 30.2f}, 100, 30},
    };
    for (const auto& row : rows) {
        SculptureRenderCache cache;
        Draw d;
        d.style = row.style;
        d.reducedDetail = row.reducedDetail;
        d.area = row.area;
        // The canvas is larger than every area in the table, and the image is dropped because the
        // test reads the sizes left in the cache.
        Paint(cache, Band(40), d, 420, 260);
        EXPECT_EQ(cache.textureWidth, row.textureWidth) << row.area.toString();
        EXPECT_EQ(cache.textureHeight, row.textureHeight) << row.area.toString();
        EXPECT_EQ(cache.texture.getWidth(), row.textureWidth);
    }
}

TEST(DrawSculptureBody, ALightSpotNeedsAHighlightAbove0005AndStaysOnTheBody)
{
    const auto points = Band(40);
    // A new cache for every call, so two images differ only through the highlight arguments.
    const auto paint = [&](float highlight, float highlightX) {
        SculptureRenderCache cache;
        Draw d;
        d.style = SculptureStyle::Wave;
        d.highlight = highlight;
        d.highlightX = highlightX;
        return Paint(cache, points, d);
    };
    const auto dark = paint(0.0f, 0.5f);
    // 0.005 itself is still dark, since the limit must be exceeded.
    EXPECT_TRUE(test::IdenticalPixels(paint(0.005f, 0.5f), dark));
    EXPECT_FALSE(test::IdenticalPixels(paint(0.05f, 0.5f), dark));
    EXPECT_TRUE(test::IdenticalPixels(paint(1.0f, -3.0f), paint(1.0f, 0.05f))) << "left of the first point is the first point";
    // At x = 160 the body runs from 58.4 to 101.6, so a fifth of the way down is about y = 67. The
    // sample at y = 72 is close enough to be clearly lit.
    const auto lit = paint(1.0f, 0.5f);
    testing::SavePng(lit, "sculpture-wave-lit");
    // The spot lies a fifth of the way down the body at its middle (x = 160).
    EXPECT_GT(lit.getPixelAt(160, 72).getBlue(), dark.getPixelAt(160, 72).getBlue() + 20);
}

TEST(ShadeSculpturePixel, StaysInRangeForEveryStyleAndTheme)
{
    // Positions run past the body on purpose, x to half a width beyond each side and v to 1.5
    // either way, so the results have to be limited inside the function.
    for (const auto style : {SculptureStyle::Woven, SculptureStyle::Wave, SculptureStyle::Operator,
                             SculptureStyle::Partials})
        for (const bool silver : {false, true})
            for (float x = -0.5f; x <= 1.5f; x += 0.05f)
                for (float v = -1.5f; v <= 1.5f; v += 0.05f) {
                    const auto p = ShadeSculpturePixel(x, v, 3.0f * (x - 0.5f), style, silver);
                    // A NaN channel fails this too, because both comparisons are then false.
                    // ASSERT stops at the first bad sample instead of reporting thousands.
                    for (const float c : {p.red, p.green, p.blue, p.alpha})
                        ASSERT_TRUE(c >= 0.0f && c <= 1.0f) << x << ", " << v;
                }
    // Silver is the light variant: its pixels are more opaque, its colours darker.
    const auto dark = ShadeSculpturePixel(0.3f, 0.0f, 0.0f, SculptureStyle::Wave, false);
    const auto light = ShadeSculpturePixel(0.3f, 0.0f, 0.0f, SculptureStyle::Wave, true);
    EXPECT_NEAR(light.alpha - dark.alpha, 0.12f, 1e-4f);
    EXPECT_LT(light.red, dark.red);
}

TEST(DrawSculptureBody, ArtefactsOfEveryStyle)
{
    // Checks nothing by itself: it writes eight images to look at, one for each style on a dark
    // and a light theme.
    const auto points = Band(64);
    const std::pair<SculptureStyle, const char*> styles[] = {{SculptureStyle::Woven, "woven"},
                                                             {SculptureStyle::Wave, "wave"},
                                                             {SculptureStyle::Operator, "operator"},
                                                             {SculptureStyle::Partials, "partials"}};
    for (const auto& [style, name] : styles)
        for (const auto theme : {SurfaceTheme::Graphite, SurfaceTheme::Silver}) {
            SculptureRenderCache cache;
            // Calls the drawing directly because the Paint helper has a fixed theme. The fill is
            // the theme's own background colour, needed since the shadow is translucent and would
            // look different on an empty image.
            const auto image = PaintInto(320, 200, [&](juce::Graphics& g) {
                g.fillAll(theme == SurfaceTheme::Silver ? juce::Colour(0xFFE8EBEDu) : juce::Colour(0xFF0C1114u));
                DrawSculptureBody(g, points, {40, 40, 240, 80}, theme, style, 0.7f, 0.4f, cache, true, false, 1.0f,
                                  false);
            });
            testing::SavePng(image, juce::String("sculpture-") + name + "-" + SurfaceThemeName(theme));
        }
}

} // namespace
} // namespace kestrune::desktop
