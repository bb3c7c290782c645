/*
 * Bounds envelopes, recognises those that have no audible shape and derives the release-stage
 * flags from them. A flag is set when its envelope is not neutral, and the assigned mark then
 * protects the result from being derived again.
 */
#include "model/EnvelopeRules.h"

#include "model/Clamp.h"

#include <cmath>

namespace kestrune::dsp {

void SanitizeEnvelope(EnvelopeParams& env, const EnvelopeParams& defaults)
{
    // The lower limit keeps the time above zero.
    env.attack = PlainClamp(env.attack, 0.0001f, 10.0f, defaults.attack);
    env.decay = PlainClamp(env.decay, 0.0001f, 20.0f, defaults.decay);
    env.sustain = PlainClamp(env.sustain, 0.0f, 1.0f, defaults.sustain);
    env.release = PlainClamp(env.release, 0.0001f, 30.0f, defaults.release);
    env.attack_curve = PlainClamp(env.attack_curve, -1.0f, 1.0f, defaults.attack_curve);
    env.decay_curve = PlainClamp(env.decay_curve, -1.0f, 1.0f, defaults.decay_curve);
    env.release_curve = PlainClamp(env.release_curve, -1.0f, 1.0f, defaults.release_curve);
}

bool IsNeutralEnvelope(const EnvelopeParams& env)
{
    // Looser than the 0.0001 s stages of NeutralEnvelope, which therefore passes. EnvelopeParams{}
    // fails, having a sustain of 0.72.
    constexpr float kInstantSeconds = 0.001f;
    constexpr float kStraight = 0.0001f;
    return env.attack <= kInstantSeconds && env.decay <= kInstantSeconds && env.release <= kInstantSeconds &&
           env.sustain >= 0.9999f && std::fabs(env.attack_curve) < kStraight &&
           std::fabs(env.decay_curve) < kStraight && std::fabs(env.release_curve) < kStraight;
}

ReleaseStages DefaultReleaseStages(const Patch& patch)
{
    if (patch.release_stages.assigned)
        return patch.release_stages;
    ReleaseStages stages;
    stages.env = !IsNeutralEnvelope(patch.env);
    // The spare slot's flag stays false whatever its envelope holds.
    for (int slot = 0; slot < kSourceSlotCount; ++slot)
        stages.source[slot] = slot != kSlotSpare && !IsNeutralEnvelope(patch.mix.engine[slot].amp_env);
    // Later calls return the stored flags, even after the envelopes change.
    stages.assigned = true;
    return stages;
}

void EnsureReleaseStages(Patch& patch)
{
    if (!patch.release_stages.assigned)
        patch.release_stages = DefaultReleaseStages(patch);
}

} // namespace kestrune::dsp
