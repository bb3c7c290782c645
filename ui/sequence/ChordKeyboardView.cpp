/*
 * Wires the action strip to the deck's patch copy and places it in the bottom row. A strip change
 * runs outwards to the owner, then back into the copy, the binding and the pads.
 */
#include "ui/sequence/ChordKeyboardView.h"

#include "model/LockPanels.h"
#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ChordKeyboardView);

ChordKeyboardView::ChordKeyboardView()
{
    setComponentID("chord-keyboard");
    actions.SetPanelId("chords");
    addAndMakeVisible(actions);
    // Capturing `this` is sound because the strip is a member and cannot outlive the view.
    actions.onChange = [this](const dsp::Patch& changed) {
        if (onPatchChanged)
            onPatchChanged(changed);
        heldPatch = changed;
        actions.BindSection(&heldPatch, dsp::kPanelKeyboard);
        // Must follow the assignment, or the pads would take the previous chords.
        SetChords(heldPatch.keyboard);
    };
}

void ChordKeyboardView::resized()
{
    // The strip sits at the right end of the bottom control row, centred in its height.
    constexpr int kRowHeight = 36, kStripWidth = 90, kStripHeight = 24;
    const auto bounds = getLocalBounds();
    const int rowHeight = std::min(bounds.getHeight(), kRowHeight);
    const int width = std::min(bounds.getWidth(), kStripWidth);
    const int x = bounds.getWidth() < kStripWidth ? (bounds.getWidth() - width) / 2 : bounds.getRight() - width;
    // In a 200 by 100 view the strip lands at x 110, y 70.
    const int y = bounds.getBottom() - rowHeight + (rowHeight - kStripHeight) / 2;
    actions.setBounds(x, y, width, kStripHeight);
}

void ChordKeyboardView::PressPad(std::uint64_t, bool) {}

} // namespace kestrune::desktop
