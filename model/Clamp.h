#pragma once
#include <cmath>

// The clamps every repair of a sound uses.
namespace kestrune::dsp {

// Limits an ordered value to lo..hi; infinities go to the nearer end. A NaN has no
// order, so it takes `nanValue` (the field's value in a default patch).
inline float PlainClamp(float value, float lo, float hi, float nanValue)
{
    if (std::isnan(value))
        return nanValue;
    return value > hi ? hi : value < lo ? lo : value;
}

// Replaces any value that is not finite with `fallback`, then limits it to lo..hi.
inline float GuardedClamp(float value, float lo, float hi, float fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return value > hi ? hi : value < lo ? lo : value;
}

// Limits a value to lo..hi by order alone: a NaN stays NaN, for a later sanitising to repair.
inline float Limit(float value, float lo, float hi) { return value < lo ? lo : value > hi ? hi : value; }

// 0..1; a value that is not finite gives 0.
inline float Clamp01(float value) { return GuardedClamp(value, 0.0f, 1.0f, 0.0f); }

} // namespace kestrune::dsp
