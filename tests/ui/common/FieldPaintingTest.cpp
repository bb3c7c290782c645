// The look-and-feel's fonts and sizes, and its scroll bar, combo box, text editor, popup menu
// and label painters, probed on their pixels.
#include "ThemeTestSupport.h"
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::PaintInto;
using testing::PixelNear;
using testing::Snapshot;

// Exercises KestruneLookAndFeel in two ways: size rules and some painters are called directly,
// while the other painters run through real JUCE components that have it attached for a snapshot.
// Expected colours come from a theme palette, either obsidian's, selected with a ThemeScope, or
// the current one. Several tests hand a component a colour from another theme and expect the
// matching obsidian colour on the pixels. Attached components are set back to a null look-and-feel
// once their image is taken.
TEST(LookAndFeelSizes, FontsAndMenuItemsFollowTheirRules)
{
    KestruneLookAndFeel laf;
    juce::TextButton button;
    struct FontRow {
        int buttonHeight;
        float fontHeight;
    };
    // The rows fit 0.34 of the button height held to 11..13: 35 gives 11.9, while 20 would give
    // 6.8 and 50 would give 17, so they end on the limits.
    for (const auto row : {FontRow{20, 11.0f}, FontRow{35, 11.9f}, FontRow{50, 13.0f}})
        EXPECT_NEAR(laf.getTextButtonFont(button, row.buttonHeight).getHeight(), row.fontHeight, 1e-4f);
    juce::ComboBox box;
    EXPECT_EQ(laf.getComboBoxFont(box).getHeight(), 13.0f);
    EXPECT_EQ(laf.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_EQ(laf.getAlertWindowButtonHeight(), 36);

    struct MenuRow {
        const char* text;
        bool separator;
        int standardHeight;
        int minimumHeight;
    };
    // Items are at least 36 high, and a larger standard height such as 50 is kept. The separator's
    // minimum of 0 checks next to nothing; its real test is the upper bound below.
    for (const auto row : {MenuRow{"Item", false, 0, 36}, MenuRow{"Item", false, 20, 36}, MenuRow{"Item", false, 50, 50},
                           MenuRow{"", true, 0, 0}}) {
        int width = 0, height = 0;
        laf.getIdealPopupMenuItemSize(row.text, row.separator, row.standardHeight, width, height);
        EXPECT_GE(height, row.minimumHeight) << row.text << " " << row.standardHeight;
        if (row.separator) {
            EXPECT_LT(height, 36) << "a separator stays thin";
        }
    }

    juce::Label label;
    // The second size is too small for the insets: 20 - 36 and 1 - 2 are both negative, and the
    // label must get 0 x 0 rather than a negative size. The first gives 164 x 28.
    for (const auto size : {juce::Point<int>(200, 30), juce::Point<int>(20, 1)}) {
        box.setSize(size.x, size.y);
        laf.positionComboBoxText(box, label);
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 1, std::max(size.x - 36, 0), std::max(size.y - 2, 0)));
        EXPECT_EQ(label.getFont().getHeight(), 13.0f);
    }
}

TEST(ScrollBarPainting, TheThumbWidensUnderTheMouseAndNeedsASize)
{
    KestruneLookAndFeel laf;
    juce::ScrollBar bar(true);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::white);
    struct Row {
        bool over;
        int thumbSize;
        int left, right; // painted columns; left > right: nothing
    };
    // In a bar 12 wide the idle thumb covers columns 3..8, inset by 3, and the hovered one 2..9,
    // inset by 2. The third row's 1, 0 marks an empty result for a thumb of size 0.
    for (const auto row : {Row{false, 40, 3, 8}, Row{true, 40, 2, 9}, Row{false, 0, 1, 0}}) {
        const auto image = PaintInto(12, 100, [&](juce::Graphics& g) {
            // The bar is vertical and its thumb starts at 20, which is where the top of the
            // painted area is expected.
            laf.drawScrollbar(g, bar, 0, 0, 12, 100, true, 20, row.thumbSize, row.over, false);
        });
        const auto painted = testing::PaintedBounds(image, 128);
        if (row.left > row.right) {
            EXPECT_TRUE(painted.isEmpty());
            continue;
        }
        EXPECT_EQ(painted.getX(), row.left) << "over " << row.over;
        // getRight is one past the last painted column, hence the - 1.
        EXPECT_EQ(painted.getRight() - 1, row.right) << "over " << row.over;
        EXPECT_NEAR(painted.getY(), 20, 1);
    }
}

TEST(ComboBoxPainting, ShowsItsBodyOutlineAndChevronInThemedColours)
{
    test::ThemeScope obsidian(SurfaceTheme::Obsidian);
    KestruneLookAndFeel laf;
    juce::ComboBox box;
    box.setLookAndFeel(&laf);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xFF171E23u)); // graphite's control
    box.setColour(juce::ComboBox::arrowColourId, juce::Colour(0xFF00FF00u));
    box.setBounds(0, 0, 120, 30);
    const auto image = Snapshot(box);
    box.setLookAndFeel(nullptr);
    const auto p = ThemePaletteFor(SurfaceTheme::Obsidian);
    // No item is selected, so no text covers this probe left of the button area.
    EXPECT_TRUE(PixelNear(image, 40, 15, p.control)) << "graphite's control, as obsidian shows it";
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "rounded corner";
    // The chevron's tip at (bx, by + 2), with (bx, by) the middle of the button area right of the text.
    EXPECT_GT(image.getPixelAt(120 - 13, 16).getGreen(), 150);
}

TEST(TextEditorPainting, ItsBackgroundIsRoundedAndItsOutlineThemed)
{
    KestruneLookAndFeel laf;
    juce::TextEditor editor;
    editor.setLookAndFeel(&laf);
    editor.setBounds(0, 0, 100, 24);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF00FF00u));
    const auto image = Snapshot(editor);
    editor.setLookAndFeel(nullptr);
    // No theme is set in this test, so the expected colour is read from whichever palette is
    // current.
    const auto p = CurrentThemePalette();
    EXPECT_TRUE(PixelNear(image, 50, 12, p.surface));
    EXPECT_GT(image.getPixelAt(50, 0).getGreen(), 120) << "the outline along the top";
    // Half alpha is the limit here, so a corner pixel partly covered by the curve still passes.
    EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), 128) << "rounded corner";
}

TEST(PopupMenuPainting, FillsWithTheSurfaceInsideAnOutline)
{
    KestruneLookAndFeel laf;
    const auto image = PaintInto(80, 40, [&](juce::Graphics& g) { laf.drawPopupMenuBackground(g, 80, 40); });
    const auto p = CurrentThemePalette();
    EXPECT_TRUE(PixelNear(image, 40, 20, p.surface));
    EXPECT_TRUE(PixelNear(image, 0, 20, p.outline));
    // The last pixel in both directions: it shows that the outline reaches the far edges and that,
    // unlike the combo box, the menu has square corners.
    EXPECT_TRUE(PixelNear(image, 79, 39, p.outline));
}

TEST(LabelPainting, PlainLabelsTranslateOlderColoursAndSliderTextIsAField)
{
    test::ThemeScope obsidian(SurfaceTheme::Obsidian);
    const auto p = ThemePaletteFor(SurfaceTheme::Obsidian);
    KestruneLookAndFeel laf;
    juce::Label label({}, "WWWW");
    label.setLookAndFeel(&laf);
    label.setFont(juce::Font(28.0f, juce::Font::bold));
    label.setColour(juce::Label::backgroundColourId, juce::Colour(0xFF191A1Du)); // older background
    label.setColour(juce::Label::textColourId, juce::Colour(0xFFEEEDE8u));       // older text
    label.setBounds(0, 0, 120, 40);
    const auto image = Snapshot(label);
    label.setLookAndFeel(nullptr);
    EXPECT_TRUE(PixelNear(image, 1, 1, p.background));
    bool textFound = false;
    // Only a fully covered pixel comes within 3 of the text colour, as antialiased edges are mixed
    // with the background. The large bold W strokes make sure that the middle row crosses some.
    for (int x = 0; x < 120 && !textFound; ++x)
        textFound = PixelNear(image, x, 20, p.text, 3);
    EXPECT_TRUE(textFound) << "the older text colour drawn as obsidian's text";

    // A slider's value text shows no field while idle, and its text in the palette's text colour.
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    // Attached before the child is fetched, because a slider rebuilds its value box through the
    // look-and-feel whenever that changes.
    slider.setLookAndFeel(&laf);
    slider.setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xFF00FF00u));
    slider.setBounds(0, 0, 200, 24);
    const auto* box = dynamic_cast<juce::Label*>(slider.getChildComponent(0));
    ASSERT_NE(box, nullptr);
    // The box's bounds are relative to the slider, just like the snapshot's pixels, so they can
    // serve directly as the crop.
    const auto field = Snapshot(slider).getClippedImage(box->getBounds());
    // Must stay after the last use of box: this change makes the slider replace its value box,
    // which leaves the pointer dangling.
    slider.setLookAndFeel(nullptr);
    EXPECT_EQ(field.getPixelAt(1, 1).getAlpha(), 0) << "no field frame while idle";
    // Text in the slider's own pure green would show a green minus red of up to 255; the palette's
    // text stays under 40.
    for (int y = 0; y < field.getHeight(); ++y)
        for (int x = 0; x < field.getWidth(); ++x)
            ASSERT_LT(field.getPixelAt(x, y).getGreen() - field.getPixelAt(x, y).getRed(), 40)
                << "the text is the palette's, not the slider's colour";
}

} // namespace
} // namespace kestrune::desktop
