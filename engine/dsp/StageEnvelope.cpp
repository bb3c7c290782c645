/*
 * Sets up envelope stages: Enter takes the current level as the start, picks target, curve and
 * length from the parameters, and restarts the sample count. The sample rate is read on entry, so
 * SetSampleRate itself leaves the current stage's length as it was.
 */
#include "engine/dsp/StageEnvelope.h"

#include "engine/dsp/DspMath.h"

#include <algorithm>

namespace kestrune::dsp {

void StageEnvelope::SetSampleRate(double rate) { sampleRate_ = AtLeastOne(rate); }

void StageEnvelope::Reset() {
    stage_ = EnvelopeStage::Idle;
    value_ = start_ = target_ = curve_ = 0.0f;
    count_ = 0;
    exponent_ = 1.0f;
    length_ = 1;
    aheadCount_ = 0;
}

std::uint64_t StageEnvelope::LengthOf(float seconds) const {
    // Written as a negated test so that NaN, like zero and negative times, gives one sample.
    if (!(seconds > 0.0f)) return 1;
    // Capped far beyond any real stage so that an infinite time cannot overflow the count.
    const double samples = std::min(std::round(static_cast<double>(seconds) * sampleRate_), 1.0e15);
    return samples < 1.0 ? 1 : static_cast<std::uint64_t>(samples);
}

void StageEnvelope::Enter(EnvelopeStage stage) {
    count_ = 0;
    aheadCount_ = 0; // the new stage has its own curve
    // Starting from the present level, not 0, lets a retrigger or early release continue without a
    // jump.
    start_ = value_;
    stage_ = stage;
    const float sustain = SafeClamp(params_.sustain, 0.0f, 1.0f);
    switch (stage) {
    case EnvelopeStage::Attack:
        target_ = 1.0f;
        curve_ = params_.attack_curve;
        length_ = LengthOf(params_.attack);
        break;
    case EnvelopeStage::Decay:
        target_ = sustain;
        curve_ = params_.decay_curve;
        length_ = LengthOf(params_.decay);
        break;
    case EnvelopeStage::Sustain:
        // No ramp here: the level moves to sustain at once.
        target_ = value_ = sustain;
        curve_ = 0.0f;
        length_ = 1;
        break;
    case EnvelopeStage::Release:
        target_ = 0.0f;
        curve_ = params_.release_curve;
        length_ = LengthOf(params_.release);
        break;
    case EnvelopeStage::Idle:
    default:
        stage_ = EnvelopeStage::Idle;
        target_ = curve_ = value_ = 0.0f;
        length_ = 1;
        break;
    }
    // Curves of -1, 0 and 1 give exponents of about 0.177, 1 and 5.66.
    exponent_ = std::exp2(2.5f * GuardedClamp(curve_, -1.0f, 1.0f, 0.0f));
}

} // namespace kestrune::dsp
