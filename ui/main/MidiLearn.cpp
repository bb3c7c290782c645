/*
 * Learning runs on a small state the caller owns: arming stores the control and the current change
 * counter, polling compares later counters with it, and completing writes the route and disarms.
 * Controller moves made before arming therefore do not count.
 */
#include "ui/main/MidiLearn.h"

#include "model/ControlTable.h"
#include "model/MidiCcRoute.h"

namespace kestrune::desktop {

StatusReport ArmMidiLearn(MidiLearnState& state, dsp::ControlId id, std::uint64_t counter)
{
    const auto* descriptor = dsp::FindControlDescriptor(id);
    if (descriptor == nullptr || !descriptor->modulatable)
        return {"THIS CONTROL CANNOT BE MIDI-LEARNED", 90};
    state.target = id;
    state.baseline = counter;
    return {juce::String("MIDI LEARN / MOVE A CC FOR ") + descriptor->name, 0};
}

MidiLearnPoll PollMidiLearn(MidiLearnState& state, std::uint64_t counter, int controller)
{
    if (!state.Armed() || counter == state.baseline)
        return MidiLearnPoll::Idle;
    // Moved for both answers, so one change is reported once: from baseline 7, counter 8 is
    // answered, and the next poll at 8 is Idle.
    state.baseline = counter;
    return controller >= 0 && controller <= dsp::kMaxLearnableController ? MidiLearnPoll::Learn
                                                                          : MidiLearnPoll::Ignored;
}

MidiLearnResult CompleteMidiLearn(MidiLearnState& state, dsp::Patch& patch, int controller)
{
    const bool mapped = dsp::AssignMidiCcRoute(patch, state.target, controller);
    state.target = dsp::kNoControl;
    if (!mapped)
        return {false, {"MIDI LEARN / ALL ROUTES IN USE. REMOVE AN ASSIGNMENT FIRST.", 150}};
    return {true, {"MIDI CC " + juce::String(controller) + " > MAPPED", 75}};
}

} // namespace kestrune::desktop
