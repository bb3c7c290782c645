#pragma once
#include "model/ControlId.h"

namespace kestrune::dsp {

// The output gain and the effect section: controls that act once for the whole engine, so
// modulation and rhythm routes onto them are evaluated by the engine rather than by each voice.
constexpr bool IsMasterBusControl(ControlId id)
{
    return id == 0 || (id >= 141 && id <= 153) || id == 176 || id == 185 || (id >= 194 && id <= 197);
}

} // namespace kestrune::dsp
