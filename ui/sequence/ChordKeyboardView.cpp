#include "ui/sequence/ChordKeyboardView.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ChordKeyboardView);

ChordKeyboardView::ChordKeyboardView() = default;

void ChordKeyboardView::PressPad(std::uint64_t, bool) {}

} // namespace kestrune::desktop
