/*
 * Runs whole learns on short recordings and checks the result against values worked out again from
 * it. Most of this rests on determinism: rendering and scoring the learned patch a second time
 * must reproduce its loss and features exactly, and neither the thread timing nor the number of
 * workers may change the patch. LearnOn takes the worker pool as an argument, which lets tests
 * vary its size, while Learner is called without one. The remaining tests cover rejected inputs,
 * the process's thread count during a learn, and stop requests made before and during one.
 */
#include "learn/Learner.h"

#include "io/PatchTextWriter.h"
#include "io/core/OperationCancelled.h"
#include "learn/AudioAnalysis.h"
#include "learn/CandidateRendering.h"
#include "learn/PitchCorrection.h"
#include "learn/ScoringAnalysis.h"
#include "learn/SearchPlan.h"
#include "learn/WavReader.h"
#include "learn/WorkerPool.h"
#include "tests/learn/ProcessThreads.h"
#include "tests/learn/SoxRecordings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::core::OperationCancelled;
using kestrune::dsp::Architecture;
using kestrune::dsp::Patch;

namespace {

constexpr int kRateHz = 8000; // the lowest rate the reader takes: the shortest renders
constexpr std::uint64_t kSmallestBudget = 0; // six to nine refinement steps per architecture

// Compares the bytes with those of a default-constructed object, so a field added to the struct is
// covered without a change here. It is stricter than ==: a field holding -0.0 would count as
// different from 0.0.
bool IsZero(const AudioFeatures& f)
{
    const AudioFeatures zero;
    return std::memcmp(&f, &zero, sizeof f) == 0;
}

bool IsDefaultPatch(const Patch& p)
{
    const Patch defaults;
    return std::memcmp(&p, &defaults, sizeof p) == 0;
}

// Patches are compared in their written form, so a mismatch shows up in the test output as
// readable text rather than as differing bytes.
std::string PatchText(const Patch& patch)
{
    kestrune::io::PatchDocument document;
    document.patch = patch;
    return kestrune::io::WritePatchText(document);
}

// The renders the searches of a learn must spend, by the schedule of its budget.
std::uint64_t ExpectedRenders(const LearnResult& r, std::uint64_t budget)
{
    // The count follows from the result itself: the pitch candidates come from its reference
    // features, the budget is shared over its suggestions, and each rank then turns the share into
    // its own task budget.
    const std::uint64_t pitches = PitchCandidates(r.referenceFeatures).size();
    const std::uint64_t share = BaseShare(budget, r.suggestions.size());
    std::uint64_t renders = 0;
    for (std::size_t rank = 0; rank < r.suggestions.size(); ++rank)
        renders += SearchRenderCount(pitches, TaskBudget(share, rank));
    return renders;
}

// Signed distance in cents, positive when hz is the higher: 440 against 220 gives 1200, 221
// against 220 about 7.9. Both frequencies must be above 0.
double Cents(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

class Learning : public SoxRecordings {};

} // namespace

TEST(Learner, RejectedInputsFindNothingAndRenderNothing)
{
    const std::vector<float> tone(4000, 0.25f);
    struct Row {
        const char* what;
        std::span<const float> samples;
        double rate;
    };
    const Row rows[] = {
        {"no samples", {}, 48000.0},
        {"a rate of 1 Hz", tone, 1.0},
        {"a rate of 0 Hz", tone, 0.0},
        {"a rate that is not a number", tone, std::numeric_limits<double>::quiet_NaN()},
        {"an infinite rate", tone, std::numeric_limits<double>::infinity()},
    };
    for (const Row& row : rows) {
        const LearnResult r = Learner{}.Learn(row.samples, row.rate, 144, {});
        // An infinite loss marks that nothing was found, as any finite loss is lower. The loss
        // inside the terms stays at its default of 0, so the two differ here, unlike after a
        // successful learn.
        EXPECT_EQ(r.loss, std::numeric_limits<double>::infinity()) << row.what;
        EXPECT_EQ(r.renders, 0u) << row.what;
        EXPECT_TRUE(IsDefaultPatch(r.patch)) << row.what;
        EXPECT_TRUE(IsZero(r.referenceFeatures)) << row.what;
        EXPECT_TRUE(IsZero(r.renderFeatures)) << row.what;
        EXPECT_TRUE(r.suggestions.empty()) << row.what;
        EXPECT_EQ(r.terms.loss, 0.0) << row.what;
    }
}

TEST(Learner, AStoppedTokenEndsTheLearnAtOnce)
{
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(Learner{}.Learn(std::vector<float>(4000, 0.25f), 48000.0, 144, source.get_token()),
                 OperationCancelled);
    // Without a stop request, empty input returns a result with infinite loss. That it throws here
    // shows that the stop request takes precedence over the rejection of the input.
    EXPECT_THROW(Learner{}.Learn({}, 48000.0, 144, source.get_token()), OperationCancelled);
}

namespace {

struct Recording {
    const char* name;
    const char* effects;  // sox effects making it
    double fundamentalHz; // 0: not checked
};

// The name serves both as the recording's name and as the test's name suffix, so it must be unique
// and made of letters, digits and underscores. The pad mixes sawtooths at 220 and 330 Hz with
// noise, so no single pitch is expected of it.
const Recording kRecordings[] = {
    {"sawtooth", "synth 0.3 sawtooth 220 vol 0.5", 220.0},
    {"decaying_sine", "synth 0.3 sine 660 fade l 0 0.3 0.295 vol 0.7", 660.0},
    {"noisy_pad", "synth 0.3 sawtooth 220 synth sawtooth mix 330 synth pinknoise mix lowpass 1800 fade t 0.05 0.3 0.05 vol 0.35",
     0.0},
};

class LearningFrom : public SoxRecordings, public ::testing::WithParamInterface<Recording> {};

} // namespace

TEST_P(LearningFrom, ARecordingMadeBySox)
{
    const Recording& recording = GetParam();
    const WavSamples wav = ReadWavFile(Record(recording.name, kRateHz, recording.effects), {});
    const LearnResult r = Learner{}.Learn(wav.samples, wav.sampleRate, kSmallestBudget, {});

    EXPECT_TRUE(std::isfinite(r.loss));
    EXPECT_EQ(r.loss, r.terms.loss);
    EXPECT_EQ(r.renders, ExpectedRenders(r, kSmallestBudget));
    ASSERT_EQ(r.suggestions.size(), 4u);
    const auto architecture = r.patch.architecture;
    EXPECT_TRUE(architecture == Architecture::Subtractive || architecture == Architecture::Fm ||
                architecture == Architecture::Additive || architecture == Architecture::Hybrid);
    // 50 cents is half a semitone: for 220 Hz the learned fundamental must lie between about 213.7
    // and 226.4 Hz.
    if (recording.fundamentalHz > 0.0) {
        EXPECT_LT(std::abs(Cents(r.patch.fundamental_hz, recording.fundamentalHz)), 50.0) << r.patch.fundamental_hz;
    }
    const double seconds = LearnRenderSeconds(r.referenceFeatures);
    EXPECT_DOUBLE_EQ(r.referenceFeatures.durationSeconds, double(wav.samples.size()) / wav.sampleRate);
    // A render has a whole number of samples, so its length is cut to full samples before it is
    // turned back into seconds. At 8000 Hz, 0.30001 s would be 2400.08 samples, thus 2400, or 0.3
    // s.
    EXPECT_DOUBLE_EQ(r.renderFeatures.durationSeconds, std::trunc(seconds * wav.sampleRate) / wav.sampleRate);

    // Scoring the learned patch again against the recording gives the learned loss.
    const std::size_t scored = std::min<std::size_t>(std::trunc(seconds * wav.sampleRate), wav.samples.size());
    // The target must cover the same stretch as the render. Analysing a longer part of the
    // recording would change the loss, and the comparison below allows no tolerance.
    const ScoringAnalysis target = AnalyzeForScoring(std::span(wav.samples).first(scored), wav.sampleRate, {});
    const std::vector<float> render = RenderCandidateMono(r.patch, wav.sampleRate, seconds, -1.0, {});
    EXPECT_EQ(ScoreCandidate(target, render, {}).loss, r.loss);
    // The render features are those of that render.
    const AudioFeatures renderFeatures = AnalyzeAudio(render, wav.sampleRate, {});
    EXPECT_EQ(std::memcmp(&renderFeatures, &r.renderFeatures, sizeof renderFeatures), 0);
    // The learned patch is in tune with the recording, or a retune would cost too much.
    EXPECT_FALSE(TuneToRecording({r.patch, r.terms, r.renderFeatures}, r.referenceFeatures, target, wav.sampleRate,
                                 seconds, {}));

    // The same recording gives the same patch, whatever the thread timing.
    const LearnResult again = Learner{}.Learn(wav.samples, wav.sampleRate, kSmallestBudget, {});
    EXPECT_EQ(PatchText(again.patch), PatchText(r.patch));
    EXPECT_EQ(again.loss, r.loss);
}

INSTANTIATE_TEST_SUITE_P(Recordings, LearningFrom, ::testing::ValuesIn(kRecordings),
                         [](const auto& row) { return std::string(row.param.name); });

namespace {

// An uncertain pitch (three pitch candidates) and a small budget: many candidates evaluated
// ahead of the ones they follow, and started again when those are kept.
constexpr const char* kMixedPad =
    "synth 0.5 sawtooth 220 synth sawtooth mix 330 synth pinknoise mix lowpass 1800 fade t 0.05 0.5 0.1 vol 0.35";
constexpr std::uint64_t kSmallBudget = 12;

} // namespace

TEST_F(Learning, GivesTheSameResultOnAnyNumberOfWorkers)
{
    const WavSamples wav = ReadWavFile(Record("pad", kRateHz, kMixedPad), {});
    WorkerPool one(1);
    const LearnResult first = LearnOn(one, wav.samples, wav.sampleRate, kSmallBudget, {});
    // Without this check, learns that all failed with an infinite loss could agree with each other
    // and pass the comparisons below.
    ASSERT_TRUE(std::isfinite(first.loss));
    // Each pool is new, so no run can profit from what an earlier one left in its workers.
    for (std::size_t workers : {4u, 8u, 15u}) {
        WorkerPool pool(workers);
        const LearnResult r = LearnOn(pool, wav.samples, wav.sampleRate, kSmallBudget, {});
        EXPECT_EQ(PatchText(r.patch), PatchText(first.patch)) << workers << " workers";
        EXPECT_EQ(r.loss, first.loss) << workers << " workers";
        EXPECT_EQ(r.renders, first.renders) << workers << " workers";
        EXPECT_EQ(std::memcmp(&r.renderFeatures, &first.renderFeatures, sizeof r.renderFeatures), 0);
    }
}

TEST_F(Learning, ALearnStartsNoThreadOfItsOwn)
{
    const WavSamples wav = ReadWavFile(Record("pad", kRateHz, kMixedPad), {});
    // The pool has to be running before the threads are counted, or its workers would look like
    // threads started by the learn.
    LearnWorkers(); // the process's pool, started once
    const std::size_t before = ProcessThreads();
    if (before == 0)
        GTEST_SKIP() << "this system does not list a process's threads";
    std::atomic<bool> learning = true;
    std::atomic<std::size_t> most = 0;
    std::jthread watcher([&] {
        // The loop tests its condition last, so at least one count is taken even if the learn has
        // ended before the watcher first runs.
        do {
            // The watcher is the only writer of this maximum, so a separate load and store cannot
            // lose an update.
            most = std::max(most.load(), ProcessThreads());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } while (learning.load());
    });
    const LearnResult r = Learner{}.Learn(wav.samples, wav.sampleRate, kSmallBudget, {});
    // This must come before the join, as the watcher loops until it sees the flag cleared.
    learning = false;
    watcher.join();
    EXPECT_TRUE(std::isfinite(r.loss));
    EXPECT_LE(most.load(), before + 1) << "the pool's workers and the watcher, nothing else";
}

TEST_F(Learning, AStopRequestEndsALearnUnderWay)
{
    const WavSamples wav = ReadWavFile(Record("saw", kRateHz, "synth 1 sawtooth 220 vol 0.5"), {});
    for (std::size_t workers : {1u, 8u}) {
        WorkerPool pool(workers);
        // A stop request cannot be withdrawn, so each pool size needs a fresh source.
        std::stop_source source;
        std::chrono::steady_clock::time_point stoppedAt;
        // Declared after the source and the time point it refers to, so that it is destroyed, and
        // thereby joined, before them if an unexpected exception leaves the loop.
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stoppedAt = std::chrono::steady_clock::now();
            source.request_stop();
        });
        bool cancelled = false;
        try {
            const LearnResult r = LearnOn(pool, wav.samples, wav.sampleRate, 144, source.get_token());
            ADD_FAILURE() << "the learn returned a result with loss " << r.loss;
        } catch (const OperationCancelled&) {
            cancelled = true;
        }
        // The end is timed before the join, so waiting for the stopper does not count. The join
        // must still precede the reading of stoppedAt, which is a plain variable written by the
        // other thread. A learn that finished before the stop would give a negative duration, but
        // it fails through the cancelled flag.
        const auto endedAt = std::chrono::steady_clock::now();
        stopper.join();
        EXPECT_TRUE(cancelled) << workers << " workers";
        // Generous for the sanitizer builds; a release build ends within milliseconds.
        EXPECT_LT(std::chrono::duration<double>(endedAt - stoppedAt).count(), 2.0) << workers << " workers";
    }
}
