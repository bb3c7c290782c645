#pragma once
#include "model/ControlId.h"
#include "model/ControlMapping.h"
#include "model/Patch.h"

#include <vector>

namespace kestrune::dsp {

// Read and write patch values by ControlId, hiding the field, width and representation.
float GetControlValue(const Patch& patch, ControlId id);
void SetControlValue(Patch& patch, ControlId id, float value);

// As GetControlValue and SetControlValue, with a control stored as a plain float reached directly;
// the modulation routes of the audio path use these.
inline float ReadControl(const Patch& patch, ControlId id)
{
    const std::int32_t offset = id < kControlCount ? MappingOf(id).fieldOffset : -1;
    if (offset >= 0)
        return *reinterpret_cast<const float*>(reinterpret_cast<const char*>(&patch) + offset);
    return GetControlValue(patch, id);
}

inline void WriteControl(Patch& patch, ControlId id, float value)
{
    const std::int32_t offset = id < kControlCount ? MappingOf(id).fieldOffset : -1;
    if (offset >= 0)
        *reinterpret_cast<float*>(reinterpret_cast<char*>(&patch) + offset) = value;
    else
        SetControlValue(patch, id, value);
}

// The part of the sound a control belongs to ("SUBTRACTIVE", "FM", "WHOLE SOUND", ...).
const char* ControlSectionName(ControlId id);
// As ControlSectionName, but a macro control is named after what its targets share.
const char* ControlSectionNameInPatch(const Patch& patch, ControlId id);

struct ColumnRect {
    int x = 0, y = 0, w = 0, h = 0;
};
std::vector<ColumnRect> SplitIntoColumns(int width, int height, int count);

} // namespace kestrune::dsp
