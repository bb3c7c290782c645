#pragma once
#include "model/ControlId.h"
#include "model/Envelope.h"
#include "model/Patch.h"

#include <string_view>

// Small building blocks for the sounds the program ships with.
namespace kestrune::io {

// The curves most factory envelopes use: a slightly convex attack, concave decay and release.
inline constexpr float kFactoryAttackCurve = -0.35f;
inline constexpr float kFactoryDecayCurve = -0.55f;
inline constexpr float kFactoryReleaseCurve = -0.55f;

// An envelope from its four times and levels (seconds, sustain 0..1) and its three curves.
constexpr dsp::EnvelopeParams FactoryEnvelope(float attackSeconds, float decaySeconds, float sustain,
                                              float releaseSeconds, float attackCurve = kFactoryAttackCurve,
                                              float decayCurve = kFactoryDecayCurve,
                                              float releaseCurve = kFactoryReleaseCurve)
{
    return {attackSeconds, decaySeconds, sustain, releaseSeconds, attackCurve, decayCurve, releaseCurve};
}

// One FM operator: frequency ratio to the note, output level, self-modulation and envelope.
constexpr dsp::FmOperator FactoryOperator(float ratio, float level, float feedback, const dsp::EnvelopeParams& env)
{
    return {ratio, level, feedback, env};
}

// Turns modulation route `routeIndex` (0-based) into an expression route that
// transforms `destination` by the compiled `expression`: enabled, source
// expression, mode transform, depth 1; every other field keeps its value.
// Throws std::logic_error when the text does not compile: the shipped sounds
// only use texts that do.
void SetFactoryExpressionRoute(dsp::Patch& patch, int routeIndex, dsp::ControlId destination,
                               std::string_view expression);

} // namespace kestrune::io
