#pragma once
#include "io/PatchTextWriter.h"
#include "model/Envelope.h"
#include "model/Patch.h"
#include "model/PatchDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::io::test {

// The patch text of a bare document holding `patch`: compares two patches key by key.
inline std::string PatchOnlyText(const dsp::Patch& patch)
{
    PatchDocument document;
    document.patch = patch;
    return WritePatchText(document);
}

// Every stage and curve of `env` against `expected`.
inline void ExpectEnvelopeEq(const dsp::EnvelopeParams& env, const dsp::EnvelopeParams& expected)
{
    EXPECT_FLOAT_EQ(env.attack, expected.attack);
    EXPECT_FLOAT_EQ(env.decay, expected.decay);
    EXPECT_FLOAT_EQ(env.sustain, expected.sustain);
    EXPECT_FLOAT_EQ(env.release, expected.release);
    EXPECT_FLOAT_EQ(env.attack_curve, expected.attack_curve);
    EXPECT_FLOAT_EQ(env.decay_curve, expected.decay_curve);
    EXPECT_FLOAT_EQ(env.release_curve, expected.release_curve);
}

} // namespace kestrune::io::test
