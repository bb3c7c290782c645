#pragma once

#include "engine/dsp/DspMath.h"

namespace kestrune::dsp {

// First-order DC blocker: y = x - x1 + R * y1.
class DcBlocker {
public:
    // The corner is held to 0.1 Hz .. a tenth of the rate.
    void Prepare(double sampleRate, double cornerHz);
    void Reset() { x1_ = y1_ = 0.0f; }

    float Process(float x) {
        const float y = FlushTiny(x - x1_ + r_ * y1_);
        x1_ = x;
        y1_ = y;
        return y;
    }

    float Coefficient() const { return r_; }

private:
    float r_ = 0.0f;
    float x1_ = 0.0f;
    float y1_ = 0.0f;
};

} // namespace kestrune::dsp
