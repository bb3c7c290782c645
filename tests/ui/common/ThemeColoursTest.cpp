// The palette pushed into a look-and-feel's colour table, accents down a component tree, and the
// panel painters' geometry.
#include "ui/common/PanelPainters.h"
#include "ui/common/ThemeColours.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/Snapshot.h"

#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using test::ThemeScope;
using testing::PaintInto;

TEST(ApplyThemeColours, SetsAllThirtyNineIdsOfAFreshLookAndFeel)
{
    using P = ThemePalette;
    // The pointer to a palette member lets one table serve every theme: a row names the field, and
    // the expected colour is looked up in the palette of the theme being tested.
    struct Row {
        int id; // JUCE's numbers, so a renamed enumerator cannot hide a wrong id
        juce::Colour P::*field;
        float alpha; // 1: the field as it is; 0 with no field: transparent black
    };
    const Row rows[] = {
        {0x1005700, &P::background, 1}, {0x1000100, &P::control, 1},    {0x1000101, &P::accent, 1},
        {0x1000102, &P::text, 1},       {0x1000103, &P::background, 1}, {0x1000b00, &P::control, 1},
        {0x1000c00, &P::outline, 1},    {0x1000a00, &P::text, 1},       {0x1000e00, &P::mutedText, 1},
        {0x1000700, &P::control, 1},    {0x1000600, &P::text, 1},       {0x1000900, &P::accent, 0.18f},
        {0x1000800, &P::text, 1},       {0x1001400, &P::text, 1},       {0x1001500, nullptr, 0},
        {0x1001700, nullptr, 0},        {0x1001311, &P::text, 1},       {0x1001310, &P::text, 1},
        {0x1001300, &P::text, 1},       {0x1000281, &P::text, 1},       {0x1000200, &P::surface, 1},
        {0x1000201, &P::text, 1},       {0x1000205, &P::outline, 1},    {0x1000206, &P::accent, 1},
        {0x1001800, &P::surface, 1},    {0x1001810, &P::text, 1},       {0x1001820, &P::outline, 1},
        {0x1000202, &P::accent, 0.35f}, {0x1000203, &P::text, 1},       {0x1000204, &P::text, 1},
        {0x1006501, &P::text, 1},       {0x1006502, &P::accent, 1},     {0x1006503, &P::mutedText, 1},
        {0x1000400, &P::outline, 1},    {0x1002800, &P::background, 1}, {0x1002820, &P::text, 1},
        {0x1001b00, &P::control, 1},    {0x1001c00, &P::text, 1},       {0x1001c10, &P::outline, 1},
    };
    // Keeps the table complete: dropping or adding a row breaks the build until the count is
    // changed deliberately.
    static_assert(std::size(rows) == 39);
    for (auto theme : {SurfaceTheme::Graphite, SurfaceTheme::Obsidian}) {
        ThemeScope scope(theme);
        const auto palette = CurrentThemePalette();
        // Created anew for each theme, so a colour that was not set cannot pass by being left over
        // from the previous theme.
        juce::LookAndFeel_V4 lookAndFeel;
        ApplyThemeColours(lookAndFeel);
        for (const auto& row : rows) {
            // The alpha replaces the field's own, so 0.18 on the opaque accent gives about 46 of
            // 255. With 1 an opaque palette colour stays as it is.
            const auto expected = row.field == nullptr ? juce::Colours::transparentBlack
                                                       : (palette.*row.field).withAlpha(row.alpha);
            EXPECT_EQ(lookAndFeel.findColour(row.id).getARGB(), expected.getARGB())
                << std::hex << "colour id 0x" << row.id << " on theme " << static_cast<int>(theme);
        }
    }
}

TEST(ApplyAccentColours, GivesSlidersTheirAccentAndChildrenTheNeutralDefaults)
{
    ThemeScope scope(SurfaceTheme::Graphite);
    // Read after the scope has set graphite, because the palette follows the current theme.
    const auto p = CurrentThemePalette();
    const juce::Colour section(0xFF9C9AF5);

    juce::Component panel;
    juce::Slider plain, own, shared, nested;
    juce::TextButton button;
    juce::ComboBox combo;
    juce::Component group;
    // The sliders carry their accent choice as component properties: own names accent number 2,
    // shared asks for the theme accent, and plain and nested have neither.
    own.getProperties().set("kestruneSourceAccent", 2);
    shared.getProperties().set("kestruneSharedAccent", true);
    for (auto* c : std::initializer_list<juce::Component*>{&plain, &own, &shared, &button, &combo, &group})
        panel.addAndMakeVisible(c);
    // A grandchild of the panel, there to show that the walk goes deeper than direct children.
    group.addAndMakeVisible(nested);

    const auto fill = [](juce::Slider& s) { return s.findColour(juce::Slider::rotarySliderFillColourId); };
    // A transparent accent means none was given, so fill, track and thumb all fall back to the
    // text colour.
    ApplyAccentColours(plain, juce::Colours::transparentBlack);
    EXPECT_EQ(fill(plain), p.text);
    EXPECT_EQ(plain.findColour(juce::Slider::trackColourId), p.text);
    EXPECT_EQ(plain.findColour(juce::Slider::thumbColourId), p.text);
    ApplyAccentColours(plain, section);
    EXPECT_EQ(fill(plain), section);
    ApplyAccentColours(shared, section);
    EXPECT_EQ(fill(shared), p.accent) << "a shared slider takes the theme accent whatever it is given";

    // plain still has the section colour from its own call above, so finding the text colour
    // afterwards proves that the walk overwrites children instead of skipping those already
    // coloured.
    ApplyAccentColours(panel, section); // the panel's own accent does not reach its children
    EXPECT_EQ(fill(plain), p.text);
    EXPECT_EQ(fill(own), AccentColour(2));
    EXPECT_EQ(fill(shared), p.accent);
    EXPECT_EQ(fill(nested), p.text);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), p.control);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), p.accent);
    EXPECT_EQ(combo.findColour(juce::ComboBox::outlineColourId), p.outline);
    EXPECT_EQ(combo.findColour(juce::ComboBox::arrowColourId), p.mutedText);

    // Called on the button itself, the accent does apply, to its "on" colour. Reached through the
    // panel, the same button got the theme accent.
    ApplyAccentColours(button, section);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), section);
    // A scroll bar ignores the accent it is given; its thumb takes the muted text colour at half
    // alpha.
    juce::ScrollBar bar(true);
    ApplyAccentColours(bar, section);
    EXPECT_EQ(bar.findColour(juce::ScrollBar::thumbColourId), p.mutedText.withAlpha(0.5f));
}

TEST(PanelFrame, RoundsItsCornersByTheHeightUpToTwelve)
{
    ThemeScope scope(SurfaceTheme::Graphite);
    // Radius min(0.12 x (h - 1), 12): 1.08 on a 20 x 10 area, 12 on 300 x 200. A corner pixel just
    // inside the frame is covered by a small radius and left empty by a large one.
    const auto small = PaintInto(20, 10, [](juce::Graphics& g) { PaintPanelFrame(g, {0, 0, 20, 10}); });
    const auto large = PaintInto(300, 200, [](juce::Graphics& g) { PaintPanelFrame(g, {0, 0, 300, 200}); });
    testing::SavePng(large, "panel-frame");
    EXPECT_GT(small.getPixelAt(1, 1).getAlpha(), 200);
    // On the diagonal, an arc of radius 12 begins about 12 x (1 - 0.707) = 3.5 pixels in from the
    // corner, so (2, 2) is still outside. With the small frame's radius of 1.08 the arc begins
    // about 0.3 in, and (1, 1) is covered.
    EXPECT_EQ(large.getPixelAt(2, 2).getAlpha(), 0);
    EXPECT_GT(large.getPixelAt(150, 100).getAlpha(), 250);
    EXPECT_FALSE(testing::PaintedBounds(large).isEmpty());
    EXPECT_EQ(large.getPixelAt(12, 12).getAlpha(), 255) << "inside the 12-pixel corner arc";
    // Nothing for an empty area.
    const auto none = PaintInto(10, 10, [](juce::Graphics& g) {
        // One painter gets zero width and the other zero height, and neither may leave a pixel
        // behind.
        PaintPanelFrame(g, {0, 0, 0, 10});
        PaintPanelBackground(g, {0, 0, 10, 0});
    });
    EXPECT_TRUE(testing::PaintedBounds(none).isEmpty());
}

} // namespace
} // namespace kestrune::desktop
