/*
 * Sends right-button presses to a callback and leaves other presses to the text button.
 */
#include "ui/main/KestruneContextButton.h"

namespace kestrune::desktop {

KestruneContextButton::~KestruneContextButton() = default;

void KestruneContextButton::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown()) {
        if (onRightClick)
            onRightClick();
        // Returns even without a callback, so the base class does not see the press.
        return;
    }
    juce::TextButton::mouseDown(event);
}

} // namespace kestrune::desktop
