#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// A board of pinned controls: the workspace's board of the user's controls, or a source's rack
// in the workbench (empty file, source slot 0..4: it never reads or writes a file).
class PerformanceBoard : public juce::Component {
public:
    PerformanceBoard(juce::File file, bool compact, bool withEssentials, int sourceSlot);

    void SetPatch(const dsp::Patch& patch) { sound = patch; }
    // Live updates during drags: only the FM rack and the module graph editors follow.
    void RefreshModules(const dsp::Patch& patch) { sound = patch; }
    void SetLayoutEditing(bool editing) { layoutEditing = editing; }
    int ContentHeight(int width, bool compactRows) const;
    void Menu(dsp::ControlId id, juce::Component* component);
    void ShowVariationChanges(const dsp::Patch& before, const dsp::Patch& after, bool keep);
    void ClearVariationChanges() {}
    juce::Component* FindControl(dsp::ControlId id) const;

    std::function<void(dsp::ControlId, float value)> onControlChanged;
    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(const dsp::Patch&, const juce::String& label)> onPatchEdited;
    std::function<void(dsp::ControlId, juce::Component*)> onControlMenu;
    std::function<void()> onLayoutChanged;

private:
    juce::File boardFile;
    bool compactBoard;
    bool essentials;
    int slot;
    bool layoutEditing = false;
    dsp::Patch sound;
};

} // namespace kestrune::desktop
