#pragma once
#include "model/Envelope.h"
#include "model/Patch.h"

// Envelope bounds and the release-stage switches derived from the envelopes.
namespace kestrune::dsp {

// Limits one envelope to the envelope bounds. A NaN stage takes the matching stage of
// `defaults` (the envelope's own value in a default patch).
void SanitizeEnvelope(EnvelopeParams& env, const EnvelopeParams& defaults = EnvelopeParams{});

// An envelope that shapes nothing: near-instant stages, full sustain, straight curves.
bool IsNeutralEnvelope(const EnvelopeParams& env);

// The patch's release-stage record with its six flags filled in (assigned set): the
// stored flags when they are already assigned, else derived from the envelopes.
ReleaseStages DefaultReleaseStages(const Patch& patch);
// Fills the flags once; flags that are already assigned stay as they are.
void EnsureReleaseStages(Patch& patch);

} // namespace kestrune::dsp
