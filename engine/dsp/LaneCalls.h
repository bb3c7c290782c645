#pragma once

namespace kestrune::dsp {

// Lane blocks that plain code calls on the best target allowed (SimdTargets.h), where a few lanes
// side by side pay for the call: the plain build's baseline (GCC's) has one lane only. Each lane
// is what the block's one-lane form gives bit for bit.

// Whether the best target allowed now has vectors of several lanes, so that the calls below pay;
// on the one-lane build plain code runs the lanes one after another instead (the same bits).
// Owners ask when they are prepared.
bool LaneCallsPay();

// Four fast tanh lanes in place (the master bus's saturation, four samples at a time).
void RunTanhLanes(float* lanes4);

// Two filters side by side: a voice's left and right channels.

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
