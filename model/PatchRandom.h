#pragma once
#include "model/ControlId.h"
#include "model/Envelope.h"
#include "model/PatchEnums.h"

#include <cstdint>

// The seeded generator behind every random change to a sound. The order of draws is
// part of the contract: the same seed gives the same sound on every run and machine,
// so nothing here uses a library distribution.
namespace kestrune::dsp {

// Stands in for a seed of 0, on which xorshift would stay at 0 for ever.
inline constexpr std::uint64_t kDefaultPatchSeed = 0xD1B54A32D192ED03ULL;

// xorshift64* (Vigna, "An experimental exploration of Marsaglia's xorshift generators", 2016).
struct PatchRandom {
    static constexpr std::uint64_t kMultiplier = 0x2545F4914F6CDD1DULL;

    std::uint64_t state;

    explicit constexpr PatchRandom(std::uint64_t seed) : state(seed == 0 ? kDefaultPatchSeed : seed) {}

    // Advances the state and returns the new state (not the scrambled output).
    constexpr std::uint64_t Step()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state;
    }
    // One draw in [0, 1): the top 24 bits of the output, exact in single precision.
    constexpr float Unit()
    {
        Step();
        return static_cast<float>((state * kMultiplier) >> 40) / 16777216.0f;
    }
    // One draw in 0..n-1 (0 for n = 0, still one step).
    constexpr std::uint64_t Pick(std::uint64_t n)
    {
        Step();
        return n == 0 ? 0 : (state * kMultiplier) % n;
    }

    // lo + (hi - lo) * Unit(), all in single precision.
    float Uniform(float lo, float hi);
    // 10^(log10 lo + (log10 hi - log10 lo) * Unit()), single precision.
    float LogUniform(float lo, float hi);
    // One draw: whether it falls below p.
    bool Chance(float p) { return Unit() < p; }
    // One draw: -1 when it falls below p, else +1.
    float Sign(float p) { return Unit() < p ? -1.0f : 1.0f; }
};

// The controls a random route or mutation aims at, in draw order.
inline constexpr int kRandomModulationTargetCount = 15;
inline constexpr ControlId RandomModulationTargets[kRandomModulationTargetCount] = {
    9, 10, 11, 25, 26, 34, 59, 60, 61, 62, 138, 139, 146, 149, 142,
};

// Overwrites all seven fields of an envelope, one draw each in field order.
void RandomEnvelope(PatchRandom& random, EnvelopeParams& env);

} // namespace kestrune::dsp
