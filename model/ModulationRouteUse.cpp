#include "model/ModulationRouteUse.h"

namespace kestrune::dsp {
namespace {
constexpr ModulationRoute kEmptyRoute{}; // the free slot
} // namespace

bool IsModulationRouteInUse(const ModulationRoute& route)
{
    if (static_cast<int>(route.source) > static_cast<int>(ModSourceKind::Expression) ||
        route.destination >= kNoControl)
        return false;
    // Written as "not equal" so that a depth, bias or slew that is not a number counts as in use.
    return route.enabled || route.bypassed || route.random_locked || route.source != kEmptyRoute.source ||
           route.destination != kEmptyRoute.destination || route.mode != kEmptyRoute.mode || route.curve != kEmptyRoute.curve ||
           route.cc != kEmptyRoute.cc || route.depth != kEmptyRoute.depth || route.bias != kEmptyRoute.bias ||
           route.slew != kEmptyRoute.slew || route.slew_division != kEmptyRoute.slew_division ||
           route.expression.text[0] != '\0';
}

} // namespace kestrune::dsp
