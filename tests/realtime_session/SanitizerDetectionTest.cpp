// The sessions prove something only if the sanitizer really watches marked functions: a marked
// function that allocates or locks must end its process with a report. Each case runs in a child
// process (a death test re-executing this program).
#include "engine/Nonblocking.h"

#include <gtest/gtest.h>

#include <mutex>

#if !(defined(KESTRUNE_RTSAN) && KESTRUNE_RTSAN)
#error "the real-time session tests only mean something in the real-time sanitizer build"
#endif

namespace kestrune::test {
namespace {

int* volatile gAllocationSink = nullptr;
std::mutex gMutex;

void AllocateWhileNonblocking() KESTRUNE_NONBLOCKING { gAllocationSink = new int(42); }

void LockWhileNonblocking() KESTRUNE_NONBLOCKING
{
    const std::lock_guard<std::mutex> lock(gMutex);
    gAllocationSink = nullptr;
}

// The same calls outside a marked function are fine.
void AllocateAndLock()
{
    gAllocationSink = new int(7);
    delete gAllocationSink;
    const std::lock_guard<std::mutex> lock(gMutex);
}

class SanitizerDetection : public ::testing::Test {
protected:
    // The sessions run threads: the child starts afresh instead of forking them.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SanitizerDetection, AnAllocationInsideAMarkedFunctionEndsTheProgramWithAReport)
{
    EXPECT_DEATH(AllocateWhileNonblocking(), "RealtimeSanitizer: unsafe-library-call.*\n?.*malloc");
}

TEST_F(SanitizerDetection, ALockInsideAMarkedFunctionEndsTheProgramWithAReport)
{
    EXPECT_DEATH(LockWhileNonblocking(), "RealtimeSanitizer: unsafe-library-call.*\n?.*pthread_mutex_lock");
}

TEST_F(SanitizerDetection, TheSameCallsOutsideAMarkedFunctionAreNotReported)
{
    EXPECT_EXIT((AllocateAndLock(), std::exit(0)), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kestrune::test
