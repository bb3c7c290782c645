#pragma once
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// The design view's "choose a control" menu for a new expression route: every modulatable control
// (item id = control + 1) in a submenu per section, sections in name order.
juce::PopupMenu BuildExpressionPickerMenu(const dsp::Patch& patch);

} // namespace kestrune::desktop
