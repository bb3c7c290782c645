/*
 * Marks once which envelopes of a patch differ from neutral, as its release-stage flags.
 */
#include "io/StandInServices.h"

#include <cmath>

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
    // Flags already assigned stay as they are, so a repeated call changes nothing.
    if (r.assigned)
        return;
    r.env = !IsNeutral(patch.env);
    // The spare slot gets false whatever its envelope holds.
    for (int s = 0; s < kSourceSlotCount; ++s)
        r.source[s] = s != kSlotSpare && !IsNeutral(patch.mix.engine[s].amp_env);
    r.assigned = true;
}

} // namespace kestrune::dsp
