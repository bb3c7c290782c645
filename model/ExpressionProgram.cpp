/*
 * Computes the preview length and the text hash of an expression program.
 */
#include "model/ExpressionProgram.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

float ExpressionProgram::DurationSeconds(float bpm) const
{
    const float tempo = std::isfinite(bpm) ? std::clamp(bpm, 1.0f, 1000.0f) : 120.0f;
    // The longer span wins: 8 beats at 120 bpm last 4 s and beat a preview_seconds of 3.
    const float d = std::max(preview_beats * 60.0f / tempo, preview_seconds);
    return d > 0.0f ? d : 2.0f;
}

std::uint64_t ExpressionTextHash(const char* bytes, std::uint64_t length)
{
    std::uint64_t hash = kExpressionHashBasis;
    for (std::uint64_t i = 0; i < length; ++i) {
        // The cast stops bytes above 127 from being sign-extended.
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= kExpressionHashPrime;
    }
    return hash;
}

} // namespace kestrune::dsp
