#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

namespace kestrune::desktop {

// Whether a modulation route in use drives the control through an expression.
bool HasExpressionRoute(const dsp::Patch& patch, dsp::ControlId id);

} // namespace kestrune::desktop
