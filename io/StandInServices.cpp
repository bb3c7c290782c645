#include "io/StandInServices.h"

#include <cmath>
#include <cstring>

namespace kestrune::dsp {
namespace {
bool IsNeutral(const EnvelopeParams& e)
{
    return e.attack <= 0.001f && e.decay <= 0.001f && e.release <= 0.001f && e.sustain >= 0.9999f
        && std::fabs(e.attack_curve) < 0.0001f && std::fabs(e.decay_curve) < 0.0001f
        && std::fabs(e.release_curve) < 0.0001f;
}
} // namespace

void SanitizePatch(Patch&) {}

void EnsureReleaseStages(Patch& patch)
{
    ReleaseStages& r = patch.release_stages;
    if (r.assigned)
        return;
    r.env = !IsNeutral(patch.env);
    for (int s = 0; s < kSourceSlotCount; ++s)
        r.source[s] = s != kSlotSpare && !IsNeutral(patch.mix.engine[s].amp_env);
    r.assigned = true;
}

bool IsModulationRouteInUse(const ModulationRoute& r)
{
    if (static_cast<int>(r.source) > 9 || r.destination >= kNoControl)
        return false;
    return r.enabled || r.bypassed || r.random_locked || r.source != ModSourceKind::Lfo1 || r.destination != 9
        || r.mode != ModMode::Add || r.curve != ModCurve::Linear || r.cc != 1 || r.depth != 0.25f || r.bias != 0.0f
        || r.slew != 0.0f || r.slew_division != 0 || r.expression.text[0] != '\0';
}

ExpressionCompileResult CompileExpression(std::string_view text)
{
    ExpressionCompileResult result;
    if (text.empty() || text.size() > 255) {
        std::strcpy(result.error, "stand-in refuses");
        return result;
    }
    std::memcpy(result.program.text, text.data(), text.size());
    result.program.valid = true;
    result.program.text_hash = ExpressionTextHash(text.data(), text.size());
    return result;
}

} // namespace kestrune::dsp
