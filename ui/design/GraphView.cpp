/*
 * Constructs the diagram with a default patch, held until SetPatch copies one in.
 */
#include "ui/design/GraphView.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(GraphView);

GraphView::GraphView() = default;

} // namespace kestrune::desktop
