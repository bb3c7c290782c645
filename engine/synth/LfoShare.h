#pragma once
#include "engine/ModulationShapes.h"
#include "engine/synth/RoutePlan.h"

#include <bit>
#include <cstdint>

namespace kestrune::dsp {

// LFO `lfo`'s shape at `phase`, or the value another voice's tick left in `slot` (null: nothing
// shared) for the same phase and shape; the shape's value follows from those two alone.
inline float SharedLfoShapeValue(RouteShare::Slot* slot, int lfo, LfoShape shape, float phase)
{
    if (slot == nullptr)
        return LfoShapeValue(shape, phase);
    SharedLfoMemo& other = slot->lfos[lfo];
    const auto key = std::bit_cast<std::uint32_t>(phase);
    if (other.valid && other.phase == key && other.shape == shape)
        return other.value;
    const float value = LfoShapeValue(shape, phase);
    other = SharedLfoMemo{key, shape, true, value};
    return value;
}

} // namespace kestrune::dsp
