#pragma once

#include <cstdint>

namespace kestrune::dsp {

// The arguments of one run of stage powers: n powers from sample firstDone of a stage `length`
// samples long, with the curve's exponent.
struct StagePowerKey {
    std::uint64_t firstDone, length;
    float exponent;
    std::uint32_t n;
};

} // namespace kestrune::dsp
