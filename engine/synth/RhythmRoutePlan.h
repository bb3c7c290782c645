#pragma once
#include "engine/RhythmLaneValues.h"
#include "engine/synth/RhythmModulation.h"
#include "model/Patch.h"

#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kRhythmRouteStateCount = kRhythmLaneCount * kRhythmRouteCount;

// One rhythm-lane route (lane = index / 4, route slot = index % 4) as the engine plays it.
struct RhythmRouteState {
    bool active = false;
    bool released = false; // the patch no longer has it: its gain returns to neutral
    std::uint64_t lane = 0;
    ControlId destination = kNoControl;
    RhythmRouteMode mode = RhythmRouteMode::Add;
    float depth = 0.0f;
    float gain = 0.0f; // smoothed toward target
    float target = 0.0f;
    float coefficient = 0.0f; // retain form
};

// The 128 rhythm-lane routes of the engine: which are active, what their lane values ask of
// them, and their smoothed gains as offsets and factors on their destinations.
class RhythmRoutePlan {
public:
    // After a patch change: routes keep their gain while destination and mode stay, routes that
    // are gone glide to neutral, new ones start at neutral; targets follow `values`.
    void Rebuild(const Patch& working, double sampleRate, const RhythmLaneValues& values);
    // New targets from the lane values of the rhythm sequencer.
    void UpdateTargets(const Patch& working, const RhythmLaneValues& values);
    // Offsets 0, factors 1, every active route's gain and target neutral.
    void ResetGains();
    // One output sample: gains move toward their targets and become this sample's offsets and
    // factors of the destinations.
    void Step();
    // The last Step moved no gain: every later Step gives the same offsets and factors, until the
    // targets or the routes change.
    bool Settled() const { return settled_; }

    const RhythmModulation& Modulation() const { return modulation_; }
    // The distinct master-bus destinations, each with its mapping (what the engine applies).
    std::uint64_t MasterBusCount() const { return masterBusCount_; }
    ControlId MasterBusDestination(std::uint64_t i) const { return masterBus_[i]; }
    const RhythmRouteState& State(int index) const { return states_[index]; }
    std::uint64_t ActiveCount() const { return activeCount_; }

private:
    RhythmRouteState states_[kRhythmRouteStateCount] = {};
    std::uint64_t active_[kRhythmRouteStateCount] = {};
    std::uint64_t activeCount_ = 0;
    ControlId masterBus_[kControlCount] = {};
    std::uint64_t masterBusCount_ = 0;
    RhythmModulation modulation_;
    bool settled_ = false;
    bool idle_ = false; // the last rebuild found no route, and left the offsets and factors neutral
};

} // namespace kestrune::dsp
