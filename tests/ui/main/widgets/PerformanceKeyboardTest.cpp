// The on-screen keyboard: its key width rule, the keys it draws down and the sounding marker.
#include "ui/common/ThemePalette.h"
#include "ui/main/PerformanceKeyboard.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// Draws the keyboard component into an image and samples pixels to see which keys look pressed and
// which carry the sounding marker. The Keyboard fixture gives white and pressed keys known
// colours, and the tests set the heldNotes and soundingNotes masks or the MIDI state before taking
// a snapshot. The two colours here must stay far enough apart for PixelNear to tell them apart.
const juce::Colour kWhite{0xffd9dde1}, kDown{0xff35c9ff};

// Note 60 is bit 60 of word 0 and note 64 is bit 0 of word 1. The one is widened to 64 bits first,
// because shifting a plain int that far is undefined.
void SetNote(NoteMask& mask, int note) { mask.word[note / 64] |= std::uint64_t{1} << (note % 64); }

struct Keyboard {
    Keyboard()
    {
        keys.setColour(juce::MidiKeyboardComponent::whiteNoteColourId, kWhite);
        keys.setColour(juce::MidiKeyboardComponent::keyDownOverlayColourId, kDown);
        // A transparent hover colour keeps a mouse pointer resting over the component from tinting
        // the sampled keys.
        keys.setColour(juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colours::transparentBlack);
        keys.setAvailableRange(48, 84);
        keys.setBounds(0, 0, 700, 120);
    }
    juce::Point<int> WhiteKeyCentre(int note) const { return keys.getRectangleForKey(note).getCentre().toInt(); }

    // Must be declared before keys, which takes a reference to it; members are built in
    // declaration order and destroyed in reverse.
    juce::MidiKeyboardState state;
    PerformanceKeyboard keys{state, juce::MidiKeyboardComponent::horizontalKeyboard};
};

TEST(PerformanceKeyboard, KeyWidthFollowsTheWidthBetweenItsLimits)
{
    struct Row {
        int width;
        float keyWidth;
    };
    // Widths of 400 and 700 both give the lower limit of 19.2, and 1400 and 3000 both give the
    // upper limit of 30. Only 1050 falls between them, at 24.
    for (const Row row : {Row{700, 19.2f}, Row{1400, 30.0f}, Row{400, 19.2f}, Row{1050, 24.0f}, Row{3000, 30.0f}}) {
        SCOPED_TRACE(row.width);
        juce::MidiKeyboardState state;
        PerformanceKeyboard keys(state, juce::MidiKeyboardComponent::horizontalKeyboard);
        keys.setSize(row.width, 100);
        EXPECT_FLOAT_EQ(keys.getKeyWidth(), row.keyWidth);
    }
}

TEST(PerformanceKeyboard, HeldNotesAreDrawnDownAndSoundingNotesCarryTheMarker)
{
    Keyboard k;
    SetNote(k.keys.heldNotes, 60);
    SetNote(k.keys.soundingNotes, 60);
    SetNote(k.keys.soundingNotes, 64);
    const auto image = testing::Snapshot(k.keys);

    const auto c4 = k.WhiteKeyCentre(60), d4 = k.WhiteKeyCentre(62), e4 = k.WhiteKeyCentre(64);
    EXPECT_TRUE(testing::PixelNear(image, c4.x, c4.y, kDown));  // held: down without any mouse
    EXPECT_TRUE(testing::PixelNear(image, d4.x, d4.y, kWhite)); // neither
    EXPECT_TRUE(testing::PixelNear(image, e4.x, e4.y, kWhite)); // sounding only: up, with the marker
    // The marker is sampled six pixels above the key's bottom edge, well below the centre used for
    // the key colour.
    const int markerY = static_cast<int>(k.keys.getRectangleForKey(64).getBottom()) - 6;
    EXPECT_TRUE(testing::PixelNear(image, e4.x, markerY, CurrentThemePalette().accent, 12));
    EXPECT_TRUE(testing::PixelNear(image, d4.x, markerY, kWhite, 12));
    // Note 60 is both held and sounding, so the marker must also show on top of the pressed
    // colour.
    const int heldMarkerY = static_cast<int>(k.keys.getRectangleForKey(60).getBottom()) - 6;
    EXPECT_TRUE(testing::PixelNear(image, c4.x, heldMarkerY, CurrentThemePalette().accent, 12));
}

TEST(PerformanceKeyboard, WithTheLatchOnAKeyTheHostDoesNotHoldIsDrawnUp)
{
    Keyboard k;
    k.keys.latchOn = true;
    k.state.noteOn(1, 62, 0.8f); // down on screen, not held by the host
    const auto image = testing::Snapshot(k.keys);
    const auto d4 = k.WhiteKeyCentre(62);
    EXPECT_TRUE(testing::PixelNear(image, d4.x, d4.y, kWhite));

    // The MIDI state is unchanged and heldNotes is still empty, so the latch flag alone makes the
    // difference between the two images.
    k.keys.latchOn = false;
    const auto unlatched = testing::Snapshot(k.keys);
    EXPECT_TRUE(testing::PixelNear(unlatched, d4.x, d4.y, kDown));
}

} // namespace
} // namespace kestrune::desktop
