#pragma once
#include "model/Patch.h"

#include <cstddef>

namespace kestrune::dsp {

// A patch with the two playing flags that travel with it in the plug-in.
struct HostPatch {
    Patch patch;
    bool hostTempoSync = true;
    bool keyboardLatch = false;
};

static_assert(std::is_trivially_copyable_v<HostPatch>);

void DefaultConstructHostPatches(HostPatch* first, std::size_t count);

} // namespace kestrune::dsp
