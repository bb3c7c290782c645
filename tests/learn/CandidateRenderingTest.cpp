#include "learn/CandidateRendering.h"

#include "engine/synth/SynthEngine.h"
#include "io/core/OperationCancelled.h"
#include "learn/SeedPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kestrune::learn;
using kestrune::core::OperationCancelled;
using kestrune::dsp::Architecture;
using kestrune::dsp::Patch;

namespace {

constexpr double kRate = 48000.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A steady pitched note with a short release, as a search would try it.
Patch SteadyNote()
{
    AudioFeatures f;
    f.fundamentalHz = 330.0;
    f.rms = 0.2;
    f.harmonicity = 0.7;
    Patch p = SeedPatch(f, Architecture::Subtractive);
    p.env.sustain = 1.0f;
    p.env.release = 0.05f;
    return p;
}

// The first sample at which two renders differ; their length when they never do. A release
// changes the very sample it happens at, so this is where the note was released.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

float LongestReleaseOf(const Patch& patch)
{
    kestrune::dsp::SynthEngine engine;
    engine.Prepare(kRate, kRenderBlockSamples, patch.quality);
    engine.SetPatch(patch);
    return engine.LongestRelease();
}

} // namespace

TEST(CandidateRendering, LengthAndReleaseTable)
{
    struct Length {
        double rate, seconds;
        std::size_t samples;
    };
    const Length lengths[] = {
        {kRate, 1.0, 48000}, {kRate, 0.02, 960}, {kRate, 0.0, 0}, {kRate, -1.0, 0},
        {kRate, kNaN, 0},    {kRate, std::numeric_limits<double>::infinity(), 0},
        {44100.0, 0.1, 4410}, {1.0, 5.0, 5}, {kNaN, 1.0, 0},
    };
    for (const Length& row : lengths)
        EXPECT_EQ(RenderSampleCount(row.rate, row.seconds), row.samples) << row.rate << " Hz, " << row.seconds << " s";

    struct Release {
        const char* what;
        double seconds, hold, longestRelease;
        std::size_t sample;
    };
    const Release releases[] = {
        {"default hold: the length less the release", 1.0, -1.0, 0.25, 36000},
        {"default hold of at least 0.03 s, limited to the length", 0.02, -1.0, 0.3, 960},
        {"a zero hold is the default one", 1.0, 0.0, 0.5, 24000},
        {"a given hold, whatever the release", 1.0, 0.5, 0.9, 24000},
        {"a hold past the end", 1.0, 2.0, 0.25, 48000},
        {"a hold that is not a number is the default one", 1.0, kNaN, 0.25, 36000},
    };
    for (const Release& row : releases)
        EXPECT_EQ(ReleaseSample(kRate, row.seconds, row.hold, row.longestRelease), row.sample) << row.what;
}

TEST(CandidateRendering, TheNoteIsReleasedAtTheReleaseSample)
{
    const Patch patch = SteadyNote();
    const std::vector<float> held = RenderCandidateMono(patch, kRate, 1.0, 1.0, {});
    ASSERT_EQ(held.size(), 48000u);

    // A hold of 0.75 s releases at sample 36000, 32 samples into the block from 35968.
    const std::vector<float> given = RenderCandidateMono(patch, kRate, 1.0, 0.75, {});
    const std::size_t atGiven = FirstDifference(held, given);
    EXPECT_EQ(atGiven, 36000u);

    // The default hold ends the longest release before the end of the render.
    const std::size_t release = ReleaseSample(kRate, 1.0, -1.0, LongestReleaseOf(patch));
    ASSERT_LT(release, 48000u);
    const std::size_t atDefault = FirstDifference(held, RenderCandidateMono(patch, kRate, 1.0, -1.0, {}));
    EXPECT_EQ(atDefault, release);

    // Released, the note fades; held, it keeps sounding.
    double heldTail = 0.0, releasedTail = 0.0;
    for (std::size_t i = 46000; i < 48000; ++i) {
        heldTail += std::abs(held[i]);
        releasedTail += std::abs(given[i]);
    }
    EXPECT_GT(heldTail, 10.0);
    EXPECT_LT(releasedTail, 0.01 * heldTail);
}

TEST(CandidateRendering, AShortRenderHoldsItsNoteToTheEnd)
{
    // 0.02 s with the default hold: max(0.02 - release, 0.03) reaches past the end.
    const Patch patch = SteadyNote();
    const std::vector<float> defaultHold = RenderCandidateMono(patch, kRate, 0.02, -1.0, {});
    ASSERT_EQ(defaultHold.size(), 960u);
    EXPECT_EQ(defaultHold, RenderCandidateMono(patch, kRate, 0.02, 5.0, {}));
}

TEST(CandidateRendering, MonoIsTheSumOfTheChannelsOverRootTwo)
{
    const Patch patch = SteadyNote();
    const StereoRender stereo = RenderCandidate(patch, kRate, 0.3, -1.0, {});
    const std::vector<float> mono = RenderCandidateMono(patch, kRate, 0.3, -1.0, {});
    ASSERT_EQ(stereo.left.size(), 14400u);
    ASSERT_EQ(stereo.right.size(), 14400u);
    ASSERT_EQ(mono.size(), 14400u);
    double level = 0.0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        ASSERT_EQ(mono[i], (stereo.left[i] + stereo.right[i]) * 0.70710677f) << i;
        level += std::abs(mono[i]);
    }
    EXPECT_GT(level, 100.0);
    // A centred single voice has identical channels: the mono mix is sqrt(2) times each one.
    ASSERT_EQ(stereo.left, stereo.right);
    for (std::size_t i = 0; i < mono.size(); i += 97)
        EXPECT_NEAR(mono[i], std::sqrt(2.0) * stereo.left[i], 1e-6) << i;
}

TEST(CandidateRendering, EveryRenderIsItsOwn)
{
    // Private engines: the same patch renders the same samples, also after another patch.
    const Patch patch = SteadyNote();
    const std::vector<float> first = RenderCandidateMono(patch, kRate, 0.2, -1.0, {});
    Patch other = patch;
    other.architecture = Architecture::Fm;
    other.fundamental_hz = 97.0f;
    std::vector<float> reused;
    RenderCandidateMonoInto(other, kRate, 0.3, -1.0, {}, reused);
    RenderCandidateMonoInto(patch, kRate, 0.2, -1.0, {}, reused);
    EXPECT_EQ(reused, first);
}

TEST(CandidateRendering, NothingToRenderGivesSilence)
{
    const Patch patch = SteadyNote();
    const StereoRender none = RenderCandidate(patch, kRate, 0.0, -1.0, {});
    EXPECT_TRUE(none.left.empty());
    EXPECT_TRUE(none.right.empty());
    EXPECT_TRUE(RenderCandidateMono(patch, kRate, -2.0, -1.0, {}).empty());
    const StereoRender slow = RenderCandidate(patch, 1.0, 3.0, -1.0, {});
    EXPECT_EQ(slow.left, std::vector<float>(3, 0.0f));
    EXPECT_EQ(slow.right, std::vector<float>(3, 0.0f));
}

TEST(CandidateRendering, AStopRequestEndsTheRender)
{
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(RenderCandidate(SteadyNote(), kRate, 0.5, -1.0, source.get_token()), OperationCancelled);
    EXPECT_THROW(RenderCandidateMono(SteadyNote(), kRate, 0.5, -1.0, source.get_token()), OperationCancelled);
}
