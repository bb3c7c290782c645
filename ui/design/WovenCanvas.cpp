/*
 * Keeps the canvas's own copy of the patch, with the selected slot and the design flag updated in
 * the same call.
 */
#include "ui/design/WovenCanvas.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(WovenCanvas);

WovenCanvas::WovenCanvas() = default;

void WovenCanvas::SetPatch(const dsp::Patch& patch, std::uint64_t slot, bool designMode)
{
    sound = patch;
    selectedSlot = slot;
    design = designMode;
}

// Keeps no reference to the samples.
void WovenCanvas::SetOutputScope(std::span<const float>, std::span<const float>) {}

} // namespace kestrune::desktop
