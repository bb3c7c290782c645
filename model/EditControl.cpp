/*
 * Turns an editor's change to one control into a consistent patch. A knob position is limited,
 * mapped to a value and handed to the value path, which settles the tempo division, stores the
 * value and sanitises last.
 */
#include "model/EditControl.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/SanitizePatch.h"
#include "model/TempoSync.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

void EditControlValue(Patch& patch, ControlId id, float value)
{
    // The bound is tested first because the id indexes the tempo array.
    if (id < kControlCount && patch.tempo.control[id] != kTempoFree)
        patch.tempo.control[id] = NearestTempoDivision(id, value, patch.performance.bpm);
    SetControlValue(patch, id, value);
    SanitizePatch(patch);
}

void SetControlFromNormalized(Patch& patch, ControlId id, float position)
{
    // std::clamp would pass NaN through, so it is caught first; 1.5 becomes 1.
    const float limited = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    EditControlValue(patch, id, NormalizedToValue(id, limited));
}

} // namespace kestrune::dsp
