/*
 * Turns an expression text into an enabled, full-depth modulation route of a factory patch,
 * replacing the settings it writes on that route.
 */
#include "io/FactoryPatchBuilding.h"

#include "engine/ExpressionCompiler.h"

#include <stdexcept>
#include <string>

namespace kestrune::io {

void SetFactoryExpressionRoute(dsp::Patch& patch, int routeIndex, dsp::ControlId destination,
                               std::string_view expression)
{
    if (routeIndex < 0 || routeIndex >= dsp::kModulationRouteCount)
        throw std::logic_error("factory expression route index out of range");
    // Compiled before the route is touched, so a bad expression throws with the patch unchanged.
    // The error carries both the text and the compiler's message, which identifies the failing
    // sound's expression.
    const dsp::ExpressionCompileResult compiled = dsp::CompileExpression(expression);
    if (!compiled.program.valid)
        throw std::logic_error("factory expression does not compile: " + std::string(expression) + ": " +
                               compiled.error);
    dsp::ModulationRoute& route = patch.mod.route[routeIndex];
    route.enabled = true;
    route.source = dsp::ModSourceKind::Expression;
    route.destination = destination;
    route.mode = dsp::ModMode::Transform;
    route.depth = 1.0f;
    route.expression = compiled.program;
}

} // namespace kestrune::io
