#pragma once
#include "engine/synth/RhythmModulation.h"
#include "model/Patch.h"

namespace kestrune::dsp {

inline constexpr int kControllerCount = 128;

struct RouteShare;

// What a voice reads of its engine while it renders: fixed for one block.
struct VoiceRenderContext {
    const Patch& working;
    const float* controllers;          // kControllerCount values 0..1
    const RhythmModulation& rhythm;
    const float* global_route_outputs; // kModulationRouteCount values
    RouteShare* route_share = nullptr; // what the voices' route ticks share, or null
};

} // namespace kestrune::dsp
