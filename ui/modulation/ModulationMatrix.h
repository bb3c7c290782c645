/*
 * Holds the state of the route list: its own copy of the patch, display flags, a focused control
 * and a borrowed snapshot. Setters fill that state, and callbacks are the way out to the owner.
 */
#pragma once
#include "engine/synth/VisualSnapshot.h"
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace kestrune::desktop {

// The list of a sound's modulation routes, with live values and an expression command per row.
class ModulationMatrix : public juce::Component {
public:
    ModulationMatrix();

    void SetPatch(const dsp::Patch& patch) { sound = patch; }
    void SetCompact(bool isCompact) { compact = isCompact; }
    // Only the pointer is stored, so the snapshot must outlive its use here or be replaced with
    // null first.
    void SetVisualSnapshot(const dsp::VisualSnapshot* snapshot) { liveSnapshot = snapshot; }
    void SetReducedDetail(bool reduced) { reducedDetail = reduced; }
    void FocusControl(dsp::ControlId id) { focusedControl = id; }

    // Calling an empty std::function throws, so test each callback before use.
    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(const dsp::Patch&, const juce::String& label)> onPatchEdited;
    std::function<void(std::uint64_t slot)> onEditExpression;

private:
    dsp::Patch sound;
    bool compact = false;
    const dsp::VisualSnapshot* liveSnapshot = nullptr;
    bool reducedDetail = false;
    dsp::ControlId focusedControl = dsp::kNoControl;
};

} // namespace kestrune::desktop
