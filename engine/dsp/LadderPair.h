#pragma once

namespace kestrune::dsp {

// Two ladders side by side (a voice's left and right channels): lane i is filter i's sample, its
// coefficients and its four stage states, run through the ladder's lane block on the best target
// allowed (SimdTargets.h), so each lane is what LadderFilter::Process gives bit for bit. The plain
// build's baseline has one lane only; this gives the stereo pair the processor's two.
struct LadderPairLanes {
    alignas(8) float x[2];
    alignas(8) float driveGain[2];
    alignas(8) float bias[2];
    alignas(8) float tanhBias[2];
    alignas(8) float h[2];
    alignas(8) float feedback[2];
    alignas(8) float outputCompensation[2];
    alignas(8) float s1[2];
    alignas(8) float s2[2];
    alignas(8) float s3[2];
    alignas(8) float s4[2];
};

void RunLadderPair(LadderPairLanes& lanes);

} // namespace kestrune::dsp
