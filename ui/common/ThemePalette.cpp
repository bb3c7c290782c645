/*
 * Holds the fixed colours of the three themes and translates colours between them. The lookups
 * that depend on the theme ask CurrentSurfaceTheme() on each call and cache nothing, so a change
 * of theme shows as soon as a painter asks again. ThemeRemap works backwards from a colour to the
 * palette field holding it, then reads that same field from the current palette.
 */
#include "ui/common/ThemePalette.h"

#include <array>
#include <cstdint>

namespace kestrune::desktop {
namespace {

using Field = juce::Colour ThemePalette::*;
// The order ThemeRemap searches in: accent and accent2 hold the same blue in all three palettes,
// so accent is the one found.
constexpr std::array<Field, 8> kFields = {&ThemePalette::background, &ThemePalette::surface, &ThemePalette::control,
                                          &ThemePalette::outline,    &ThemePalette::text,    &ThemePalette::mutedText,
                                          &ThemePalette::accent,     &ThemePalette::accent2};

bool IsDark(SurfaceTheme theme) { return theme != SurfaceTheme::Silver; }

// The fixed RGB values of the older dark palette and the field each stands for now.
struct LegacyColour {
    // Without alpha, to compare directly with the result of Rgb().
    std::uint32_t rgb;
    Field field;
};
// Many old colours may share one field, so the mapping cannot be reversed: both 0xA071FF and
// 0xF4B44C become the text colour.
constexpr std::array<LegacyColour, 17> kLegacy = {{
    {0x191A1D, &ThemePalette::background}, {0x1E2024, &ThemePalette::background},
    {0x23252A, &ThemePalette::surface},    {0x2D3035, &ThemePalette::surface},
    {0x41454E, &ThemePalette::outline},    {0x858A94, &ThemePalette::mutedText},
    {0xAAAEB7, &ThemePalette::mutedText},  {0xEEEDE8, &ThemePalette::text},
    {0xD9DDE1, &ThemePalette::text},       {0x2F9BFF, &ThemePalette::text},
    {0x8ED5FF, &ThemePalette::text},       {0x0755A7, &ThemePalette::text},
    {0x35C9FF, &ThemePalette::text},       {0xA071FF, &ThemePalette::text},
    {0x20DED8, &ThemePalette::text},       {0xF4B44C, &ThemePalette::text},
    {0x263F57, &ThemePalette::text},
}};

// Drops the alpha byte, so 0x802597FF and 0xFF2597FF both match 0x2597FF.
std::uint32_t Rgb(juce::Colour c) { return c.getARGB() & 0x00FFFFFFu; }

} // namespace

ThemePalette ThemePaletteFor(SurfaceTheme theme)
{
    using C = juce::Colour;
    switch (theme) {
    case SurfaceTheme::Silver:
        return {C(0xFFE8EBED), C(0xFFF5F6F6), C(0xFFFCFCFB), C(0xFFAEB5BA),
                C(0xFF14191D), C(0xFF58626A), C(0xFF2597FF), C(0xFF2597FF)};
    case SurfaceTheme::Obsidian:
        return {C(0xFF05080A), C(0xFF090D10), C(0xFF0D1216), C(0xFF313B42),
                C(0xFFECF0F2), C(0xFF89949C), C(0xFF2597FF), C(0xFF2597FF)};
    // Leaves the switch for the return below, which also catches values outside the enum.
    case SurfaceTheme::Graphite: break;
    }
    return {C(0xFF0C1114), C(0xFF11171B), C(0xFF171E23), C(0xFF3A454D),
            C(0xFFEEF2F4), C(0xFF929DA5), C(0xFF2597FF), C(0xFF2597FF)};
}

ThemePalette CurrentThemePalette() { return ThemePaletteFor(CurrentSurfaceTheme()); }

juce::Colour AccentColour(unsigned index)
{
    // Both tables need six entries, since the index is taken modulo 6: index 7 picks entry 1,
    // 0xFF9C9AF5 here and 0xFF5648A2 on silver.
    static constexpr std::uint32_t kDark[6] = {0xFFE9B46C, 0xFF9C9AF5, 0xFF76C2B1, 0xFFD69AAA, 0xFF90B9DC, 0xFFE1B67B};
    static constexpr std::uint32_t kSilver[6] = {0xFF92501A, 0xFF5648A2, 0xFF196F61, 0xFF943C61, 0xFF28628B, 0xFF886026};
    return juce::Colour(IsDark(CurrentSurfaceTheme()) ? kDark[index % 6] : kSilver[index % 6]);
}

juce::Colour WarningColour()
{
    return juce::Colour(IsDark(CurrentSurfaceTheme()) ? 0xFFFFA69Du : 0xFF9E2F33u);
}

juce::Colour ThemeRemap(juce::Colour colour)
{
    const auto rgb = Rgb(colour);
    const auto current = CurrentThemePalette();
    // Silver's text 0x14191D at half alpha becomes 0xECF0F2 at half alpha under Obsidian. The
    // current theme's own colours map to themselves, so remapping twice does no harm.
    for (auto theme : {SurfaceTheme::Graphite, SurfaceTheme::Silver, SurfaceTheme::Obsidian}) {
        const auto palette = ThemePaletteFor(theme);
        for (auto field : kFields)
            if (Rgb(palette.*field) == rgb)
                return (current.*field).withAlpha(colour.getFloatAlpha());
    }
    for (const auto& legacy : kLegacy)
        if (legacy.rgb == rgb)
            return (current.*legacy.field).withAlpha(colour.getFloatAlpha());
    return colour;
}

} // namespace kestrune::desktop
