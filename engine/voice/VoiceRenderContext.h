#pragma once
#include "engine/synth/RhythmModulation.h"
#include "model/Patch.h"

namespace kestrune::dsp {

inline constexpr int kControllerCount = 128;

// What a voice reads of its engine while it renders: fixed for one block.
struct VoiceRenderContext {
    const Patch& working;
    const float* controllers;          // kControllerCount values 0..1
    const RhythmModulation& rhythm;
    const float* global_route_outputs; // kModulationRouteCount values
};

} // namespace kestrune::dsp
