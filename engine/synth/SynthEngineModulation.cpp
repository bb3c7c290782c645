/*
 * Runs one control tick for the master bus: it gathers the inputs from the voices and LFOs, runs
 * the routes, then moves the clocks on. The routes start from the working patch and write into the
 * global copy, whose gain becomes the target of the output smoother. Clocks and phases advance
 * last, so the first tick after a restart sees time zero and the LFOs' start phases.
 */
#include "engine/synth/SynthEngine.h"

#include "engine/ModulationShapes.h"
#include "engine/synth/RouteEvaluation.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

// The engine's control tick, every 16 output samples while some route aims at the master bus.
// Note sources come from the newest sounding voice and are kept while none sounds.
void SynthEngine::UpdateGlobalModulation()
{
    const Patch& working = patches_->working;
    GlobalModulationState& g = global_;
    float env = 0.0f;
    const float bpm = PlayingTempo();
    g.inputs.bpm = bpm;

    const Voice* newest = nullptr;
    for (int v = 0; v < kVoiceCount; ++v) {
        const Voice& voice = voices_[v];
        if (!voice.IsActive())
            continue;
        env = std::max(env, voice.AmplitudeLevel());
        if (newest == nullptr || voice.Age() > newest->Age())
            newest = &voice;
    }
    if (newest != nullptr) {
        g.inputs.velocity = newest->Velocity();
        g.inputs.key = static_cast<float>(newest->Note()) / 127.0f;
        g.inputs.pressure = newest->Pressure();
        g.inputs.timbre = newest->Timbre();
    }
    // The highest level among the active voices, not the newest voice's; unlike the note inputs it
    // drops to 0 when none sounds.
    g.inputs.env = env;
    g.inputs.lfo1 = LfoShapeValue(working.mod.lfo[0].shape, g.lfo_phases[0]) * working.mod.lfo[0].depth;
    g.inputs.lfo2 = LfoShapeValue(working.mod.lfo[1].shape, g.lfo_phases[1]) * working.mod.lfo[1].depth;

    static constexpr float kNoOutputs[kModulationRouteCount] = {};
    CollectRouteOutputs(working, newest != nullptr ? newest->RouteOutputs() : kNoOutputs, g.route_outputs,
                        g.inputs.sent);
    g.seconds = g.next_seconds;
    g.beats = g.next_beats;

    RouteTickInputs in;
    in.values = g.inputs;
    in.controllers = controllers_;
    in.random = &g.random;
    in.nowSeconds = g.next_seconds;
    in.nowBeats = g.next_beats;
    in.engineSide = true;
    const RouteTickState state{&g.plan, g.slew_states, g.slew_coefficients, g.route_outputs, g.triggers};
    bool touched[kControlCount] = {};
    RunModulationRoutes(working, patches_->global, state, in, touched);

    outputGainTarget_ = patches_->global.gain;

    // At 48 kHz a tick lasts 1/3000 s; at 120 bpm it moves the beat clock by 120 / 3000 / 60 =
    // 1/1500 beat.
    const double tick = 16.0 / sampleRate_;
    g.next_seconds += tick;
    g.next_beats += static_cast<double>(bpm) * tick / 60.0;
    for (int l = 0; l < kLfoCount; ++l) {
        const float p = g.lfo_phases[l] + static_cast<float>(tick) * working.mod.lfo[l].rate;
        // Subtracting the floor wraps the phase into one cycle: 1.25 becomes 0.25.
        g.lfo_phases[l] = p - std::floor(p);
    }
}

} // namespace kestrune::dsp
