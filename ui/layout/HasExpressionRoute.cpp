/*
 * Scans the patch's modulation routes and stops at the first that meets all three conditions.
 */
#include "ui/layout/HasExpressionRoute.h"

#include "model/ModulationRouteUse.h"

namespace kestrune::desktop {

bool HasExpressionRoute(const dsp::Patch& patch, dsp::ControlId id)
{
    // A route not in use does not count, even if its source and destination match.
    for (const auto& route : patch.mod.route)
        if (dsp::IsModulationRouteInUse(route) && route.source == dsp::ModSourceKind::Expression &&
            route.destination == id)
            return true;
    return false;
}

} // namespace kestrune::desktop
