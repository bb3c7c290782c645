/*
 * Describes one route from an engine signal to a control or an audio bus, with plain defaults.
 */
#pragma once
#include "model/ControlId.h"
#include "model/PatchEnums.h"

#include <cstddef>
#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kEngineRouteCount = 12;

// One typed patch-bay route (keys route.engine<r>.*).
struct EngineRoute {
    bool enabled = false;
    EngineSignalSource source = EngineSignalSource::SubtractiveAudio;
    EngineRouteTarget target = EngineRouteTarget::Control;
    // Validation reads this only while target is Control; audio targets ignore it.
    ControlId control = 9;
    // Auto is resolved by TypeEngineRoute; these defaults give the envelope follower.
    EngineRouteAdapter adapter = EngineRouteAdapter::Auto;
    float amount = 0.35f;
    float bias = 0.0f;
    float slew = 0.012f; // seconds
    std::uint8_t slew_division = 0;
};

void DefaultConstructEngineRoutes(EngineRoute* first, std::size_t count);

} // namespace kestrune::dsp
