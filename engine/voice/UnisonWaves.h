#pragma once
#include <cstdint>

namespace kestrune::dsp {

// The waveform weights and levels of the classic oscillators, the same for every unison voice.
struct UnisonShape {
    float saw = 0.0f, sine = 0.0f, square = 0.0f, triangle = 0.0f, normaliser = 1.0f, level1 = 1.0f, level2 = 0.0f;
    int wave2 = 0; // the second oscillator's ClassicWave
    std::uint32_t count = 0;
};

// Unison voices of the classic oscillators side by side in vector lanes: per voice the waveform
// readers of BlepOscillator (the lane blocks of LaneBlocks-inl.h), so every lane gives the scalar
// result bit for bit. Arrays hold kMaxVoices entries; voices past `count` are ignored.
struct UnisonWaves : UnisonShape {
    static constexpr std::uint32_t kMaxVoices = 8;

    // In: the oscillators' states and the patch's waveform weights.
    alignas(64) double phase1[kMaxVoices], increment1[kMaxVoices], width1[kMaxVoices];
    alignas(64) double phase2[kMaxVoices], increment2[kMaxVoices], width2[kMaxVoices];
    alignas(32) float triangle1[kMaxVoices], triangle2[kMaxVoices];

    // Out: each voice's sample before its centre gain and pan, the phases moved on, and the
    // triangle integrators (the second only moves for a triangle wave).
    alignas(32) float voice[kMaxVoices];
    alignas(64) double next1[kMaxVoices], next2[kMaxVoices];
};

// Runs on the best target allowed (SimdTargets.h).
void RenderUnisonWaves(UnisonWaves& w);

// The same unison voices over a stretch of samples in which their tuning, pulse widths and pans
// hold: the phases and integrators stay in registers, and each sample's voices are summed into
// left and right in voice order, starting from zero, as the one-sample renderer sums them. Every
// input array is read up to four entries for up to four voices, else up to kMaxVoices: the spare
// entries past `count` repeat a voice.
struct UnisonRun : UnisonShape {
    static constexpr std::uint32_t kMaxVoices = UnisonWaves::kMaxVoices;
    static constexpr std::uint32_t kMaxSamples = 64;

    // In and out: the oscillators' states (the second integrator only moves for a triangle wave).
    alignas(64) double phase1[kMaxVoices], phase2[kMaxVoices];
    alignas(32) float triangle1[kMaxVoices], triangle2[kMaxVoices];
    // In: the steps, widths, each voice's gain (the centre gain, 1 elsewhere) and pan gains.
    alignas(64) double increment1[kMaxVoices], width1[kMaxVoices];
    alignas(64) double increment2[kMaxVoices], width2[kMaxVoices];
    alignas(32) float gain[kMaxVoices], panLeft[kMaxVoices], panRight[kMaxVoices];
    std::uint32_t samples = 0;

    // Out: each sample's sums.
    alignas(32) float left[kMaxSamples], right[kMaxSamples];
    // Scratch: each sample's panned voices, in voice order.
    alignas(64) float voiceLeft[kMaxSamples][kMaxVoices], voiceRight[kMaxSamples][kMaxVoices];
};

void RenderUnisonRun(UnisonRun& r);

// The unison voices of up to four voices of a lane group (members) over one run, rendered
// together: lane 4u + m holds unison voice u of member m, so a vector of four doubles holds one
// unison voice of every member and each member's sum is a lane of the row sums. Each member gets,
// bit for bit, what RenderUnisonRun gives it: its voices summed in voice order from zero. A
// member with fewer voices than `rows` (or none) fills its spare lanes with pans of 0, an
// increment of 0 and finite phases; a wave any member weighs adds an exact zero to the others.
// The lanes are read up to `rows` rounded up to even (eight doubles hold two rows).
struct UnisonStacks {
    static constexpr std::uint32_t kMembers = 4;
    static constexpr std::uint32_t kRows = UnisonWaves::kMaxVoices;
    static constexpr std::uint32_t kLanes = kMembers * kRows;
    static constexpr std::uint32_t kMaxSamples = UnisonRun::kMaxSamples;

    // In and out: the oscillators' states; in: steps, widths, gains (the centre gain, else 1), pans.
    alignas(64) double phase1[kLanes], phase2[kLanes];
    alignas(64) double increment1[kLanes], width1[kLanes], increment2[kLanes], width2[kLanes];
    alignas(64) float triangle1[kLanes], triangle2[kLanes];
    alignas(64) float gain[kLanes], panLeft[kLanes], panRight[kLanes];
    // Per member, the weights and levels of UnisonShape; the second wave is the same for all.
    alignas(16) float saw[kMembers], sine[kMembers], square[kMembers], triangle[kMembers];
    alignas(16) float normaliser[kMembers], level1[kMembers], level2[kMembers];
    int wave2 = 0;
    std::uint32_t rows = 0, samples = 0;
    // In: the finish of each member's sums as the one-sample renderer gives it, (sum + noise) times
    // the unison level, written to frames[j][2m] and [2m + 1] for the members in `finished` (a
    // bit each; no frames when none). The noise is read only when `noisy` (else it adds nothing).
    alignas(16) float level[kMembers];
    alignas(16) float noiseLeft[kMaxSamples][kMembers], noiseRight[kMaxSamples][kMembers];
    bool noisy = false;
    unsigned finished = 0;
    float (*frames)[2 * kMembers] = nullptr;

    // Out: each sample's sums per member.
    alignas(16) float left[kMaxSamples][kMembers], right[kMaxSamples][kMembers];

    // Member m's weights and levels from a shape (its count and second wave are not kept).
    void Weigh(std::uint32_t m, const UnisonShape& shape)
    {
        saw[m] = shape.saw;
        sine[m] = shape.sine;
        square[m] = shape.square;
        triangle[m] = shape.triangle;
        normaliser[m] = shape.normaliser;
        level1[m] = shape.level1;
        level2[m] = shape.level2;
    }
};

void RenderUnisonStacks(UnisonStacks& s);

} // namespace kestrune::dsp
