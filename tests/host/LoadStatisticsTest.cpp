/*
 * Feeds invented processing times and clock readings to LoadStatistics, so the results do not
 * depend on how fast the tests run. Update gathers the load of each block, its processing time
 * over its duration, and publishes after about 0.1 s of audio. Read returns the last publication
 * and uses the caller's clock to tell whether it is still current. The reset and deactivate calls
 * differ in what they keep.
 */
#include "host/AudioLoadStats.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kBlockSeconds = kBlock / kRate;

TEST(LoadStatistics, ZerosBeforeAnyBlock)
{
    LoadStatistics stats;
    const AudioLoadStats read = stats.Read(kRate, 100.0);
    EXPECT_EQ(read.averageLoad, 0.0f);
    EXPECT_EQ(read.peakLoad, 0.0f);
    EXPECT_EQ(read.overruns, 0u);
    EXPECT_EQ(read.blockSize, 0);
    EXPECT_FALSE(read.active);
}

// Ten blocks at a quarter of their duration reach 0.1 s of audio and publish.
void RunQuarterLoad(LoadStatistics& stats, double nowSeconds)
{
    for (int i = 0; i < 10; ++i)
        stats.Update(kBlockSeconds * 0.25, kBlock, kRate, nowSeconds);
}

TEST(LoadStatistics, PublishesAboutEveryTenthOfASecondOfAudio)
{
    LoadStatistics stats;
    stats.Reset(kBlock);
    for (int i = 0; i < 9; ++i) // 0.096 s: not yet
        stats.Update(kBlockSeconds * 0.25, kBlock, kRate, 1.0);
    EXPECT_FALSE(stats.Read(kRate, 1.0).active);
    stats.Update(kBlockSeconds * 2.0, kBlock, kRate, 1.0); // one overrun
    const AudioLoadStats read = stats.Read(kRate, 1.0);
    EXPECT_TRUE(read.active);
    // Nine loads of 0.25 and one of 2.0 add up to 4.25, an average of 0.425.
    EXPECT_NEAR(read.averageLoad, (9 * 0.25 + 2.0) / 10.0, 1e-5);
    EXPECT_NEAR(read.peakLoad, 2.0f, 1e-5);
    EXPECT_EQ(read.overruns, 1u);
    EXPECT_EQ(read.blockSize, kBlock);

    // The peak restarts with each publication; the overrun count keeps counting.
    RunQuarterLoad(stats, 1.2);
    const AudioLoadStats next = stats.Read(kRate, 1.2);
    EXPECT_NEAR(next.peakLoad, 0.25f, 1e-5);
    EXPECT_EQ(next.overruns, 1u);
}

TEST(LoadStatistics, GoesStaleHalfASecondAfterTheLastPublication)
{
    LoadStatistics stats;
    stats.Reset(kBlock);
    RunQuarterLoad(stats, 10.0);
    EXPECT_TRUE(stats.Read(kRate, 10.4).active);
    EXPECT_FALSE(stats.Read(kRate, 10.6).active);
}

TEST(LoadStatistics, ResetDeactivateAndOfflineClearing)
{
    LoadStatistics stats;
    stats.Reset(kBlock);
    stats.Update(kBlockSeconds * 3.0, kBlock, kRate, 1.0);
    RunQuarterLoad(stats, 1.0);
    EXPECT_TRUE(stats.Read(kRate, 1.0).active);
    stats.Deactivate();
    EXPECT_FALSE(stats.Read(kRate, 1.0).active);

    // Offline: what was gathered is dropped, so the next publication starts afresh.
    stats.Update(kBlockSeconds * 3.0, kBlock, kRate, 2.0);
    // Without the clearing, the block that took three times its duration would count towards the
    // next publication and make its peak 3.0.
    stats.DeactivateAndClear();
    RunQuarterLoad(stats, 2.0);
    EXPECT_NEAR(stats.Read(kRate, 2.0).peakLoad, 0.25f, 1e-5);

    stats.Reset(256);
    const AudioLoadStats reset = stats.Read(kRate, 2.0);
    EXPECT_FALSE(reset.active);
    EXPECT_EQ(reset.overruns, 0u);
    EXPECT_EQ(reset.blockSize, 256);
}

TEST(LoadStatistics, IgnoresEmptyBlocksAndNoRate)
{
    LoadStatistics stats;
    // A block of no samples or at no rate has no duration to divide by. The twenty further calls
    // would be more than enough to publish if they were counted.
    stats.Update(1.0, 0, kRate, 1.0);
    stats.Update(1.0, kBlock, 0.0, 1.0);
    for (int i = 0; i < 20; ++i)
        stats.Update(1.0, kBlock, 0.0, 1.0);
    EXPECT_FALSE(stats.Read(kRate, 1.0).active);
}

} // namespace
} // namespace kestrune::desktop
