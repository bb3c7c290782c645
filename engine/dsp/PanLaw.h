#pragma once

#include "engine/dsp/DspMath.h"

#include <cmath>

namespace kestrune::dsp {

// Equal-power pan: left = cos((p + 1) pi / 4), right = sin((p + 1) pi / 4); recomputed only when
// the pan changes. The centre gives 0.7071068 on both sides.
class PanLaw {
public:
    void Set(float pan) {
        const float p = pan == pan ? std::clamp(pan, -1.0f, 1.0f) : 0.0f; // NaN pans to the centre
        if (p == pan_) return;
        pan_ = p;
        const float angle = (p + 1.0f) * kPiF / 4.0f;
        leftGain_ = std::cos(angle);
        rightGain_ = std::sin(angle);
    }

    float Pan() const { return pan_; }
    float LeftGain() const { return leftGain_; }
    float RightGain() const { return rightGain_; }

private:
    float pan_ = 0.0f;
    float leftGain_ = 0.70710677f; // cos(pi / 4) and sin(pi / 4) in float
    float rightGain_ = 0.70710677f;
};

} // namespace kestrune::dsp
