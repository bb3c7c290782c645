#pragma once
#include "engine/synth/VisualSnapshot.h"
#include "model/ControlId.h"
#include "model/Modulation.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace kestrune::desktop {

// The editor of one expression route: a draft, its preview and APPLY / CANCEL.
class ExpressionWindow : public juce::Component {
public:
    ExpressionWindow();

    // Shows the window for `target` with a copy of `route` (or a default one) as the draft.
    void Open(const dsp::Patch& patch, dsp::ControlId target, const dsp::ModulationRoute* route, int slot);
    void FocusDraft() {}
    void SyncTargetValue(const dsp::Patch& patch);
    void SetVisualSnapshot(const dsp::VisualSnapshot* snapshot) { liveSnapshot = snapshot; }
    void SetReducedDetail(bool reduced) { reducedDetail = reduced; }
    void ShowApplyProblem(const juce::String& text) { problem = text; }
    // The draft editor's text: set as if typed (the preview follows it), read back as APPLY sends it.
    void SetDraftText(const juce::String& text) { draftText = text; }
    const juce::String& DraftText() const { return draftText; }
    // The snapshot the preview shows live values from; null when there are none.
    const dsp::VisualSnapshot* LiveSnapshot() const { return liveSnapshot; }

    std::function<void(const std::string& text)> onApply;
    std::function<void()> onClose;

private:
    dsp::Patch sound;
    dsp::ControlId targetControl = dsp::kNoControl;
    dsp::ModulationRoute draftRoute{};
    int routeSlot = -1;
    juce::String draftText;
    const dsp::VisualSnapshot* liveSnapshot = nullptr;
    bool reducedDetail = false;
    juce::String problem;
};

} // namespace kestrune::desktop
