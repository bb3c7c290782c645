/*
 * Builds a popup menu in one pass over the control ids, sorting the modulatable ones into submenus
 * by section and attaching these at the end. Showing the menu and acting on the choice is left to
 * the caller.
 */
#include "ui/main/ExpressionPickerMenu.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "ui/common/ControlCaptions.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/layout/HasExpressionRoute.h"

#include <map>

namespace kestrune::desktop {

juce::PopupMenu BuildExpressionPickerMenu(const dsp::Patch& patch)
{
    auto menu = MakeThemedPopupMenu();
    menu.addSectionHeader("EXPRESSION / CHOOSE A CONTROL");
    std::map<juce::String, juce::PopupMenu> sections; // juce::String's operator< orders the names
    for (int c = 0; c < dsp::kControlCount; ++c) {
        const auto id = static_cast<dsp::ControlId>(c);
        const auto* descriptor = dsp::FindControlDescriptor(id);
        // Ids without a descriptor are skipped, so gaps in the table do no harm.
        if (descriptor == nullptr || !descriptor->modulatable)
            continue;
        auto text = ControlDisplayName(patch, id);
        if (HasExpressionRoute(patch, id))
            text << " / EDIT EXISTING";
        // JUCE returns 0 for a dismissed menu, so control 0 gets item id 1. The lookup creates a
        // submenu on first use, so no section is empty.
        sections[juce::String::fromUTF8(dsp::ControlSectionName(id))].addItem(c + 1, text);
    }
    for (auto& [name, submenu] : sections)
        menu.addSubMenu(name, submenu);
    return menu;
}

} // namespace kestrune::desktop
