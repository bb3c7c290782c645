#include "ui/modulation/ExpressionAssignment.h"

#include "engine/ExpressionCompiler.h"
#include "model/ControlTable.h"
#include "model/ModulationRouteUse.h"

#include <cstring>

namespace kestrune::desktop {
namespace {

using dsp::ModMode;
using dsp::ModSourceKind;
using dsp::ModulationRoute;

// Whether the route at the draft's slot is still the one the draft was opened on. The on/off
// switch (enabled with bypassed) and the random lock are left out: bypassing or locking a route
// elsewhere keeps it the same assignment, and the applied route keeps those flags.
bool SameAssignment(const ModulationRoute& now, const ModulationRoute& then)
{
    return now.source == then.source && now.destination == then.destination && now.mode == then.mode &&
           now.curve == then.curve && now.cc == then.cc && now.depth == then.depth && now.bias == then.bias &&
           now.slew == then.slew && now.slew_division == then.slew_division &&
           std::memcmp(now.expression.text, then.expression.text, sizeof now.expression.text) == 0 &&
           now.expression.text_hash == then.expression.text_hash;
}

ExpressionApplyResult Refusal(std::int32_t status, std::string message)
{
    ExpressionApplyResult result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

} // namespace

void ExpressionAssignment::Begin(const dsp::Patch& patch, dsp::ControlId id, std::int32_t preferredSlot)
{
    Reset();
    const dsp::ControlDescriptor* descriptor = dsp::FindControlDescriptor(id);
    if (descriptor == nullptr || !descriptor->modulatable)
        return;
    target = id;
    if (preferredSlot < -1)
        return; // a new route is asked for: applying must not replace the control's existing one
    for (std::int32_t i = 0; i < dsp::kModulationRouteCount; ++i) {
        const ModulationRoute& candidate = patch.mod.route[i];
        if (preferredSlot >= 0 && i != preferredSlot)
            continue;
        if (dsp::IsModulationRouteInUse(candidate) && candidate.source == ModSourceKind::Expression &&
            candidate.destination == id) {
            slot = i;
            route = candidate;
            found = true;
            return;
        }
    }
}

void ExpressionAssignment::Reset()
{
    target = dsp::kNoControl;
    slot = -1;
    route = {};
    found = false;
}

ExpressionApplyResult ExpressionAssignment::Apply(const dsp::Patch& patch, std::string_view text) const
{
    if (target == dsp::kNoControl)
        return Refusal(ExpressionApplyResult::kNoTarget, {});
    const dsp::ExpressionCompileResult compiled = dsp::CompileExpression(text);
    if (!compiled.program.valid)
        return Refusal(ExpressionApplyResult::kCompileError, compiled.error);

    ModulationRoute base;
    std::uint64_t chosen = 0;
    if (found) {
        if (slot < 0 || slot >= dsp::kModulationRouteCount || !SameAssignment(patch.mod.route[slot], route))
            return Refusal(ExpressionApplyResult::kAssignmentChanged, kAssignmentChangedMessage);
        chosen = static_cast<std::uint64_t>(slot);
        base = patch.mod.route[slot];
    } else {
        bool free = false;
        for (; chosen < dsp::kModulationRouteCount; ++chosen) {
            const ModulationRoute& candidate = patch.mod.route[chosen];
            if (!candidate.random_locked && !dsp::IsModulationRouteInUse(candidate)) {
                free = true;
                break;
            }
        }
        if (!free)
            return Refusal(ExpressionApplyResult::kNoFreeRoute, kNoFreeRouteMessage);
        base.depth = 1.0f;
        base.bias = 0.0f;
        base.mode = ModMode::Transform;
        base.enabled = true;
    }

    ExpressionApplyResult result;
    result.status = ExpressionApplyResult::kApplied;
    result.slot = chosen;
    result.route = base;
    result.route.source = ModSourceKind::Expression;
    if (compiled.program.returns_shape)
        result.route.mode = ModMode::Transform;
    result.route.destination = target;
    result.route.expression = compiled.program;
    return result;
}

} // namespace kestrune::desktop
