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

const FloatRow kTanh[kTanhCount] = {
    Floats(4.89352455891786e-03f),  Floats(6.37261928875436e-04f), Floats(1.48572235717979e-05f),
    Floats(5.12229709037114e-08f),  Floats(-8.60467152213735e-11f), Floats(2.00018790482477e-13f),
    Floats(-2.76076847742355e-16f), Floats(4.89352518554385e-03f), Floats(2.26843463243900e-03f),
    Floats(1.18534705686654e-04f),  Floats(1.19825839466702e-06f), Floats(HWY_NAMESPACE::lane::kTanhSaturationSquare),
    Floats(1.0f),
};

const DoubleRow kSine[kSineCount] = {
    Doubles(6755399441055744.0), Doubles(0.5),
    Doubles(6.283185307179585),  Doubles(-41.341702240398284), Doubles(81.60524927557977),
    Doubles(-76.70585968962867), Doubles(42.05868995395094),   Doubles(-15.09450614073429),
    Doubles(3.817365633469135),  Doubles(-0.6925067010720717),
};

} // namespace kestrune::dsp::lane_constants
