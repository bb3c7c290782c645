#include "engine/dsp/LadderCoefficientRun.h"
#include "engine/dsp/SimdTargets.h"
#include "engine/dsp/VoiceFilter.h"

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

// Cutoffs over the audio range and past both clamps (NaN, zero and below 8 Hz, above 0.44 of the
// rate, where the stage gain reaches its own clamp and 1, the feedback's bend), resonances from
// none to past the top, at the rates of the oversampled voices.
std::vector<Entry> Entries()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<Entry> entries;
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 1.0})
        for (const float resonance : {0.0f, 0.3f, 0.55f, 0.985f, 1.2f})
            for (const float cutoff : {nan, -infinity, 0.0f, 7.9f, 8.0f, static_cast<float>(0.25 * rate), 20000.0f,
                                       1e6f, infinity, std::nextafter(static_cast<float>(0.44 * rate), 0.0f)})
                entries.push_back({cutoff, resonance, rate});
    for (float cutoff = 8.0f; cutoff < 200000.0f; cutoff *= 1.0007f)
        entries.push_back({cutoff, cutoff * 5e-6f, cutoff < 20000.0f ? 48000.0 : 384000.0});
    return entries;
}

// The vector run gives a ladder's own cutoff terms bit for bit on every target, for any count
// (a part of a block included).
TEST(LadderCoefficientRun, EveryTargetGivesThePlainCoefficients)
{
    const std::vector<Entry> entries = Entries();
    const std::size_t count = entries.size();
    const std::size_t padded =
        (count + kLadderCoefficientBlock - 1) / kLadderCoefficientBlock * kLadderCoefficientBlock;
    struct alignas(64) Block {
        float x[kLadderCoefficientBlock];
    };
    const auto column = [&] { return std::vector<Block>(padded / kLadderCoefficientBlock); };
    std::vector<Block> cutoff = column(), rate = column(), ceiling = column(), rawFeedback = column();
    std::vector<Block> g = column(), h = column(), feedback = column();
    const auto at = [](std::vector<Block>& v) { return v.front().x; };
    std::vector<LadderFilter::Coefficients> plain(count);
    for (std::size_t i = 0; i < padded; ++i) {
        const Entry& e = entries[i < count ? i : 0];
        VoiceFilter filter;
        filter.Prepare(e.sampleRate);
        filter.Reset(FilterModel::Ladder, FilterMode::LowPass);
        filter.SetParams(e.cutoffHz, e.resonance, 0.5f, FilterModel::Ladder, FilterMode::LowPass);
        if (i < count)
            plain[i] = filter.Ladder().GetCoefficients();
        at(cutoff)[i] = e.cutoffHz;
        at(rate)[i] = static_cast<float>(e.sampleRate);
        at(ceiling)[i] = static_cast<float>(0.44 * e.sampleRate);
        at(rawFeedback)[i] = filter.Ladder().GetCoefficients().rawFeedback;
    }
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t targets = SupportedSimdTargets(); targets != 0; targets &= targets - 1) {
        const std::int64_t target = targets & -targets;
        RestrictSimdTargets(target);
        // The count as it is, not a whole number of blocks: the run covers the rest of its last vector.
        RunLadderCoefficients({at(cutoff), at(rate), at(ceiling), at(rawFeedback), at(g), at(h), at(feedback)},
                              count);
        for (std::size_t i = 0; i < count; ++i) {
            const LadderFilter::Coefficients& c = plain[i];
            ASSERT_TRUE(Bits(c.g) == Bits(at(g)[i]) && Bits(c.h) == Bits(at(h)[i]) &&
                        Bits(c.feedback) == Bits(at(feedback)[i]))
                << "cutoff " << entries[i].cutoffHz << " resonance " << entries[i].resonance << " rate "
                << entries[i].sampleRate << " on target " << target;
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
