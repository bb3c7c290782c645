/*
 * Turns single draws into ranged values, spread evenly or over the logarithm, and builds whole
 * envelopes whose times come from drawn exponents of 10.
 */
#include "model/PatchRandom.h"

#include <cmath>

namespace kestrune::dsp {

float PatchRandom::Uniform(float lo, float hi)
{
    const float span = hi - lo;
    return lo + span * Unit();
}

// Both bounds must be above zero; from 100 to 10000, a draw of 0.5 gives about 1000.
float PatchRandom::LogUniform(float lo, float hi)
{
    const float logLo = std::log10(lo);
    const float logSpan = std::log10(hi) - logLo;
    return std::pow(10.0f, logLo + logSpan * Unit());
}

void RandomEnvelope(PatchRandom& random, EnvelopeParams& env)
{
    env.attack = std::pow(10.0f, random.Uniform(-3.3f, -0.15f));
    env.decay = std::pow(10.0f, random.Uniform(-2.3f, 0.25f));
    env.sustain = random.Uniform(0.12f, 1.0f);
    env.release = std::pow(10.0f, random.Uniform(-2.2f, 0.45f));
    env.attack_curve = random.Uniform(-0.9f, 0.25f);
    env.decay_curve = random.Uniform(-0.9f, 0.15f);
    env.release_curve = random.Uniform(-0.9f, 0.15f);
}

} // namespace kestrune::dsp
