/*
 * Holds one look-and-feel, built on first use, and hands it to JUCE as the default and to each
 * themed menu; message boxes go to the current UI services.
 */
#include "ui/common/SharedLookAndFeel.h"

#include "ui/common/UiServices.h"

namespace kestrune::desktop {

KestruneLookAndFeel& SharedLookAndFeel()
{
    static KestruneLookAndFeel instance;
    return instance;
}

void UseSharedLookAndFeelByDefault() { juce::LookAndFeel::setDefaultLookAndFeel(&SharedLookAndFeel()); }

juce::PopupMenu MakeThemedPopupMenu()
{
    juce::PopupMenu menu;
    // The menu does not own the look-and-feel; the static instance outlives it.
    menu.setLookAndFeel(&SharedLookAndFeel());
    return menu;
}

void ShowMessageBox(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    CurrentUiServices().ShowMessageBox(icon, title, message);
}

bool IsArchitectureLabel(const juce::String& text)
{
    for (const char* label : {"SUB", "SUBTRACTIVE", "FM", "ADD", "ADDITIVE", "HYBRID"})
        if (text == label)
            return true;
    return false;
}

} // namespace kestrune::desktop
