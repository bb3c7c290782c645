#pragma once
#include "model/EngineRoute.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace kestrune::desktop {

// The patch bay: the sound's 12 typed engine routes with PATCH, UPDATE, REMOVE and CLEAR ALL.
class RoutingDeck : public juce::Component {
public:
    RoutingDeck();

    void SetPatch(const dsp::Patch& patch) { sound = patch; }
    // The host tempo of the deck's tempo menus; 0 when the tempo is not synced to a host.
    void SetHostTempo(float bpm) { hostTempo = bpm; }

    std::function<void(dsp::EngineRoute)> onAddRoute;
    std::function<void(std::uint64_t slot, dsp::EngineRoute)> onUpdateRoute;
    std::function<void(std::uint64_t slot)> onRemoveRoute;
    std::function<void()> onClearRoutes;
    std::function<void(const dsp::Patch&)> onPatchChanged;

private:
    dsp::Patch sound;
    float hostTempo = 0.0f;
};

} // namespace kestrune::desktop
