/*
 * Runs learn jobs through the executor and checks what comes back. A recording is written to a
 * file, SubmitLearn queues RunLearnJob on its path, and WaitFor polls the request until it yields
 * an outcome, which holds a value or an error. The stop test calls RunLearnJob directly on the
 * test's own thread, and the length rule is checked on plain numbers, without audio.
 */
#include "learn/LearnJob.h"

#include "io/core/OperationCancelled.h"
#include "io/jobs/Executors.h"
#include "learn/SearchPlan.h"
#include "tests/learn/SoxRecordings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::core::OperationCancelled;
namespace jobs = kestrune::desktop::jobs;

namespace {

using LearnRequest = jobs::Request<std::shared_ptr<const LearnResult>>;

jobs::Outcome<std::shared_ptr<const LearnResult>> WaitFor(LearnRequest& request)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (auto outcome = request.TryTake())
            return std::move(*outcome);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The empty outcome holds neither error nor value, so the caller's own assertion on one of
    // them fails next, before anything is dereferenced.
    ADD_FAILURE() << "the learn job did not finish";
    return {};
}

LearnRequest SubmitLearn(const std::filesystem::path& wav)
{
    // The path is captured by value because the job may still run after SubmitLearn has returned
    // and its reference is gone.
    return jobs::LearnExecutor().Submit<std::shared_ptr<const LearnResult>>(
        [wav](std::stop_token stop) { return RunLearnJob(wav, stop); });
}

class LearnJob : public SoxRecordings {};

} // namespace

TEST(LearnJobLength, AtMostFourSecondsAreKept)
{
    struct Row {
        double rate;
        std::size_t available, kept;
    };
    // 48000 Hz x 4 s keeps 192000 of the 1000000 samples. A rate that is not a number sets no
    // limit, so all 10 stay.
    const Row rows[] = {
        {48000.0, 1000000, 192000},
        {48000.0, 1000, 1000},
        {44100.0, 176400, 176400},
        {0.5, 100, 4}, // the rate counts as at least 1
        {std::nan(""), 10, 10},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LearnedSampleCount(row.rate, row.available), row.kept) << row.rate << " Hz";
}

TEST_F(LearnJob, RunsOnTheLearnExecutorWithTheFullBudget)
{
    // Five seconds at 8 kHz: the first four are learned from, in render windows of 1.75 s.
    const std::filesystem::path wav = Record("saw", 8000, "synth 5 sawtooth 110 vol 0.5");
    LearnRequest request = SubmitLearn(wav);
    const auto outcome = WaitFor(request);
    ASSERT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.value && *outcome.value);
    const LearnResult& r = **outcome.value;
    EXPECT_DOUBLE_EQ(r.referenceFeatures.durationSeconds, 4.0);
    EXPECT_DOUBLE_EQ(r.renderFeatures.durationSeconds, 1.75);
    EXPECT_TRUE(std::isfinite(r.loss));
    const std::uint64_t pitches = PitchCandidates(r.referenceFeatures).size();
    std::uint64_t renders = 0;
    // A task's budget depends on its rank, so the expected renders are summed rank by rank from
    // one common share.
    for (std::size_t rank = 0; rank < r.suggestions.size(); ++rank)
        renders += SearchRenderCount(pitches, TaskBudget(BaseShare(kLearnBudget, r.suggestions.size()), rank));
    EXPECT_EQ(r.renders, renders);
}

TEST_F(LearnJob, AFileThatIsNoRecordingEndsTheJobWithTheReadersMessage)
{
    const std::filesystem::path notWav = folder_ / "notes.wav";
    std::ofstream(notWav) << "these are not the samples you are looking for";
    LearnRequest request = SubmitLearn(notWav);
    const auto outcome = WaitFor(request);
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.value);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not a RIFF WAV");
    }

    std::stop_source stopped;
    stopped.request_stop();
    // The recording is a valid one, so a reader's error cannot be what ends this call.
    EXPECT_THROW(RunLearnJob(Record("tone", 8000, "synth 0.2 sine 440"), stopped.get_token()), OperationCancelled);
}
