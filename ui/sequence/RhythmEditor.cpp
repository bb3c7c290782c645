/*
 * Default-constructs the editor with no lane selected (-1).
 */
#include "ui/sequence/RhythmEditor.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(RhythmEditor);

RhythmEditor::RhythmEditor() = default;

} // namespace kestrune::desktop
