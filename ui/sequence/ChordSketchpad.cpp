/*
 * Default-constructs the sketchpad with its own patch and play-style box.
 */
#include "ui/sequence/ChordSketchpad.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ChordSketchpad);

ChordSketchpad::ChordSketchpad() = default;

} // namespace kestrune::desktop
