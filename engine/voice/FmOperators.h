#pragma once
// The four FM operators of a voice: phase modulation through the operator matrix, each operator
// with its own envelope. Per-sample code, included by the voice render only.
#include "engine/dsp/DspMath.h"
#include "engine/voice/CycleSine.h"
#include "engine/voice/Voice.h"

#include <cmath>

namespace kestrune::dsp {

inline float Voice::RenderFmOperators(const Patch& patch)
{
    constexpr double kInverseTwoPi = 1.0 / kTwoPi;
    const FmSource& fm = patch.fm;
    const float pitch = frequency_ * vibratoRatios_[kSlotFm];
    float current[kFmOperatorCount] = {};
    // Operator 4 first: operators below the one running have not run in this sample yet and
    // modulate it with their previous output.
    for (int d = kFmOperatorCount - 1; d >= 0; --d) {
        const FmOperator& op = fm.op[d];
        double m = static_cast<double>(operatorOutputs_[d]) * static_cast<double>(op.feedback);
        for (int s = 0; s < kFmOperatorCount; ++s) {
            // An empty cell adds a zero, which leaves the phase below as it is: skipped.
            const float amount = fm.matrix[kFmOperatorCount * d + s];
            if (s == d || amount == 0.0f)
                continue;
            const float source = current[s] != 0.0f ? current[s] : operatorOutputs_[s];
            m += static_cast<double>(amount) * static_cast<double>(source);
        }
        const float env = operatorEnvelopes_[d].Next();
        const double radians = kTwoPi * operatorPhases_[d] + m;
        current[d] = static_cast<float>(SineOfCycles(radians * kInverseTwoPi)) * op.level * env;

        const float hertz = pitch * op.ratio;
        if (hertz != operatorHertz_[d]) {
            operatorHertz_[d] = hertz;
            operatorIncrements_[d] = static_cast<double>(hertz) / oversampledRate_;
        }
        const double p = operatorPhases_[d] + operatorIncrements_[d];
        operatorPhases_[d] = p - std::floor(p);
    }
    float out = 0.0f;
    for (int n = 0; n < kFmOperatorCount; ++n) {
        operatorOutputs_[n] = current[n];
        if (fm.output[n])
            out += current[n];
    }
    return out;
}

} // namespace kestrune::dsp
