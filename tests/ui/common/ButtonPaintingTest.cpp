// Buttons as the look-and-feel paints them: the icons and their size rules, the die, quiet,
// shell and architecture tabs, morph endpoints, and the tick box of toggle buttons.
#include "PaintProbes.h"
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::desktop {
namespace {

using test::AnyNear;
using testing::PaintedBounds;
using testing::Snapshot;

// Two strongly different colours, so a probe can tell which text colour was painted: the first has
// red 255 and green 48 and passes IsRed, the second has them the other way round and fails it.
const juce::Colour kOffText(0xFFFF3030u), kOnText(0xFF30FF30u);

// A text button under the look-and-feel being tested, placed at the origin so that image
// coordinates equal button coordinates.
struct Button {
    KestruneLookAndFeel lookAndFeel;
    juce::TextButton button;

    Button(const juce::String& text, int width, int height = 30)
    {
        button.setButtonText(text);
        button.setLookAndFeel(&lookAndFeel);
        button.setColour(juce::TextButton::textColourOffId, kOffText);
        button.setColour(juce::TextButton::textColourOnId, kOnText);
        button.setBounds(0, 0, width, height);
    }
    // JUCE wants a look-and-feel out of use before it is deleted, so the button lets go of it
    // first.
    ~Button() { button.setLookAndFeel(nullptr); }

    // Painting styles are selected through component properties. Returning the button itself lets
    // several be set in one expression.
    Button& Set(const juce::Identifier& key, const juce::var& value)
    {
        button.getProperties().set(key, value);
        return *this;
    }
    juce::Image Paint() { return Snapshot(button); }
};

// The alpha limit keeps faint antialiased edges from counting as a hit.
bool IsRed(juce::Colour c) { return c.getAlpha() > 100 && c.getRed() > 150 && c.getGreen() < 110; }

// Where the (red) text colour lies: icons, pips and text.
juce::Rectangle<int> Ink(const juce::Image& image)
{
    // Grows to the smallest rectangle around all matching pixels and stays empty if there are
    // none. The red and alpha limits are lower than in IsRed, so soft edges still count towards
    // the extent.
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getRed() > 120 && image.getPixelAt(x, y).getGreen() < 100 &&
                image.getPixelAt(x, y).getAlpha() > 60)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
    return ink;
}

TEST(IconButton, RedoIsTheMirrorImageOfUndo)
{
    // Without text the ink is the icon alone; letters would break the mirror comparison.
    Button undo("", 40), redo("", 40);
    undo.Set("quiet", true).Set("icon", "undo");
    redo.Set("quiet", true).Set("icon", "redo");
    const auto u = undo.Paint(), r = redo.Paint();
    // Two blank images would also mirror each other perfectly, so something must have been drawn.
    ASSERT_FALSE(Ink(u).isEmpty());
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            differing += std::abs(u.getPixelAt(x, y).getAlpha() - r.getPixelAt(39 - x, y).getAlpha()) > 24;
    EXPECT_EQ(differing, 0) << "x -> 20 - x in the icon box is a mirror about the button's middle";
    EXPECT_NE(Ink(u), Ink(r).withX(40 - Ink(r).getRight() + 1)) << "not symmetric by itself";
}

TEST(IconButton, AnUndoButtonShowsItsTextFrom76PixelsOn)
{
    struct Row {
        int width;
        bool text;
    };
    // 75 and 76 lie on either side of the width at which the text appears.
    for (const auto row : {Row{75, false}, Row{76, true}, Row{120, true}}) {
        Button undo("Undo", row.width);
        undo.Set("quiet", true).Set("icon", "undo");
        const auto ink = Ink(undo.Paint());
        if (row.text) {
            EXPECT_NEAR(ink.getX(), 7 + 5 - 1, 1) << "the icon at x = 7";
            EXPECT_GT(ink.getRight(), 40) << "the text right of the icon";
        } else {
            // For the 75 pixel button the expected centre is 37.5 + 2.5 = 40: the ink of this icon
            // lies a little right of the button's middle.
            EXPECT_NEAR(ink.getCentreX(), row.width / 2.0f + 2.5f, 1.5f) << "only the centred icon";
            EXPECT_LT(ink.getWidth(), 22);
        }
    }
}

TEST(IconButton, EachIconDrawsInsideItsBoxInTheTextColour)
{
    struct Row {
        const char* icon;
        bool on;
    };
    // The unlocked component-lock has to stay before the locked one, because the locked row is
    // compared with the picture kept from the unlocked row.
    const Row rows[] = {{"undo", false}, {"redo", false}, {"route-bypass", false}, {"component-lock", false},
                        {"component-lock", true}, {"more", false}};
    // Six columns of 40 pixels, one for each row of the table; another row needs a wider sheet.
    juce::Image sheet(juce::Image::ARGB, 40 * 6, 30, true);
    int column = 0;
    juce::Image lockOff;
    for (const auto& row : rows) {
        Button b("", 40);
        b.Set("quiet", true).Set("icon", row.icon);
        b.button.setToggleState(row.on, juce::dontSendNotification);
        b.button.setColour(juce::TextButton::textColourOnId, kOffText); // one colour for the picture
        const auto image = b.Paint();
        const auto ink = Ink(image);
        // The allowed box runs from (9, 4) to (31, 26), a square of 22 around the button's middle
        // at (20, 15).
        EXPECT_TRUE(juce::Rectangle<int>(9, 4, 22, 22).contains(ink)) << row.icon << ": " << ink.toString();
        EXPECT_TRUE(AnyNear(image, ink.getCentre().toFloat(), 12.0f, IsRed)) << row.icon;
        if (juce::String(row.icon) == "component-lock" && !row.on)
            lockOff = image;
        if (juce::String(row.icon) == "component-lock" && row.on)
        {
            // The left leg of the shackle at (cx - 3, cy - 3) closes the lock; the open lock has none.
            EXPECT_TRUE(AnyNear(image, {17.5f, 12.5f}, 0.4f, IsRed));
            EXPECT_FALSE(AnyNear(lockOff, {17.5f, 12.5f}, 0.4f, IsRed));
            EXPECT_TRUE(AnyNear(lockOff, {23.5f, 12.5f}, 0.4f, IsRed));
        }
        juce::Graphics(sheet).drawImageAt(image, 40 * column++, 0);
    }
    testing::SavePng(sheet, "icon-buttons");

    Button more("", 40);
    more.Set("quiet", true).Set("icon", "more");
    const auto dots = more.Paint();
    for (const float x : {15.0f, 20.0f, 25.0f})
        EXPECT_TRUE(AnyNear(dots, {x, 15.0f}, 1.0f, IsRed)) << "a dot at " << x;
    // 17.5 is halfway between the first two dots, so a continuous bar would fail here.
    EXPECT_FALSE(AnyNear(dots, {17.5f, 15.0f}, 0.5f, IsRed));
}

TEST(DiceButton, DrawsFivePipsInASquareOfAtMostTwenty)
{
    Button dice("DICE", 60, 40);
    dice.Set("quiet", true).Set("dice", true);
    const auto image = dice.Paint();
    const auto ink = Ink(image);
    EXPECT_NEAR(ink.getWidth(), 21, 1);
    EXPECT_NEAR(ink.getCentreX(), 30, 1);
    // Four pips lie 5 pixels to the side of and 5 above or below the middle at (30, 20); the fifth
    // lies on it.
    for (const auto pip : {juce::Point<float>(25, 15), {35, 15}, {30, 20}, {25, 25}, {35, 25}})
        EXPECT_TRUE(AnyNear(image, pip, 1.0f, IsRed)) << pip.toString();
    // Halfway between the two upper pips, where a die showing more than five might have another.
    EXPECT_FALSE(AnyNear(image, {30, 15}, 0.5f, IsRed)) << "no sixth pip";

    Button small("DICE", 14, 14);
    small.Set("quiet", true).Set("dice", true);
    EXPECT_NEAR(Ink(small.Paint()).getWidth(), 11, 1) << "s = inset size 10, scaled";
}

TEST(QuietButton, WhenOnKeepsItsOffTextColourAndShowsItsBodyAndBar)
{
    Button quiet("AB", 60);
    quiet.Set("quiet", true);
    // The threshold of 0 counts even the faintest pixel. A body would begin at y = 1, so a first
    // painted row below 3 means that there is none.
    EXPECT_TRUE(PaintedBounds(quiet.Paint(), 0).getY() > 3) << "off and idle: text only";
    quiet.button.setToggleState(true, juce::dontSendNotification);
    const auto image = quiet.Paint();
    EXPECT_TRUE(AnyNear(image, {30, 15}, 6.0f, IsRed)) << "textColourOffId when on";
    EXPECT_FALSE(AnyNear(image, {30, 15}, 6.0f, test::IsGreen));
    const auto p = ThemePaletteFor(CurrentSurfaceTheme());
    // 0.72 * 255 is about 184. The pixel (4, 8) is inside the body but away from both the text and
    // the bar.
    EXPECT_NEAR(image.getPixelAt(4, 8).getAlpha(), 0.72 * 255, 3) << "the body at 0.72";
    const auto bar = image.getPixelAt(30, 27);
    EXPECT_NEAR(bar.getBlue(), p.accent.getBlue(), 8) << "the bar in the selection colour";

    // The counterpart without the quiet property: the same state now gives green text, so keeping
    // red belongs to the quiet style alone.
    Button plain("AB", 60);
    plain.button.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(AnyNear(plain.Paint(), {30, 15}, 6.0f, test::IsGreen)) << "other buttons switch to textColourOnId";
}

TEST(ButtonBody, EachStyleDrawsItsOwnBody)
{
    // 60 x 30 buttons: the body is (1, 1, 58, 28).
    const auto p = ThemePaletteFor(CurrentSurfaceTheme());
    // Each probe point is chosen where the part named in what is painted and the centred text is
    // not in the way.
    struct Row {
        const char* what;
        const char* text;
        std::vector<const char*> flags;
        bool on, enabled;
        juce::Point<int> probe;
        juce::Colour expected;
        int tolerance;
    };
    // The last row sets no flag: its caption FM is enough to make it an architecture tab, while
    // the caption x leaves the other rows to their flags.
    const Row rows[] = {
        {"shell tab on: its underline", "x", {"shellTab"}, true, true, {30, 27}, p.text.withAlpha(0.87f), 24},
        {"shell tab off and idle: no body", "x", {"shellTab"}, false, true, {5, 8}, juce::Colours::transparentBlack, 0},
        {"quiet on: the bar in the accent", "x", {"quiet"}, true, true, {30, 28}, p.accent, 24},
        {"quiet on, neutral: the bar muted", "x", {"quiet", "neutralSelection"}, true, true, {30, 28}, p.mutedText, 24},
        {"quiet on, disabled: the body at 0.4", "x", {"quiet"}, true, false, {5, 8}, p.surface.withAlpha(0.4f), 4},
        {"plain: the given colour", "x", {}, false, true, {20, 8}, juce::Colour(0xFF803020u), 2},
        {"an architecture tab on: the surface", "FM", {}, true, true, {40, 8}, p.surface.brighter(0.09f), 2},
    };
    for (const auto& row : rows) {
        // A new button for each row, so no flag, colour or state is carried over from the row
        // before.
        Button b(row.text, 60);
        for (const auto* flag : row.flags)
            b.Set(flag, true);
        // A brown that only the plain row expects to see; the other rows show that their style
        // overrides the given colour.
        b.button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF803020u));
        b.button.setToggleState(row.on, juce::dontSendNotification);
        b.button.setEnabled(row.enabled);
        EXPECT_TRUE(testing::PixelNear(b.Paint(), row.probe.x, row.probe.y, row.expected, row.tolerance)) << row.what;
    }
}

TEST(ArchitectureTab, HasItsBarOnTheLeftAndLeftAlignedText)
{
    Button tab("HYBRID", 120);
    const auto image = tab.Paint();
    const auto accent = ThemePaletteFor(CurrentSurfaceTheme()).accent;
    // The body starts at x = 1, so a bar starting 5 further right begins at 6 and covers 7, while
    // 11 is already beyond it.
    const auto bar = image.getPixelAt(7, 15), beside = image.getPixelAt(11, 15);
    EXPECT_GT(bar.getBlue(), bar.getRed() + 80) << "the bar, in the accent at 0.7, at x + 5 of the body";
    EXPECT_LT(beside.getBlue(), beside.getRed() + 20);
    // The blue-against-red checks above can tell the bar from the body only while the accent has
    // little red; a palette that changes this fails here.
    EXPECT_LT(accent.getRed(), 60);
    EXPECT_NEAR(Ink(image).getX(), 14, 2) << "left-aligned with a margin of 14";

    // The same word in mixed case is an ordinary button, so the caption has to match in capitals
    // too.
    Button notATab("Hybrid", 120);
    EXPECT_GT(Ink(notATab.Paint()).getX(), 30) << "centred";
}

TEST(MorphEndpoint, DrawsItsOwnBodyAndBoldText)
{
    Button endpoint("A", 48, 40);
    // The value is an empty var: the style depends on the property being there, not on what it
    // holds.
    endpoint.Set("kestruneMorphEndpoint", juce::var());
    const auto off = endpoint.Paint();
    endpoint.button.setToggleState(true, juce::dontSendNotification);
    const auto on = endpoint.Paint();
    const auto accent2 = ThemePaletteFor(CurrentSurfaceTheme()).accent2;
    EXPECT_TRUE(testing::PixelNear(on, 24, 35, accent2.withAlpha(0.85f), 40)) << "the bar under an endpoint that is on";
    // The same pixel in the off state, to show that the bar belongs to the on state and not to the
    // body.
    EXPECT_FALSE(testing::PixelNear(off, 24, 35, accent2.withAlpha(0.85f), 40));
    EXPECT_FALSE(AnyNear(on, {24, 19}, 8.0f, IsRed)) << "its text is the palette's text, not the button's colour";
    testing::SavePng(on, "morph-endpoint-on");
}

// The same arrangement as Button for a toggle: the look-and-feel is declared first and detached in
// the destructor.
struct Toggle {
    KestruneLookAndFeel lookAndFeel;
    juce::ToggleButton button{"Latch"};

    Toggle()
    {
        button.setLookAndFeel(&lookAndFeel);
        button.setBounds(0, 0, 120, 24);
    }
    ~Toggle() { button.setLookAndFeel(nullptr); }
};

TEST(TickBox, ATickedBoxIsFilledWithTheTickColourAndCheckedInTheBackgroundColour)
{
    // Height 24: box 18 at (2, 3); the check mark's middle point at (2 + 0.44 * 18, 3 + 0.7 * 18).
    Toggle toggle;
    toggle.button.setColour(juce::ToggleButton::tickColourId, juce::Colour(0xFF30FF30u));
    const auto off = Snapshot(toggle.button);
    // (11, 12) is the centre of the box, 9 pixels from its corner in both directions.
    EXPECT_EQ(off.getPixelAt(11, 12).getAlpha(), 0) << "an idle unticked box is empty";
    toggle.button.setToggleState(true, juce::dontSendNotification);
    const auto on = Snapshot(toggle.button);
    // Close to the box's upper left corner, where the check mark does not cover the fill.
    EXPECT_TRUE(test::IsGreen(on.getPixelAt(5, 7)));
    const auto background = ThemePaletteFor(CurrentSurfaceTheme()).background;
    // The middle point works out at about (9.9, 15.6). The mark is a thin antialiased line there,
    // hence the wide tolerance.
    EXPECT_TRUE(testing::PixelNear(on, 10, 15, background, 60)) << "the check mark";
    // The box ends at x = 20, so paint at 40 or beyond can only come from the text.
    EXPECT_GE(PaintedBounds(on, 100).getRight(), 40) << "the text right of the box";
    toggle.button.setEnabled(false);
    EXPECT_FALSE(test::IsGreen(Snapshot(toggle.button).getPixelAt(5, 7))) << "disabled: muted text";
}

} // namespace
} // namespace kestrune::desktop
