/*
 * Takes the patch, macro, owner and callback and returns at once, without calling the callback.
 */
#include "ui/modulation/RelativeMacroEditor.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ShowRelativeMacroEditor);

void ShowRelativeMacroEditor(const dsp::Patch&, const dsp::RelativeMacro&, bool, juce::Component*,
                             std::function<void(dsp::RelativeMacro)>)
{
}

} // namespace kestrune::desktop
