#pragma once
#include "model/Patch.h"

// The filter types the editors offer, stored as a model and a mode, and the curve that the
// filter graphs draw for them.
namespace kestrune::dsp {

// 0 low pass, 1 band pass, 2 high pass, 3 notch (multimode), 4 ladder.
inline constexpr int kFilterTypeLowPass = 0;
inline constexpr int kFilterTypeBandPass = 1;
inline constexpr int kFilterTypeHighPass = 2;
inline constexpr int kFilterTypeNotch = 3;
inline constexpr int kFilterTypeLadder = 4;

// Writes the type into the bus filter (`bus`) or into the layer of `slot`, whose filter is
// then switched on. Any type outside 0..4 stores low pass 12 dB. A layer slot outside 0..4
// changes nothing. Returns `type` unchanged.
int SetFilterType(Patch& patch, int slot, int type, bool bus);

// Height of the response curve at horizontal position x, measured from the top as a share
// of the graph (a strong response is a small value), for normalised cutoff and resonance
// positions. Always within 0.03..0.97; a position that is not a number gives 0.97.
float FilterResponseHeight(int type, float cutoffPosition, float resonancePosition, float x);

} // namespace kestrune::dsp
