/*
 * Stores the sound, its name and the chosen layout panel for the modelling view.
 */
#include "ui/editors/ModellingView.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ModellingView);

ModellingView::ModellingView(bool followsSound) : follows(followsSound) {}

void ModellingView::SetPatch(const dsp::Patch& patch, const juce::String& soundName)
{
    sound = patch;
    name = soundName;
}

void ModellingView::ShowLayoutPanel(int index)
{
    // Set along with the index, which is -1 until a panel has been chosen.
    layoutOnly = true;
    layoutPanel = index;
}

} // namespace kestrune::desktop
