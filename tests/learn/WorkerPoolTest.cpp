/*
 * Checks the worker pool by counting the process's threads and by watching whether, and on which
 * thread, submitted tasks run; the Linux part checks that the usable core count follows the
 * affinity mask. Tasks capture the tests' locals by reference, so the pool must have finished with
 * them before those locals go away or are read without synchronisation.
 */
#include "learn/WorkerPool.h"

#include "learn/UsableCores.h"
#include "tests/learn/ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

using namespace kestrune::learn;
using kestrune::learn::testing::ProcessThreads;
using kestrune::learn::testing::ProcessThreadsOnceSettledAt;

namespace {

// Polls every millisecond and returns silently after 30 seconds. A pool that never starts the task
// therefore shows up in the caller's expectations, not as a hang here.
void WaitUntil(const std::atomic<int>& value, int target)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (value.load() < target && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST(WorkerPool, StartsItsWorkersOnceAndJoinsThemWhenItEnds)
{
    std::thread([] {}).join(); // a sanitizer starts a helper thread of its own with the first thread
    const std::size_t before = ProcessThreads();
    if (before == 0)
        GTEST_SKIP() << "this system does not list a process's threads";
    for (std::size_t workers : {1u, 4u}) {
        // Declared outside the pool's block, because queued tasks still increment it while the
        // pool's destructor runs.
        std::atomic<int> ran = 0;
        {
            WorkerPool pool(workers);
            EXPECT_EQ(pool.WorkerCount(), workers);
            EXPECT_EQ(ProcessThreads(), before + workers);
            for (int i = 0; i < 50; ++i)
                pool.Submit([&] { ++ran; });
            EXPECT_EQ(ProcessThreads(), before + workers) << "work starts no thread of its own";
        }
        EXPECT_EQ(ran.load(), 50) << "every queued task runs before the workers are joined";
        EXPECT_EQ(ProcessThreadsOnceSettledAt(before), before);
    }
    // A request for no workers still gives one, so queued work has a thread to run on.
    EXPECT_EQ(WorkerPool(0).WorkerCount(), 1u);
}

TEST(WorkerPool, AWithdrawnTaskNeverRunsAndAStoppedPoolRunsWorkOnTheCaller)
{
    // With a single worker, the blocker below occupies the whole pool and the next task has to
    // stay in the queue.
    WorkerPool pool(1);
    std::atomic<bool> release = false;
    std::atomic<int> started = 0;
    const auto blocker = pool.Submit([&] {
        ++started;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Until the worker has taken the blocker, withdrawing it could still succeed and the check
    // below would depend on timing.
    WaitUntil(started, 1);
    // A plain bool is enough: it is read after the shutdown, and the withdrawn task must never
    // write it.
    bool ran = false;
    const std::shared_ptr<PoolTask> queued = pool.Submit([&] { ran = true; });
    EXPECT_TRUE(queued->Withdraw());
    EXPECT_FALSE(queued->Withdraw());
    EXPECT_FALSE(blocker->Withdraw()) << "a task a worker has taken cannot be withdrawn";
    // Must come before the shutdown, since the blocker's loop ends only on this flag and joining
    // its worker would wait for ever.
    release = true;
    pool.Shutdown();
    EXPECT_FALSE(ran);

    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn;
    // ranOn is read straight after this call, so the stopped pool has to run the task before
    // Submit returns.
    pool.Submit([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, caller);
}

TEST(WorkerPool, TheLearnersPoolHasOneWorkerPerUsableCore)
{
    EXPECT_EQ(LearnWorkers().WorkerCount(), UsableCores());
    EXPECT_EQ(&LearnWorkers(), &LearnWorkers());
}

#if defined(__linux__)
TEST(UsableCores, FollowTheAffinityMask)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const int allowed = CPU_COUNT(&all);
    EXPECT_EQ(UsableCores(), static_cast<std::size_t>(allowed));
    if (allowed < 2)
        GTEST_SKIP() << "one core only";
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        // Takes the first CPU of the current mask, since CPU 0 may not be in it.
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // The result is kept and the mask restored before it is checked, so a wrong count cannot leave
    // later tests confined to one core.
    const std::size_t narrowed = UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(narrowed, 1u);
}
#endif
