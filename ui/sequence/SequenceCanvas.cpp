/*
 * Defines the canvas constructor out of line, keeping the in-class member defaults.
 */
#include "ui/sequence/SequenceCanvas.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(SequenceCanvas);

SequenceCanvas::SequenceCanvas() = default;

} // namespace kestrune::desktop
