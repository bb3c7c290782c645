/*
 * Turns the patch's rhythm-lane routes into one offset and one scale per control, gliding towards
 * their targets. Rebuild maps routes onto fixed state slots and lists the active ones,
 * UpdateTargets derives each target from the lane values, and Step moves the gains and folds them
 * into modulation_. The latter two work from the lists Rebuild made, so a changed set of routes
 * takes effect only after Rebuild. Step sets settled_ once no gain moves, and the other methods
 * clear it when there may be work again.
 */
#include "engine/synth/RhythmRoutePlan.h"

#include "engine/synth/MasterBusControls.h"
#include "model/ControlTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kestrune::dsp {

namespace {

// The value at which a route has no effect: 1 in a product, 0 in a sum.
float NeutralGain(RhythmRouteMode mode) { return mode == RhythmRouteMode::Multiply ? 1.0f : 0.0f; }

// Whether the lane's route plays: present, enabled and to a control.
bool Plays(const RhythmLane& lane, const RhythmRoute& route)
{
    return lane.present && route.enabled && FindControlDescriptor(route.destination) != nullptr;
}

bool AnyRoutePlays(const Patch& working)
{
    for (const RhythmLane& lane : working.rhythm)
        for (const RhythmRoute& route : lane.route)
            if (Plays(lane, route))
                return true;
    return false;
}

} // namespace

void RhythmRoutePlan::Rebuild(const Patch& working, double sampleRate, const RhythmLaneValues& values)
{
    // Without a route before or now a rebuild gives the plan it has: a patch change elsewhere
    // leaves it alone.
    if (idle_ && !AnyRoutePlays(working))
        return;
    // Step resets only the listed destinations, so a control dropped from the list below would
    // otherwise keep its last offset and scale.
    std::fill(std::begin(modulation_.offsets), std::end(modulation_.offsets), 0.0f);
    std::fill(std::begin(modulation_.scales), std::end(modulation_.scales), 1.0f);

    for (int k = 0; k < kRhythmRouteStateCount; ++k) {
        const int n = k / kRhythmRouteCount;
        const RhythmLane& lane = working.rhythm[n];
        const RhythmRoute& route = lane.route[k % kRhythmRouteCount];
        RhythmRouteState& state = states_[k];
        if (Plays(lane, route)) {
            // The same destination and mode keep the current gain, so a new depth glides in. Any
            // other change restarts from neutral, as the old gain belonged to another control or
            // scale.
            const bool unchanged = state.active && state.destination == route.destination && state.mode == route.mode;
            state.active = true;
            state.released = false;
            state.lane = static_cast<std::uint64_t>(n);
            state.destination = route.destination;
            state.mode = route.mode;
            state.depth = route.depth;
            // The floor avoids dividing by zero: a smooth of 0 at 48000 Hz gives exp(-1/48), about
            // 0.979.
            const double smoothing = std::max(static_cast<double>(lane.smooth), 0.001);
            state.coefficient = static_cast<float>(std::exp(-1.0 / (smoothing * sampleRate)));
            if (!unchanged)
                state.gain = NeutralGain(state.mode);
        } else if (state.active) {
            // The slot stays active with its old destination and coefficient, so the gain glides
            // to neutral instead of jumping.
            state.released = true;
            state.target = NeutralGain(state.mode);
        }
    }

    activeCount_ = 0;
    masterBusCount_ = 0;
    settled_ = false;
    modulation_.destination_count = 0;
    modulation_.voice_destination_count = 0;
    modulation_.touches_voices = false;
    ++modulation_.layout;
    bool listed[kControlCount] = {};
    for (int k = 0; k < kRhythmRouteStateCount; ++k) {
        const RhythmRouteState& state = states_[k];
        if (!state.active)
            continue;
        active_[activeCount_++] = static_cast<std::uint64_t>(k);
        if (!IsMasterBusControl(state.destination))
            modulation_.touches_voices = true;
        // Several routes may share a control; listing it once lets Step reset it once and then
        // combine them all.
        if (!listed[state.destination]) {
            listed[state.destination] = true;
            modulation_.destinations[modulation_.destination_count++] = state.destination;
            if (IsMasterBusControl(state.destination))
                masterBus_[masterBusCount_++] = state.destination;
            else
                modulation_.voice_destinations[modulation_.voice_destination_count++] = state.destination;
        }
    }
    idle_ = activeCount_ == 0;
    UpdateTargets(working, values);
}

void RhythmRoutePlan::UpdateTargets(const Patch& working, const RhythmLaneValues& values)
{
    for (std::uint64_t i = 0; i < activeCount_; ++i) {
        RhythmRouteState& state = states_[active_[i]];
        if (state.released)
            continue;
        const RhythmLane& lane = working.rhythm[state.lane];
        const bool on = lane.present && lane.enabled && values.active[state.lane];
        // NaN needs its own test because clamp would pass it on, and a NaN gain would never
        // recover in Step.
        const float v = std::isnan(values.value[state.lane]) ? 0.0f : std::clamp(values.value[state.lane], 0.0f, 1.0f);
        // With depth 0.5 and v 0.2, Multiply aims at 0.6 and add mode at 0.1. A lane that is off
        // aims at neutral, so its effect fades out.
        const float target = state.mode == RhythmRouteMode::Multiply ? (on ? state.depth * v + 1.0f - state.depth : 1.0f)
                                                                     : (on ? v * state.depth : 0.0f);
        // Settled gains stay settled while their targets keep their bits.
        if (std::bit_cast<std::uint32_t>(target) != std::bit_cast<std::uint32_t>(state.target))
            settled_ = false;
        state.target = target;
    }
}

void RhythmRoutePlan::ResetGains()
{
    std::fill(std::begin(modulation_.offsets), std::end(modulation_.offsets), 0.0f);
    std::fill(std::begin(modulation_.scales), std::end(modulation_.scales), 1.0f);
    for (std::uint64_t i = 0; i < activeCount_; ++i) {
        RhythmRouteState& state = states_[active_[i]];
        // Gain and target jump to neutral together, so nothing glides until UpdateTargets sets a
        // new target.
        state.gain = state.target = NeutralGain(state.mode);
    }
    settled_ = false;
}

void RhythmRoutePlan::Step()
{
    if (settled_)
        return;
    bool moved = false;
    // Offsets and scales are built afresh on each step, because routes accumulate: scales 0.5 and
    // 0.8 on one control give 0.4.
    for (std::uint64_t i = 0; i < modulation_.destination_count; ++i) {
        const ControlId d = modulation_.destinations[i];
        modulation_.offsets[d] = 0.0f;
        modulation_.scales[d] = 1.0f;
    }
    for (std::uint64_t i = 0; i < activeCount_; ++i) {
        RhythmRouteState& state = states_[active_[i]];
        // The distance to the target shrinks by the coefficient: from 0 towards 1 at 0.75, the
        // gain goes to 0.25, then 0.4375.
        const float gain = state.target + (state.gain - state.target) * state.coefficient;
        moved = moved || std::bit_cast<std::uint32_t>(gain) != std::bit_cast<std::uint32_t>(state.gain);
        state.gain = gain;
        if (state.mode == RhythmRouteMode::Multiply)
            modulation_.scales[state.destination] *= state.gain;
        else
            modulation_.offsets[state.destination] += state.gain;
    }
    // Set once rounding leaves every gain's bits unchanged. This pass has already written the
    // matching offsets and scales, so later calls can return early and leave them standing.
    settled_ = !moved;
}

} // namespace kestrune::dsp
