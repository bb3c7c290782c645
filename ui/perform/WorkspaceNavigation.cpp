/*
 * Default-constructs the navigation state with source slot 0 and controls closed; CloseOverlays
 * leaves it unchanged.
 */
#include "ui/perform/WorkspaceNavigation.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(WorkspaceNavigation);

WorkspaceNavigation::WorkspaceNavigation() = default;

void WorkspaceNavigation::CloseOverlays(bool) {}

} // namespace kestrune::desktop
