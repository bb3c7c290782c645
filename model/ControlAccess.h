#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <vector>

namespace kestrune::dsp {

// Read and write patch values by ControlId, hiding the field, width and representation.
float GetControlValue(const Patch& patch, ControlId id);
void SetControlValue(Patch& patch, ControlId id, float value);

// The part of the sound a control belongs to ("SUBTRACTIVE", "FM", "WHOLE SOUND", ...).
const char* ControlSectionName(ControlId id);
// As ControlSectionName, but a macro control is named after what its targets share.
const char* ControlSectionNameInPatch(const Patch& patch, ControlId id);

struct ColumnRect {
    int x = 0, y = 0, w = 0, h = 0;
};
std::vector<ColumnRect> SplitIntoColumns(int width, int height, int count);

} // namespace kestrune::dsp
