#pragma once
// Feature records for the tests that only read a few fields.
#include "learn/AudioFeatures.h"

namespace kestrune::learn::testing {

inline AudioFeatures PitchFeatures(double hz, double confidence, double stability, double voiced)
{
    AudioFeatures f;
    f.fundamentalHz = hz;
    f.pitchConfidence = confidence;
    f.pitchStability = stability;
    f.voicedFraction = voiced;
    return f;
}

} // namespace kestrune::learn::testing
