#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The menus of the A/B morph and of a variation node, in the shared look and feel.
namespace kestrune::desktop {

// Store, load, swap, save and spawn; "Modulate this control..." only with a control.
juce::PopupMenu BuildMorphMenu(bool withControl);
// Without a readable node only "Save A/B pair as a new sound..." is offered.
juce::PopupMenu BuildVariationMenu(bool nodeRead);

} // namespace kestrune::desktop
