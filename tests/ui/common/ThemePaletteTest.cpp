// The palettes, accents, warning colour and the translation of older colours, per theme.
#include "ui/common/PanelPainters.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/Snapshot.h"

#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using test::ThemeScope;

TEST(ThemePalette, EachThemeHasItsEightColours)
{
    struct Row {
        SurfaceTheme theme;
        juce::uint32 background, surface, control, outline, text, mutedText, accent, accent2;
    };
    // The accent is the same in every theme, and accent2 equals it; the other six colours differ
    // between the three named themes.
    const Row rows[] = {
        {SurfaceTheme::Silver, 0xFFE8EBED, 0xFFF5F6F6, 0xFFFCFCFB, 0xFFAEB5BA, 0xFF14191D, 0xFF58626A, 0xFF2597FF, 0xFF2597FF},
        {SurfaceTheme::Graphite, 0xFF0C1114, 0xFF11171B, 0xFF171E23, 0xFF3A454D, 0xFFEEF2F4, 0xFF929DA5, 0xFF2597FF, 0xFF2597FF},
        {SurfaceTheme::Obsidian, 0xFF05080A, 0xFF090D10, 0xFF0D1216, 0xFF313B42, 0xFFECF0F2, 0xFF89949C, 0xFF2597FF, 0xFF2597FF},
        // Unknown values fall back to graphite.
        {static_cast<SurfaceTheme>(7), 0xFF0C1114, 0xFF11171B, 0xFF171E23, 0xFF3A454D, 0xFFEEF2F4, 0xFF929DA5, 0xFF2597FF, 0xFF2597FF},
    };
    for (const auto& r : rows) {
        const auto p = ThemePaletteFor(r.theme);
        // Adds the theme number to any failure below, since the colour checks do not say which row
        // they belong to.
        SCOPED_TRACE(static_cast<int>(r.theme));
        EXPECT_EQ(p.background.getARGB(), r.background);
        EXPECT_EQ(p.surface.getARGB(), r.surface);
        EXPECT_EQ(p.control.getARGB(), r.control);
        EXPECT_EQ(p.outline.getARGB(), r.outline);
        EXPECT_EQ(p.text.getARGB(), r.text);
        EXPECT_EQ(p.mutedText.getARGB(), r.mutedText);
        EXPECT_EQ(p.accent.getARGB(), r.accent);
        EXPECT_EQ(p.accent2.getARGB(), r.accent2);
        // The current palette must follow the theme in force. One field is enough here, because
        // the surface colour tells the named themes apart.
        ThemeScope scope(r.theme);
        EXPECT_EQ(CurrentThemePalette().surface, p.surface);
    }
}

TEST(ThemePalette, AccentsWrapModuloSixAndFollowLightOrDark)
{
    // Graphite and obsidian share the dark table; silver has darker tones that stand out on its
    // light background.
    const juce::uint32 dark[6] = {0xFFE9B46C, 0xFF9C9AF5, 0xFF76C2B1, 0xFFD69AAA, 0xFF90B9DC, 0xFFE1B67B};
    const juce::uint32 silver[6] = {0xFF92501A, 0xFF5648A2, 0xFF196F61, 0xFF943C61, 0xFF28628B, 0xFF886026};
    for (auto theme : {SurfaceTheme::Graphite, SurfaceTheme::Obsidian, SurfaceTheme::Silver}) {
        ThemeScope scope(theme);
        const auto* table = theme == SurfaceTheme::Silver ? silver : dark;
        // 6 and 7 wrap to 0 and 1. The largest unsigned value gives 4294967295 % 6 = 3, which also
        // shows that the index is never treated as a negative number.
        for (unsigned i : {0u, 1u, 5u, 6u, 7u, 4294967295u})
            EXPECT_EQ(AccentColour(i).getARGB(), table[i % 6]) << "index " << i;
        EXPECT_EQ(WarningColour().getARGB(), theme == SurfaceTheme::Silver ? 0xFF9E2F33u : 0xFFFFA69Du);
    }
}

TEST(ThemeRemap, TranslatesOtherPalettesAndLegacyColoursKeepingAlpha)
{
    struct Row {
        SurfaceTheme theme;
        juce::uint32 in, out;
    };
    // Matching ignores alpha: 0x80EEEDE8 is found by its EEEDE8 part, replaced by obsidian's text
    // colour ECF0F2, and keeps the 0x80. A colour keeps its role, so another theme's control
    // colour turns into the current theme's control colour.
    const Row rows[] = {
        {SurfaceTheme::Obsidian, 0x80EEEDE8, 0x80ECF0F2}, // legacy text, half transparent
        {SurfaceTheme::Obsidian, 0xFF171E23, 0xFF0D1216}, // graphite control
        {SurfaceTheme::Graphite, 0xFF0D1216, 0xFF171E23}, // obsidian control
        {SurfaceTheme::Graphite, 0x40FCFCFB, 0x40171E23}, // silver control
        {SurfaceTheme::Graphite, 0xFF191A1D, 0xFF0C1114}, // legacy background
        {SurfaceTheme::Graphite, 0xFF2D3035, 0xFF11171B}, // legacy surface
        {SurfaceTheme::Graphite, 0xFF41454E, 0xFF3A454D}, // legacy outline
        {SurfaceTheme::Graphite, 0xFFAAAEB7, 0xFF929DA5}, // legacy muted text
        {SurfaceTheme::Graphite, 0xFF263F57, 0xFFEEF2F4}, // legacy accent tones become text
        {SurfaceTheme::Silver, 0xFF2F9BFF, 0xFF14191D},
        // The accent is shared by every palette: it matches graphite's accent and stays the accent.
        {SurfaceTheme::Obsidian, 0x332597FF, 0x332597FF},
        {SurfaceTheme::Graphite, 0xFF123456, 0xFF123456}, // in no list: unchanged
        {SurfaceTheme::Graphite, 0x00000000, 0x00000000},
    };
    for (const auto& r : rows) {
        // The scope has to exist before the call, since the current theme decides which palette a
        // colour is translated into.
        ThemeScope scope(r.theme);
        EXPECT_EQ(ThemeRemap(juce::Colour(r.in)).getARGB(), r.out)
            << std::hex << r.in << " on theme " << static_cast<int>(r.theme);
    }
}

TEST(ArchitectureLabel, IsExactlyOneOfTheSixTabTexts)
{
    // Short and long forms both count, so "ADD" and "ADDITIVE" are separate entries, not one
    // prefix.
    for (const char* yes : {"SUB", "SUBTRACTIVE", "FM", "ADD", "ADDITIVE", "HYBRID"})
        EXPECT_TRUE(IsArchitectureLabel(yes)) << yes;
    // Case, a trailing blank and an extra letter each make a text fail. Matching by prefix would
    // let "ADDITIVES" through.
    for (const char* no : {"sub", "Fm", "HYBRID ", "", "WAVETABLE", "ADDITIVES"})
        EXPECT_FALSE(IsArchitectureLabel(no)) << no;
}

TEST(PanelBackground, RunsFromTheLightCornerToTheDarkOneByTheme)
{
    struct Row {
        SurfaceTheme theme;
        juce::uint32 topLeft, bottomRight;
    };
    // The two dark themes share one gradient although their palettes differ, so these colours do
    // not come from the palette's surface or background.
    for (const auto row : {Row{SurfaceTheme::Graphite, 0xFF3A444C, 0xFF1C2228},
                           Row{SurfaceTheme::Obsidian, 0xFF3A444C, 0xFF1C2228},
                           Row{SurfaceTheme::Silver, 0xFFDCE1E5, 0xFFADB7BF}}) {
        ThemeScope scope(row.theme);
        const auto image = testing::PaintInto(200, 100, [](juce::Graphics& g) { PaintPanelBackground(g, {0, 0, 200, 100}); });
        // The gradient runs diagonally, so opposite corner pixels come closest to its end colours.
        // The tolerance of 3 leaves room for interpolation and rounding.
        EXPECT_TRUE(testing::PixelNear(image, 0, 0, juce::Colour(row.topLeft), 3));
        EXPECT_TRUE(testing::PixelNear(image, 199, 99, juce::Colour(row.bottomRight), 3));
        // The middle must be fully opaque, so nothing behind the panel shows through.
        EXPECT_EQ(image.getPixelAt(100, 50).getAlpha(), 255);
    }
}

} // namespace
} // namespace kestrune::desktop
