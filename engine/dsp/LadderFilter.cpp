#include "engine/dsp/LadderFilter.h"

#include "engine/dsp/PrewarpTan.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

void LadderFilter::SetCoefficients(float cutoffHz, float resonance, float drive) {
    const float fc = SafeClamp(cutoffHz, 8.0f, ceilingHz_);
    c_.g = SafeClamp(PrewarpTan(fc * kPiF / rateHz_), 0.0f, 1.65f);
    c_.h = c_.g / (1.0f + c_.g);

    const float r = SafeClamp(resonance, 0.0f, 0.985f);
    const float d = SafeClamp(drive, 0.0f, 1.0f);
    if (!c_.initialised || r != c_.cachedResonance || d != c_.cachedDrive) [[unlikely]]
        SetShape(r, d);
    c_.feedback = (1.0f - 0.075f * std::min(1.0f, c_.g)) * c_.rawFeedback;
}

// The terms of resonance and drive, which move far less often than the cutoff: apart, so the
// cutoff's update keeps a lean body.
void LadderFilter::SetShape(float r, float d) {
    if (!c_.initialised || r != c_.cachedResonance) {
        c_.rawFeedback = 4.2f * std::pow(r, 1.16f);
        c_.outputCompensation = 1.0f + 0.16f * r;
        c_.cachedResonance = r;
    }
    if (!c_.initialised || d != c_.cachedDrive) {
        c_.driveGain = 1.0f + 8.5f * d;
        c_.bias = 0.018f + 0.045f * d;
        c_.tanhBias = FastTanh(c_.bias);
        c_.cachedDrive = d;
    }
    c_.initialised = true;
}

} // namespace kestrune::dsp
