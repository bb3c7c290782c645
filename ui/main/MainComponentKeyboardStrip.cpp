// The layout of the keyboard strip at the bottom of the window: the row of playing controls,
// the A/B morph row, the chord deck and the on-screen keyboard.
#include "ui/main/MainComponent.h"

namespace kestrune::desktop {
namespace {

constexpr int kStackBelowWidth = 1180; // narrower windows stack the morph row under the first row
constexpr int kControlHeight = 36;
constexpr int kGap = 6;

// Gives `c` a box of exactly w x h centred in a slice of width w (less when the row is
// narrower) cut from the left or the right of `row`.
void Take(juce::Rectangle<int>& row, bool fromLeft, juce::Component& c, int w, int h)
{
    const juce::Rectangle<int> slice = fromLeft ? row.removeFromLeft(w) : row.removeFromRight(w);
    c.setBounds(slice.getX() + (slice.getWidth() - w) / 2, slice.getY() + (slice.getHeight() - h) / 2, w, h);
}

void Gap(juce::Rectangle<int>& row, bool fromLeft, int n)
{
    if (fromLeft)
        row.removeFromLeft(n);
    else
        row.removeFromRight(n);
}

} // namespace

void MainComponent::LayoutKeyboardStrip(juce::Rectangle<int>& area)
{
    area = area.reduced(12);
    const bool narrow = getWidth() < kStackBelowWidth;
    const bool designView = !performView && !classicView && !modellingShown;
    const bool chordKeys = patch.keyboard.enabled;

    auto row = area.removeFromTop(narrow ? 36 : 64);
    keysButton.setButtonText(keyboardShown ? "KEYS -" : "KEYS +");
    chordsButton.setToggleState(chordKeys, juce::dontSendNotification);
    octaveDownButton.setButtonText("-");
    octaveUpButton.setButtonText("+");
    const std::pair<juce::Component*, int> leftControls[] = {{&keysButton, 76},    {&chordsButton, 80},
                                                             {&octaveDownButton, 36}, {&octaveLabel, 48},
                                                             {&octaveUpButton, 36}, {&polyButton, 60},
                                                             {&latchButton, 68}};
    for (const auto& [control, width] : leftControls) {
        Take(row, true, *control, width, kControlHeight);
        Gap(row, true, kGap);
    }

    for (auto* control : std::initializer_list<juce::Component*>{&arpButton, &seqButton, &barsButton, &detailsButton})
        control->setVisible(!designView);
    if (!designView) {
        for (const auto& [control, width] : {std::pair<juce::Component*, int>{&arpButton, 60}, {&seqButton, 56},
                                             {&barsButton, 64}}) {
            Take(row, true, *control, width, kControlHeight);
            Gap(row, true, kGap);
        }
        Take(row, false, detailsButton, 82, kControlHeight);
        Gap(row, false, kGap);
    }

    juce::Rectangle<int> morphRow;
    if (narrow) {
        area.removeFromTop(kGap);
        morphRow = area.removeFromTop(64);
    } else {
        Gap(row, true, 12);
        morphRow = row;
    }
    Take(morphRow, true, morphAButton, 44, 48);
    Gap(morphRow, true, 8);
    Take(morphRow, false, morphActionsButton, 36, 36);
    Gap(morphRow, false, kGap);
    Take(morphRow, false, morphBButton, 44, 48);
    Gap(morphRow, false, 8);
    morphSlider.setBounds(morphRow);
    morphCaption.setVisible(false);

    const bool deckWanted = chordKeys && !designView;
    if (keyboardShown)
        area.removeFromTop(kGap);
    chordDeck.setVisible(keyboardShown && deckWanted);
    if (deckWanted) {
        chordDeck.setBounds(area.removeFromTop(108));
        area.removeFromTop(kGap);
    }
    octaveDownButton.setEnabled(!chordKeys);
    octaveUpButton.setEnabled(!chordKeys);
    keyboard.setVisible(keyboardShown);
    keyboard.setBounds(area);
}

} // namespace kestrune::desktop
