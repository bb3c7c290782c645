#pragma once
#include "ui/common/KestruneLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// The process-wide look-and-feel of dialogs, popup menus and message boxes.
KestruneLookAndFeel& SharedLookAndFeel();
// Makes SharedLookAndFeel JUCE's default, so every font resolves to the embedded typeface; the
// program calls it once at start, before any text is measured.
void UseSharedLookAndFeelByDefault();

juce::PopupMenu MakeThemedPopupMenu(); // empty, drawn by SharedLookAndFeel
// A message box with one "OK" (Return or Escape); returns at once, the box deletes itself.
void ShowMessageBox(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

// Whether a button text names an architecture tab ("SUB", "FM", "HYBRID", ...; case-sensitive).
bool IsArchitectureLabel(const juce::String& text);

} // namespace kestrune::desktop
