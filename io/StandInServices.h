#pragma once
// Temporary stand-ins for sound-model and engine services that are being
// written on other branches. Delete this file and its .cpp once
// model/SanitizePatch.h and the expression compiler are on main.
#include "model/ExpressionProgram.h"
#include "model/Modulation.h"
#include "model/Patch.h"

#include <string_view>

namespace kestrune::dsp {

void SanitizePatch(Patch& patch);
void EnsureReleaseStages(Patch& patch);
bool IsModulationRouteInUse(const ModulationRoute& route);

struct ExpressionCompileResult {
    ExpressionProgram program;
    char error[128] = {};
};
ExpressionCompileResult CompileExpression(std::string_view text);

} // namespace kestrune::dsp
