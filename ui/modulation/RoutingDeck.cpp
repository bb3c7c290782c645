/*
 * Default-constructs the deck, with a host tempo of 0 until set.
 */
#include "ui/modulation/RoutingDeck.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(RoutingDeck);

RoutingDeck::RoutingDeck() = default;

} // namespace kestrune::desktop
