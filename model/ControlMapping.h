#pragma once
#include "model/ControlId.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrune::dsp {

// The constants of one control's value <-> position mapping, kept together so the modulation
// routes convert without a table search or a call. The expressions below are those of
// ValueToNormalized and NormalizedToValue, so the results are the same to the bit.
struct ControlMapping {
    float min = 0.0f;
    float max = 0.0f;
    float span = 0.0f;     // max - min
    float ratio = 0.0f;    // max / min of an exponential control
    float logRange = 0.0f; // log(max / min) of an exponential control
    std::int32_t fieldOffset = -1; // byte offset of the control's float in a Patch, or -1
    bool live = false;     // the id has a descriptor
    bool exponential = false;
    bool stepped = false;
};

// One row per control id; a retired id keeps live == false.
struct ControlMappingTable {
    ControlMapping rows[kControlCount];
};

// Derives every row from the control table and the patch layout; ControlMappings calls it once.
ControlMappingTable BuildControlMappings();

// The table, built on first use and never changed afterwards. Start-up code builds it before
// main, so the audio thread only ever reads it (the guard of a built static is one load).
inline const ControlMappingTable& ControlMappings()
{
    static const ControlMappingTable table = BuildControlMappings();
    return table;
}

inline const ControlMapping& MappingOf(ControlId id) { return ControlMappings().rows[id]; }

inline float MappedToNormalized(const ControlMapping& m, float value)
{
    if (!m.live || !(m.min < m.max))
        return 0.0f;
    const float c = std::clamp(value, m.min, m.max);
    if (m.exponential)
        return std::log(c / m.min) / m.logRange;
    return (c - m.min) / m.span;
}

inline float NormalizedToMapped(const ControlMapping& m, float position)
{
    if (!m.live)
        return 0.0f;
    const float t = std::clamp(position, 0.0f, 1.0f);
    float v = m.exponential ? m.min * std::pow(m.ratio, t) : m.min + m.span * t;
    if (m.stepped)
        v = std::round(v);
    return std::clamp(v, m.min, m.max);
}

} // namespace kestrune::dsp
