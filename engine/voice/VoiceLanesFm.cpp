#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"

namespace kestrune::dsp {

// The FM operators of a stretch's members that play the FM slot run across voices in the lane set's FM lanes: the
// front end leaves each sample's pitch and operator envelopes there and the voice's pan gains in
// the FM group's signal, which the operators' output then multiplies.

// A lane that renders nothing: finite constants; states as the voice's when it plays FM.
void VoiceLanes::ClearFm(int m)
{
    FmOperatorLanes& f = set_->fm;
    for (int op = 0; op < kFmLaneOperators; ++op) {
        f.feedback[op][m] = 0.0;
        for (int s = 0; s < kFmLaneOperators; ++s)
            f.matrix[op][s][m] = 0.0;
        f.level[op][m] = f.ratio[op][m] = 0.0f;
        f.outputOn[op][m] = 0;
        f.phase[op][m] = f.increment[op][m] = 0.0;
        f.hertz[op][m] = f.outputs[op][m] = 0.0f;
    }
    f.rate[m] = 1.0;
    f.end[m] = 0;
}

void VoiceLanes::LoadFmStates(const Voice& v, int m)
{
    FmOperatorLanes& f = set_->fm;
    for (int op = 0; op < kFmLaneOperators; ++op) {
        f.phase[op][m] = v.operatorPhases_[op];
        f.increment[op][m] = v.operatorIncrements_[op];
        f.hertz[op][m] = v.operatorHertz_[op];
        f.outputs[op][m] = v.operatorOutputs_[op];
    }
    f.rate[m] = v.oversampledRate_;
}

void VoiceLanes::StoreFmStates(Voice& v, int m) const
{
    const FmOperatorLanes& f = set_->fm;
    for (int op = 0; op < kFmLaneOperators; ++op) {
        v.operatorPhases_[op] = f.phase[op][m];
        v.operatorIncrements_[op] = f.increment[op][m];
        v.operatorHertz_[op] = f.hertz[op][m];
        v.operatorOutputs_[op] = f.outputs[op][m];
    }
}

// The operators' settings from the patch copy as the run's front end left it.
void VoiceLanes::LoadFmConstants(const Voice& v, int m)
{
    FmOperatorLanes& f = set_->fm;
    const FmSource& fm = v.patch_.fm;
    for (int op = 0; op < kFmLaneOperators; ++op) {
        f.feedback[op][m] = static_cast<double>(fm.op[op].feedback);
        f.level[op][m] = fm.op[op].level;
        f.ratio[op][m] = fm.op[op].ratio;
        f.outputOn[op][m] = fm.output[op] ? -1 : 0;
        for (int s = 0; s < kFmLaneOperators; ++s)
            f.matrix[op][s][m] = static_cast<double>(fm.matrix[kFmLaneOperators * op + s]);
    }
}

// The operators of the run for the members that play the FM slot, then their output times the
// pan gains the front end left in the FM group's signal.
void VoiceLanes::RunFm(Voice* voices, const int* members, int memberCount, const std::uint8_t* slots,
                       const std::uint32_t* done, std::uint32_t samples)
{
    constexpr auto kFm = 1u << kSlotFm;
    // Lanes of no member, or of a member that does not play FM, are read by no one (ClearFm gave
    // them finite constants): they may run with the rest.
    for (int m = 0; m < FmOperatorLanes::kVoices; ++m) {
        const bool plays = m < memberCount && (slots[m] & kFm) != 0;
        const bool runs = plays && done[m] > 0;
        if (runs)
            LoadFmConstants(voices[members[m]], m);
        set_->fm.end[m] = runs ? static_cast<std::int32_t>(done[m] * voices[members[m]].oversampling_) : plays ? 0 : -1;
    }
    static_assert(VoiceLaneGroup::kLanes == 2 * FmOperatorLanes::kVoices);
    set_->fm.pan = GroupOf(kSlotFm).signal;
    runFm_(set_->fm, samples);
}

} // namespace kestrune::dsp
