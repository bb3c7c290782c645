// Components paint into images with no display at all, in the embedded typeface.
#include "ui/common/UiFont.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace kestrune::desktop {
namespace {

// Checks the surroundings that pixel tests depend on: no display, UTC, the C locale, a home folder
// of their own and one embedded typeface. The values come from the environment of the test
// process, so these tests fail when run without it.
TEST(Headless, ALabelPaintsItsTextWithoutADisplay)
{
    // Stops the test here, since painting with a display present would prove nothing.
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "headless tests run with DISPLAY unset";
    juce::Label label("caption", "OUTPUT / GAIN");
    label.setFont(UiFont(14.0f));
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setBounds(0, 0, 160, 24);

    const auto image = testing::Snapshot(label);
    const auto ink = testing::PaintedBounds(image, 64);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_TRUE(label.getLocalBounds().contains(ink));
}

TEST(Headless, RunsInUtcWithTheCLocaleAndAHomeInTheBuildTree)
{
    // EXPECT_STREQ accepts a null pointer, so an unset variable fails the check instead of
    // crashing.
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
    EXPECT_STREQ(std::getenv("LC_ALL"), "C.UTF-8");
    // JUCE counts months from 0 and reads these fields as local time, so midnight on 1 January
    // 1970 is 0 ms only at a zero offset.
    EXPECT_EQ(juce::Time(1970, 0, 1, 0, 0).toMilliseconds(), 0) << "local time is UTC";
    const juce::File home(juce::SystemStats::getEnvironmentVariable("HOME", {}));
    EXPECT_TRUE(home.getFullPathName().endsWith("test-home")) << home.getFullPathName();
}

TEST(Headless, EveryUiFontIsTheEmbeddedDejaVuSans)
{
    struct Row {
        int style;
        bool bold;
    };
    for (const auto row : {Row{juce::Font::plain, false}, Row{juce::Font::bold, true}}) {
        const auto font = UiFont(13.0f, row.style);
        // Compares pointers: the font must hold the very same typeface object, not just one of the
        // same name.
        EXPECT_EQ(font.getTypefacePtr(), EmbeddedTypeface(row.bold));
        EXPECT_EQ(font.getTypefacePtr()->getName(), "DejaVu Sans");
        EXPECT_EQ(font.getTypefacePtr()->getStyle(), row.bold ? "Bold" : "Book");
    }
    // A named system font resolves to the embedded one too, so metrics never depend on the machine.
    juce::Font named("Liberation Serif", 13.0f, juce::Font::plain);
    EXPECT_EQ(named.getTypefacePtr(), EmbeddedTypeface(false));
}

} // namespace
} // namespace kestrune::desktop
