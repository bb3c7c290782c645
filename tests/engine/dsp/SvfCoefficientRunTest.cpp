/*
 * Holds RunSvfCoefficients, which works on whole columns of inputs, to the coefficients
 * StateVariableFilter computes one setting at a time. Entries supplies the settings, the test
 * spreads them into aligned columns padded to whole blocks, and each supported SIMD target in turn
 * fills the output columns. Each real entry is then compared with a freshly prepared filter.
 */
#include "engine/dsp/SimdTargets.h"
#include "engine/dsp/StateVariableFilter.h"
#include "engine/dsp/SvfCoefficientRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrune::dsp {
namespace {

struct Entry {
    float cutoffHz;
    float resonance;
    double sampleRate;
};

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// Cutoffs over the audio range and past both clamps (NaN, zero and below 8 Hz, above 0.475 of the
// rate), resonances past theirs (negative zero, NaN), at the rates of the oversampled voices.
std::vector<Entry> Entries()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<Entry> entries;
    // At a rate of 1.0 the ceiling is 0.475 Hz, below the 8 Hz floor, so the result depends on the
    // order in which the two clamps are applied.
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 1.0})
        for (const float resonance : {0.0f, -0.0f, 0.1f, 0.35f, 0.7f, 0.995f, 1.2f, -0.3f, nan})
            for (const float cutoff : {nan, -infinity, 0.0f, 7.9f, 8.0f, 20000.0f, 1e6f, infinity,
                                       std::nextafter(static_cast<float>(0.475 * rate), 0.0f)})
                entries.push_back({cutoff, resonance, rate});
    // Resonance rises with the cutoff from 0.00008 to almost 2. The rate changes at 20 kHz, so the
    // sweep stays under the ceiling until 182400 Hz (0.475 of 384000) and is clamped from there
    // on.
    for (float cutoff = 8.0f; cutoff < 200000.0f; cutoff *= 1.0007f)
        entries.push_back({cutoff, cutoff * 1e-5f, cutoff < 20000.0f ? 48000.0 : 384000.0});
    return entries;
}

// The vector run gives SetCoefficients' coefficients bit for bit on every target, for any count
// (the tail of a block included).
TEST(SvfCoefficientRun, EveryTargetGivesThePlainCoefficients)
{
    const std::vector<Entry> entries = Entries();
    const std::size_t count = entries.size();
    // Rounds up to whole blocks: with a block of 16, 35 entries would take 48 slots.
    const std::size_t padded = (count + kSvfCoefficientBlock - 1) / kSvfCoefficientBlock * kSvfCoefficientBlock;
    // The columns are read as one unbroken row of floats, so a block must have no padding after x:
    // its size has to stay a multiple of 16 floats, which is 64 bytes.
    struct alignas(64) Block {
        float x[kSvfCoefficientBlock];
    };
    const auto column = [&] { return std::vector<Block>(padded / kSvfCoefficientBlock); };
    std::vector<Block> cutoff = column(), resonance = column(), rate = column(), ceiling = column();
    std::vector<Block> g = column(), k = column(), a1 = column(), a2 = column(), a3 = column();
    const auto at = [](std::vector<Block>& v) { return v.front().x; };
    for (std::size_t i = 0; i < padded; ++i) {
        // Slots past the last entry repeat entry 0, so the run computes on ordinary values there;
        // those results are not compared.
        const Entry& e = entries[i < count ? i : 0];
        at(cutoff)[i] = e.cutoffHz;
        at(resonance)[i] = e.resonance;
        at(rate)[i] = static_cast<float>(e.sampleRate);
        at(ceiling)[i] = static_cast<float>(0.475 * e.sampleRate);
    }
    const std::int64_t allowed = AllowedSimdTargets();
    // Takes one target per pass: targets & -targets isolates the lowest set bit and targets - 1
    // clears it, so 1010 gives 0010 and then 1000.
    for (std::int64_t targets = SupportedSimdTargets(); targets != 0; targets &= targets - 1) {
        const std::int64_t target = targets & -targets;
        RestrictSimdTargets(target);
        RunSvfCoefficients({at(cutoff), at(resonance), at(rate), at(ceiling), at(g), at(k), at(a1), at(a2), at(a3)},
                           padded);
        for (std::size_t i = 0; i < count; ++i) {
            // A new filter per entry keeps anything set for the previous entry out of the
            // comparison.
            StateVariableFilter svf;
            svf.Prepare(entries[i].sampleRate);
            svf.SetCoefficients(entries[i].cutoffHz, entries[i].resonance);
            const StateVariableFilter::Coefficients& c = svf.GetCoefficients();
            const StateVariableFilter::Coefficients run{at(g)[i], at(k)[i], at(a1)[i], at(a2)[i], at(a3)[i]};
            ASSERT_TRUE(Bits(c.g) == Bits(run.g) && Bits(c.k) == Bits(run.k) && Bits(c.a1) == Bits(run.a1) &&
                        Bits(c.a2) == Bits(run.a2) && Bits(c.a3) == Bits(run.a3))
                << "cutoff " << entries[i].cutoffHz << " resonance " << entries[i].resonance << " rate "
                << entries[i].sampleRate << " on target " << target;
        }
    }
    // The restriction outlives the test body, so the set saved before the loop is put back for the
    // tests that follow.
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
