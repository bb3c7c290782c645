#pragma once
#include "io/ModelRecipe.h"
#include "model/ControlId.h"
#include "model/Patch.h"
#include "model/PatchDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kestrune::desktop {

// The modelling view: a sound presented as an instrument with sections of model controls. The
// main window keeps one that follows the current sound and one of layout-only recipe pages.
class ModellingView : public juce::Component {
public:
    explicit ModellingView(bool followsSound);

    void SetPatch(const dsp::Patch& patch, const juce::String& soundName);
    void ShowRecipe(io::ModelRecipe recipe) { shownRecipe = std::move(recipe); }
    void ShowLayoutPanel(int index);

    // The recipe on show; it has no sections while none is shown.
    const io::ModelRecipe& CurrentRecipe() const { return shownRecipe; }
    // The section panels built by the last rebuild; empty before the first.
    const std::vector<juce::Component*>& Sections() const { return sections; }

    std::function<void(dsp::ControlId, float value)> onControlChanged;
    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(dsp::ControlId, juce::Component*)> onControlMenu;
    std::function<void(const io::PatchDocument&)> onLoadDocument;
    std::function<void()> onSavePatch;

private:
    bool follows;
    io::ModelRecipe shownRecipe;
    bool layoutOnly = false;
    int layoutPanel = -1;
    dsp::Patch sound;
    juce::String name;
    std::vector<juce::Component*> sections;
};

} // namespace kestrune::desktop
