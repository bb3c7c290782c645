/*
 * Puts an executor, whose single worker runs jobs in order, through ordering, cancellation, errors
 * and shutdown. Most cases are functions that play one situation and return what happened as text,
 * which a table compares with the expected words. A Gate or a latch pins the worker at a known
 * point, so that a cancel or a submit meets the intended state and does not depend on timing. The
 * test thread polls for outcomes, or submits a last job as a fence when the job it watches has no
 * outcome to wait for.
 */
#include "io/core/OperationCancelled.h"
#include "io/jobs/Executor.h"
#include "io/jobs/Executors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

using namespace kestrune::desktop::jobs;
using kestrune::core::OperationCancelled;

namespace {

// Holds the worker inside a job until the test opens it.
class Gate {
public:
    // The gate stays open, so a Wait that comes later returns at once.
    void Open()
    {
        {
            // Changed under the mutex, or a waiter could find open_ false and miss the
            // notification before it falls asleep.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Occupies the executor's worker until the gate opens; the job then returns value.
Request<int> HoldWorker(Executor& executor, Gate& gate, int value)
{
    // The job ignores its stop token: until the gate opens, destroying the executor would block.
    // Callers also keep the returned request, since dropping the handle cancels a job.
    return executor.Submit<int>([&gate, value](std::stop_token) {
        gate.Wait();
        return value;
    });
}

// Sleeps until a stop is requested. The predicate stays false, so only the token ends the wait,
// and that overload exists in condition_variable_any but not in condition_variable.
void WaitForStop(std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait(lock, stop, [] { return false; });
}

// Polls like the message thread's timer, with a generous bound against a hung worker.
template <typename T>
std::optional<Outcome<T>> TakeWithin(Request<T>& request)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto outcome = request.TryTake())
            return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

// Turns an outcome into the table's words: "nothing" without one, else "value 42" or "error boom".
// An outcome holding both would read "value 1 and error boom" and match no row.
std::string Describe(std::optional<Outcome<int>> outcome)
{
    if (!outcome)
        return "nothing";
    std::string text;
    if (outcome->value)
        text += "value " + std::to_string(*outcome->value);
    if (outcome->error) {
        // An exception_ptr gives access to its exception only by throwing it again.
        try {
            std::rethrow_exception(outcome->error);
        } catch (const std::exception& e) {
            text += std::string(text.empty() ? "" : " and ") + "error " + e.what();
        }
    }
    return text.empty() ? "empty outcome" : text;
}

// Once this job's outcome is taken, every job submitted before it has run or been skipped.
void Drain(Executor& executor)
{
    auto fence = executor.Submit<int>([](std::stop_token) { return 0; });
    // A fatal assertion leaves only this function; the calling scenario goes on and returns its
    // text.
    ASSERT_TRUE(TakeWithin(fence).has_value());
}

// The work appends its name to a log; only the single worker writes, and the test reads
// after taking a later outcome, which orders the accesses through the State's mutex.
auto Logging(std::string& log, char name, int value = 0)
{
    return [&log, name, value](std::stop_token) {
        log += name;
        return value;
    };
}

std::string PublishesItsValueOnce()
{
    Executor executor;
    auto request = executor.Submit<int>([](std::stop_token) { return 42; });
    const std::string first = Describe(TakeWithin(request));
    return first + ", then " + Describe(request.TryTake());
}

std::string EmptyHandleYieldsNothing()
{
    Request<int> request;
    // Cancelling a handle that never had a job must do no harm.
    request.Cancel();
    return Describe(request.TryTake());
}

std::string RunsInSubmissionOrder()
{
    Executor executor;
    std::string log;
    auto a = executor.Submit<int>(Logging(log, 'a'));
    auto b = executor.Submit<int>(Logging(log, 'b'));
    auto c = executor.Submit<int>(Logging(log, 'c'));
    Drain(executor);
    return log;
}

std::string CancelledQueuedJobIsDroppedAtNextSubmit()
{
    Executor executor;
    Gate gate;
    std::string log;
    auto blocker = HoldWorker(executor, gate, 0);
    // After the reset below, the job's lambda holds the last strong reference, so watched expires
    // exactly when the executor destroys job b.
    auto marker = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = marker;
    auto a = executor.Submit<int>(Logging(log, 'a'));
    auto b = executor.Submit<int>([&log, marker](std::stop_token) {
        log += 'b';
        return *marker;
    });
    marker.reset();
    auto c = executor.Submit<int>(Logging(log, 'c'));
    b.Cancel();
    // Cancelling alone leaves the job in the queue; the row expects it to be held here and gone
    // after the next submit.
    const bool heldBeforeSubmit = !watched.expired();
    auto d = executor.Submit<int>(Logging(log, 'd'));
    const bool releasedBySubmit = watched.expired(); // the worker is still held by the gate
    gate.Open();
    Drain(executor);
    return "ran " + log + (heldBeforeSubmit && releasedBySubmit ? ", dropped by the submit" : ", not dropped");
}

std::string RunningJobSeesTheStop()
{
    Executor executor;
    std::latch started(1);
    std::atomic<bool> sawStop{false};
    auto request = executor.Submit<int>([&](std::stop_token stop) {
        started.count_down();
        WaitForStop(stop);
        sawStop = true;
        return 1;
    });
    // Without this wait the cancel could meet a job still in the queue, which would then never run
    // and never see the stop.
    started.wait();
    request.Cancel();
    // The fence runs after the cancelled job has returned, so sawStop is final when it is read.
    Drain(executor);
    return sawStop ? "saw the stop" : "ran on";
}

std::string RunningJobStoppedByShutdownPublishesNothing()
{
    auto executor = std::make_unique<Executor>();
    std::latch started(1);
    auto request = executor->Submit<int>([&](std::stop_token stop) {
        started.count_down();
        WaitForStop(stop);
        return 7; // a normal return after the stop request
    });
    started.wait();
    // Requests the stop and joins the worker, so the job has returned its 7 before the handle is
    // asked. The handle outlives its executor and must still answer with nothing.
    executor.reset();
    return Describe(request.TryTake());
}

std::string ThrowingJobDeliversItsError()
{
    Executor executor;
    auto request = executor.Submit<int>([](std::stop_token) -> int { throw std::runtime_error("boom"); });
    return Describe(TakeWithin(request));
}

std::string UnrequestedCancellationIsAnError()
{
    Executor executor;
    // Nobody asked this job to stop, so its exception counts as a failure like any other and
    // reaches the caller.
    auto request = executor.Submit<int>([](std::stop_token) -> int { throw OperationCancelled(); });
    return Describe(TakeWithin(request));
}

std::string SubmitAfterShutdownNeverRuns()
{
    auto executor = std::make_unique<Executor>();
    std::latch started(1);
    std::atomic<bool> lateRan{false};
    std::optional<Request<int>> late;
    // The job cannot go through the unique_ptr, because reset() clears that pointer before it
    // deletes the executor. The object behind the raw pointer lives on until its destructor has
    // waited for the job.
    Executor* raw = executor.get();
    auto running = executor->Submit<int>([&](std::stop_token stop) {
        started.count_down();
        WaitForStop(stop); // shutdown has begun
        late = raw->Submit<int>([&lateRan](std::stop_token) {
            lateRan = true;
            return 3;
        });
        return 0;
    });
    started.wait();
    executor.reset(); // joined: `late` is safe to read now
    return std::string(lateRan ? "ran" : "never ran") + ", " + Describe(late->TryTake());
}

std::string DestroyingTheExecutorWaitsForItsJob()
{
    auto executor = std::make_unique<Executor>();
    std::latch started(1);
    std::atomic<bool> returned{false};
    auto request = executor->Submit<int>([&](std::stop_token stop) {
        started.count_down();
        WaitForStop(stop);
        // Gives a destructor that does not wait enough time to return first; returned would then
        // still be false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        returned = true;
        return 0;
    });
    started.wait();
    executor.reset();
    return returned ? "stopped and waited" : "did not wait";
}

std::string AssigningOverAPendingHandleCancelsIt()
{
    Executor executor;
    Gate gate;
    std::string log;
    auto blocker = HoldWorker(executor, gate, 0);
    Request<int> slot = executor.Submit<int>(Logging(log, 'a', 1));
    // The new job is submitted before the assignment drops the old handle, so both are queued when
    // a is cancelled. The values 1 and 2 tell which job the slot delivers.
    slot = executor.Submit<int>(Logging(log, 'b', 2));
    gate.Open();
    const std::string taken = Describe(TakeWithin(slot));
    return "ran " + log + ", took " + taken;
}

std::string DestroyingAHandleCancelsIt()
{
    Executor executor;
    Gate gate;
    std::string log;
    auto blocker = HoldWorker(executor, gate, 0);
    { auto dropped = executor.Submit<int>(Logging(log, 'a')); }
    auto kept = executor.Submit<int>(Logging(log, 'b'));
    gate.Open();
    Drain(executor);
    return "ran " + log;
}

struct Scenario {
    const char* name;
    std::function<std::string()> run;
    const char* expected;
};

// The expected texts repeat the wording of Describe and the scenarios exactly, so both sides
// change together.
const Scenario kScenarios[] = {
    {"a finished job publishes once", PublishesItsValueOnce, "value 42, then nothing"},
    {"an empty handle yields nothing", EmptyHandleYieldsNothing, "nothing"},
    {"jobs run one after another in order", RunsInSubmissionOrder, "abc"},
    {"a cancelled queued job is dropped", CancelledQueuedJobIsDroppedAtNextSubmit, "ran acd, dropped by the submit"},
    {"a running job is told through its token", RunningJobSeesTheStop, "saw the stop"},
    {"a running job cancelled publishes nothing", RunningJobStoppedByShutdownPublishesNothing, "nothing"},
    {"a throwing job delivers an error", ThrowingJobDeliversItsError, "error boom"},
    {"cancellation without a stop is an error", UnrequestedCancellationIsAnError, "error Operation cancelled"},
    {"a submit after shutdown never runs", SubmitAfterShutdownNeverRuns, "never ran, nothing"},
    {"destroying an executor waits for its job", DestroyingTheExecutorWaitsForItsJob, "stopped and waited"},
    {"assigning over a handle cancels its job", AssigningOverAPendingHandleCancelsIt, "ran b, took value 2"},
    {"destroying a handle cancels its job", DestroyingAHandleCancelsIt, "ran b"},
};

} // namespace

TEST(Executor, BehavesAsTheTableSays)
{
    // A failed row does not end the loop, and its name appears in the message.
    for (const Scenario& scenario : kScenarios)
        EXPECT_EQ(scenario.run(), scenario.expected) << scenario.name;
}

TEST(Executor, ThreeProcessWideExecutorsRunSideBySide)
{
    Executor* executors[] = {&ScanExecutor(), &DocumentExecutor(), &LearnExecutor()};
    EXPECT_NE(executors[0], executors[1]);
    EXPECT_NE(executors[1], executors[2]);
    EXPECT_NE(executors[0], executors[2]);
    // A second call returns the same executor, not a new one.
    EXPECT_EQ(executors[2], &LearnExecutor());

    // A job held on one executor does not delay the others.
    Gate gate;
    // If the executors shared a worker, the next two jobs would queue behind this one, and
    // TakeWithin would return nothing after 20 seconds.
    auto held = HoldWorker(ScanExecutor(), gate, 1);
    auto document = DocumentExecutor().Submit<int>([](std::stop_token) { return 2; });
    auto learn = LearnExecutor().Submit<int>([](std::stop_token) { return 3; });
    EXPECT_EQ(Describe(TakeWithin(document)), "value 2");
    EXPECT_EQ(Describe(TakeWithin(learn)), "value 3");
    // The gate is local while the executor is process-wide, so the held job has to finish before
    // the test returns; the take below waits for it.
    gate.Open();
    EXPECT_EQ(Describe(TakeWithin(held)), "value 1");
}

TEST(OperationCancelled, CarriesItsMessageAndIsARuntimeError)
{
    const OperationCancelled original;
    const OperationCancelled copy = original;
    EXPECT_STREQ(copy.what(), "Operation cancelled");
    const std::runtime_error& asRuntimeError = copy;
    EXPECT_STREQ(asRuntimeError.what(), "Operation cancelled");

    std::stop_source source;
    EXPECT_NO_THROW(kestrune::core::ThrowIfCancelled(source.get_token()));
    // A default token has no stop source and can never report a stop.
    EXPECT_NO_THROW(kestrune::core::ThrowIfCancelled(std::stop_token{}));
    source.request_stop();
    // The same source now yields a stopped token, so the call that passed above throws.
    EXPECT_THROW(kestrune::core::ThrowIfCancelled(source.get_token()), OperationCancelled);
}
