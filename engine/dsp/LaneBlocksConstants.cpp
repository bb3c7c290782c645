/*
 * Spreads each scalar coefficient over a 64-byte row, sixteen floats or eight doubles, so that one
 * load of any width up to that fills every lane with it. Both tables are built from the header's
 * scalar arrays, so the two forms can't drift apart.
 */
#include "engine/dsp/LaneBlocksConstants.h"

#include "engine/dsp/LaneBlocks.h"

namespace kestrune::dsp::lane_constants {
namespace {

constexpr FloatRow Floats(float value)
{
    FloatRow row{};
    for (float& lane : row.lanes)
        lane = value;
    return row;
}

constexpr DoubleRow Doubles(double value)
{
    DoubleRow row{};
    for (double& lane : row.lanes)
        lane = value;
    return row;
}

} // namespace

static_assert(kTanhValues[kTanhSaturationSquare] == HWY_NAMESPACE::lane::kTanhSaturationSquare);

// Entries are positional and must follow the Tanh enum's order; one left out at the end would
// compile as a row of zeros.
const FloatRow kTanh[kTanhCount] = {
    Floats(kTanhValues[kP0]), Floats(kTanhValues[kP1]), Floats(kTanhValues[kP2]),
    Floats(kTanhValues[kP3]), Floats(kTanhValues[kP4]), Floats(kTanhValues[kP5]),
    Floats(kTanhValues[kP6]), Floats(kTanhValues[kQ0]), Floats(kTanhValues[kQ1]),
    Floats(kTanhValues[kQ2]), Floats(kTanhValues[kQ3]), Floats(kTanhValues[kTanhSaturationSquare]),
    Floats(kTanhValues[kTanhOne]),
};

const DoubleRow kSine[kSineCount] = {
    Doubles(kSineValues[kRound]), Doubles(kSineValues[kHalf]), Doubles(kSineValues[kS0]), Doubles(kSineValues[kS1]),
    Doubles(kSineValues[kS2]),    Doubles(kSineValues[kS3]),   Doubles(kSineValues[kS4]), Doubles(kSineValues[kS5]),
    Doubles(kSineValues[kS6]),    Doubles(kSineValues[kS7]),
};

} // namespace kestrune::dsp::lane_constants
