/*
 * Stores a copy of the patch together with its source slot, without repainting or calling back.
 */
#include "ui/design/DesignLaunchpad.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(DesignLaunchpad);

DesignLaunchpad::DesignLaunchpad() = default;

void DesignLaunchpad::SetPatch(const dsp::Patch& patch, std::uint64_t slot)
{
    sound = patch;
    sourceSlot = slot;
}

} // namespace kestrune::desktop
