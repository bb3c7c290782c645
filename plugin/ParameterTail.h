#pragma once
#include "plugin/HostParameter.h"

#include <span>

namespace kestrune::plugin {

// The tail estimate from the host parameters' current values (releases, delay and reverb),
// so that it follows host automation at once. Reads each value atomically; any thread.
// `parameters` holds the 251 parameters in index order; a missing one reads as its minimum.
double ParameterTailSeconds(std::span<HostParameter* const> parameters);

} // namespace kestrune::plugin
