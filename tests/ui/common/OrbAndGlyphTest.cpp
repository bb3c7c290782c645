// The orb handle's size rules and tint, and the source glyphs with their kinds.
#include "ui/common/OrbHandle.h"
#include "ui/common/SourceGlyph.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrune::desktop {
namespace {

using testing::PaintedBounds;
using testing::PaintInto;

// Paints orbs and glyphs into off-screen images and checks them by painted extent and by single
// pixels. Tables of rows pin the size limits and the mapping from kind to glyph, including input
// outside the valid range. The extents are compared with some slack because soft edges do not end
// on an exact pixel. The PNG sheets saved along the way are for looking at; no expectation depends
// on them.
TEST(DrawOrbHandle, ItsGlowReachesFurtherWithIntensityUpToItsLimit)
{
    struct Row {
        // A glowLimit of 0 means no limit: radius 10 at full intensity reaches 33 with it, but
        // only 15 with a limit of 15.
        float radius, intensity, glowLimit;
        bool active;
        float reach; // how far from the centre anything is painted; 0: nothing
    };
    // Without a limit the reach is 2.4 radii at intensity 0 (10 gives 24) and 3.3 at intensity 1
    // (10 gives 33). A radius just below 2, or one that is not a number, draws nothing.
    const Row rows[] = {
        {1.9f, 1.0f, 0.0f, true, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, true, 0.0f},
        {2.0f, 0.0f, 0.0f, true, 4.8f},
        {10.0f, 0.0f, 0.0f, true, 24.0f},
        {10.0f, 1.0f, 0.0f, true, 33.0f},
        {10.0f, 1.0f, 15.0f, true, 15.0f},
        {10.0f, 1.0f, 5.0f, false, 10.8f}, // the ring (1.55 wide) reaches past a glow cut to 5
    };
    for (const auto& row : rows) {
        const auto image = PaintInto(100, 100, [&](juce::Graphics& g) {
            DrawOrbHandle(g, {50, 50}, row.radius, SurfaceTheme::Graphite, row.intensity, row.active, row.glowLimit);
        });
        const auto painted = PaintedBounds(image, 1);
        if (row.reach == 0.0f) {
            EXPECT_TRUE(painted.isEmpty()) << "radius " << row.radius;
            continue;
        }
        // The faint rim of the glow is lost to 8-bit alpha: allow a few pixels inside the reach.
        EXPECT_LE(painted.getWidth() / 2.0f, row.reach + 1.0f) << row.radius << " / " << row.intensity;
        EXPECT_GE(painted.getWidth() / 2.0f, row.reach - 4.0f) << row.radius << " / " << row.intensity;
    }
}

TEST(DrawOrbHandle, ATintGivesTheBodyItsHueAndAnInactiveOrbIsFaint)
{
    const auto draw = [](std::optional<juce::Colour> tint, bool active) {
        return PaintInto(60, 60, [=](juce::Graphics& g) {
            // The opaque black ground turns the orb's transparency into brightness, which the
            // comparison of active and inactive needs.
            g.fillAll(juce::Colours::black);
            DrawOrbHandle(g, {30, 30}, 14, SurfaceTheme::Graphite, 0.5f, active, 0.0f, tint);
        });
    };
    const juce::Colour amber(0xFFE9B46Cu);
    // This pixel is about 7 from the centre of an orb of radius 14, so it shows the body and not
    // the diamond in the middle.
    const auto tinted = draw(amber, true).getPixelAt(24, 26);
    EXPECT_NEAR(tinted.getHue(), amber.getHue(), 0.03f);
    const auto plain = draw(std::nullopt, true).getPixelAt(24, 26);
    EXPECT_GT(plain.getBlue(), plain.getRed()) << "the untinted body is blue-grey";
    EXPECT_LT(draw(std::nullopt, false).getPixelAt(30, 30).getBrightness(),
              draw(std::nullopt, true).getPixelAt(30, 30).getBrightness() * 0.5f)
        << "the centre diamond at 0.24 of its alpha";
    testing::SavePng(PaintInto(120, 60, [&](juce::Graphics& g) {
                         g.fillAll(juce::Colour(0xFF0C1114u));
                         DrawOrbHandle(g, {30, 30}, 12, SurfaceTheme::Graphite, 1.0f, true, 0.0f);
                         DrawOrbHandle(g, {90, 30}, 12, SurfaceTheme::Graphite, 0.3f, true, 0.0f, amber);
                     }),
                     "orb-handles");
}

TEST(SourceGlyphKind, GivesTheOperatorAndPartialGlyphsOnlyToFmAndAdditive)
{
    // Kinds 3 and 4, like those out of range on either side, fall back to glyph 0.
    const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 0}, {-1, 0}, {99, 0}};
    for (const auto& [kind, glyph] : rows)
        EXPECT_EQ(SourceGlyphKind(kind), glyph) << "kind " << kind;
}

TEST(DrawSourceGlyph, DrawsEachGlyphInsideItsAreaAndNothingForOthers)
{
    // Leaves a margin of 10 on all sides of the 62 by 56 image, so a glyph that overshoots its
    // area shows up in the bounds instead of being clipped away.
    const juce::Rectangle<float> area(10, 10, 42, 36);
    juce::Image sheet(juce::Image::ARGB, 62 * 3, 56, true);
    for (int glyph = -1; glyph <= 3; ++glyph) {
        const auto image = PaintInto(62, 56, [&](juce::Graphics& g) {
            DrawSourceGlyph(g, area, glyph, juce::Colour(0xFF76C2B1u));
        });
        const auto painted = PaintedBounds(image, 16);
        // The values just outside 0 to 2 must paint nothing. Skipping them here also keeps the
        // sheet's offsets at 0, 62 and 124.
        if (glyph < 0 || glyph > 2) {
            EXPECT_TRUE(painted.isEmpty()) << "glyph " << glyph;
            continue;
        }
        EXPECT_FALSE(painted.isEmpty()) << "glyph " << glyph;
        EXPECT_TRUE(area.toNearestInt().expanded(3).contains(painted)) << "glyph " << glyph << ": " << painted.toString();
        juce::Graphics(sheet).drawImageAt(image, 62 * glyph, 0);
    }
    testing::SavePng(sheet, "source-glyphs");
}

} // namespace
} // namespace kestrune::desktop
