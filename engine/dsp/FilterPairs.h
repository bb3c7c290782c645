#pragma once

namespace kestrune::dsp {

// Two filters side by side (a voice's left and right channels), run through the filters' lane
// blocks on the best target allowed (SimdTargets.h), so each lane is what the filter's own
// Process gives bit for bit. The plain build's baseline (GCC's) has one lane only; this gives a
// stereo pair the processor's two.

// Ladders: lane i is filter i's sample, its coefficients and its four stage states.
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

// State-variable filters: lane i is filter i's sample, coefficients and integrator states;
// `output` (1 band, 2 high, 3 notch, anything else low) is taken into x.
struct SvfPairLanes {
    alignas(8) float x[2];
    alignas(8) float s1[2];
    alignas(8) float s2[2];
    alignas(8) float a1[2];
    alignas(8) float a2[2];
    alignas(8) float a3[2];
    alignas(8) float k[2];
    unsigned output;
};

void RunSvfPair(SvfPairLanes& lanes);

} // namespace kestrune::dsp
