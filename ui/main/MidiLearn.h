#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"
#include "ui/main/StatusReport.h"

#include <cstdint>

// MIDI learn: armed on one control, completed by the next learnable controller the audio side
// reports through its change counter.
namespace kestrune::desktop {

struct MidiLearnState {
    dsp::ControlId target = dsp::kNoControl;
    std::uint64_t baseline = 0;
    bool Armed() const { return target != dsp::kNoControl; }
};

// Arms learn for a modulatable control (the status asks for a controller); any other control
// leaves the state alone and reports that it cannot be learned.
StatusReport ArmMidiLearn(MidiLearnState& state, dsp::ControlId id, std::uint64_t counter);

enum class MidiLearnPoll { Idle, Ignored, Learn };
// One timer tick: Idle when not armed or nothing new arrived; Ignored when the new controller
// cannot be learned (learn stays armed, the baseline moves); Learn when `controller` should be
// mapped now (the baseline moves).
MidiLearnPoll PollMidiLearn(MidiLearnState& state, std::uint64_t counter, int controller);

struct MidiLearnResult {
    bool mapped = false;
    StatusReport status;
};
// Maps the controller to the armed control and disarms, whether or not a route was free.
MidiLearnResult CompleteMidiLearn(MidiLearnState& state, dsp::Patch& patch, int controller);

} // namespace kestrune::desktop
