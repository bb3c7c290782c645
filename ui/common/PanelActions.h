#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kestrune::desktop {

// The DICE and LOCK strip of a panel. Bound to a lock panel (section mode), a list of controls
// or one rhythm lane, it randomizes or locks that part of a copy of the owner's patch and hands
// the copy to `onChange`; it never changes the owner's patch itself. The owner keeps the bound
// patch alive and binds again, or calls Refresh, after every change of it.
class PanelActions : public juce::Component {
public:
    PanelActions();

    std::function<void(const dsp::Patch&)> onChange;

    // Component IDs: id + "-actions" for the strip, id + "-dice" and id + "-lock" for its buttons.
    void SetPanelId(const juce::String& id);
    // Buttons bound to the modulation panel (1) take the keyboard focus; others do not.
    void BindSection(const dsp::Patch* patch, std::uint8_t section);
    void BindControls(const dsp::Patch* patch, std::vector<dsp::ControlId> controls);
    void BindRhythmModule(const dsp::Patch* patch, int module);
    // LOCK's text and toggle, both buttons' enablement and tooltips, from the bound patch.
    void Refresh();

    void resized() override;

private:
    struct State {
        bool locked = false;
        bool protectedByParent = false;
        bool canRoll = false;
    };
    State ReadState() const;
    bool ModuleInRange() const { return rhythmModule >= 0 && rhythmModule < dsp::kRhythmLaneCount; }
    void RollPanel();
    void ToggleLock();

    const dsp::Patch* patch = nullptr;
    std::uint8_t section = 0;
    std::vector<dsp::ControlId> controls;
    int rhythmModule = -1;
    std::uint8_t controlsMode = false;
    std::uint8_t rhythmModuleMode = false;
    juce::TextButton dice{"DICE"};
    juce::TextButton lock{"LOCK"};
};

} // namespace kestrune::desktop
