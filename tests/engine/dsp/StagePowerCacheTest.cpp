#include "engine/dsp/StagePowerCache.h"
#include "engine/dsp/StagePowers.h"
#include "tests/engine/dsp/StagePowerKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kestrune::dsp {
namespace {

// Every fill gives the powers StagePowers computes for its key, whether it computes them or finds
// them: a key asked again, one differing in its count alone, whole runs, and keys asked again
// after more than the cache holds came between.
TEST(StagePowerCache, FillsGiveTheKeysPowers)
{
    const StagePowerKey keys[] = {{1, 96000, 0.42f, 20},   {1, 96000, 0.42f, 64},   {1, 96000, 0.42f, 64},
                        {65, 96000, 0.42f, 64},  {1, 96000, 2.1f, 64},    {1, 90000, 0.42f, 64},
                        {2, 96000, 0.42f, 64},   {129, 96000, 0.42f, 64}, {70, 100, 0.3f, 30},
                        {193, 96000, 0.42f, 64}, {257, 96000, 0.42f, 64}, {1, 96000, 0.42f, 64},
                        {70, 100, 0.3f, 30},     {65, 96000, 0.42f, 64}};
    StagePowerCache cache;
    for (const StagePowerKey& k : keys) {
        float expected[StagePowerCache::kRun] = {};
        float got[StagePowerCache::kRun] = {};
        StagePowers(k.firstDone, k.length, k.exponent, expected, k.n);
        cache.Fill(k.firstDone, k.length, k.exponent, got, k.n);
        EXPECT_EQ(std::memcmp(got, expected, k.n * sizeof(float)), 0)
            << "done " << k.firstDone << " of " << k.length << ", exponent " << k.exponent << ", n " << k.n;
    }
}

} // namespace
} // namespace kestrune::dsp
