#include "ui/main/VariationMenus.h"

#include "ui/common/SharedLookAndFeel.h"

namespace kestrune::desktop {

juce::PopupMenu BuildMorphMenu(bool withControl)
{
    juce::PopupMenu menu = MakeThemedPopupMenu();
    menu.addItem(1, "Store current sound in A");
    menu.addItem(2, "Store current sound in B");
    menu.addItem(7, "Load patch into A...");
    menu.addItem(8, "Load patch into B...");
    menu.addSeparator();
    menu.addItem(3, "Swap A and B");
    menu.addSeparator();
    menu.addItem(4, "Save A/B pair as a new sound...");
    menu.addItem(6, "Spawn current blend as a new sound...");
    if (withControl) {
        menu.addSeparator();
        menu.addItem(5, "Modulate this control...");
    }
    return menu;
}

juce::PopupMenu BuildVariationMenu(bool nodeRead)
{
    juce::PopupMenu menu = MakeThemedPopupMenu();
    if (nodeRead) {
        menu.addItem(1, "Set this variation as A");
        menu.addItem(2, "Set this variation as B");
        menu.addSeparator();
        menu.addItem(3, "Save this variation as a new sound...");
    }
    menu.addItem(4, "Save A/B pair as a new sound...");
    if (nodeRead) {
        menu.addSeparator();
        menu.addItem(5, "Recall this variation");
        menu.addItem(6, "Modulate this sound's filter...");
    }
    return menu;
}

} // namespace kestrune::desktop
