// A voice's lane pair written over a run lands, bit for bit, on exactly its two lanes of the rows
// from..n-1 (products rounded as one float multiply each), whatever the run's length against the
// four-sample steps, and leaves every other lane and row as it was.
#include "engine/voice/LanePairRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace kestrune::dsp {
namespace {

constexpr int kLanes = VoiceLaneGroup::kLanes;
constexpr std::uint32_t kRun = VoiceLaneGroup::kMaxRun;
constexpr float kUntouched = 12345.0f;

struct Case {
    int pair;
    std::uint32_t from;
    std::uint32_t n;
};

class LanePairRowsTest : public ::testing::TestWithParam<Case> {};

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// Each entry of rows as expected: the pair's two values where j lies in [from, n), else untouched.
template <typename Expected>
void ExpectRows(const float (*rows)[kLanes], const Case& c, std::uint32_t from, Expected expected)
{
    for (std::uint32_t j = 0; j < kRun; ++j) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const bool written = j >= from && j < c.n && lane / 2 == c.pair;
            const float want = written ? expected(j, lane % 2) : kUntouched;
            ASSERT_EQ(Bits(rows[j][lane]), Bits(want)) << "row " << j << " lane " << lane;
        }
    }
}

TEST_P(LanePairRowsTest, WritesExactlyThePairsRows)
{
    const Case c = GetParam();
    const int a = 2 * c.pair;
    std::mt19937 random(c.n * 8 + c.from);
    std::uniform_real_distribution<float> unit(-2.0f, 2.0f);
    float left[kRun], right[kRun], mono[kRun];
    for (std::uint32_t j = 0; j < kRun; ++j) {
        left[j] = unit(random);
        right[j] = unit(random);
        mono[j] = unit(random);
    }
    // Values whose bits a careless copy changes.
    left[1] = -0.0f;
    right[2] = std::numeric_limits<float>::quiet_NaN();
    mono[3] = std::numeric_limits<float>::denorm_min();

    alignas(32) float rows[kRun][kLanes];
    const auto clear = [&rows] {
        for (auto& row : rows)
            for (float& x : row)
                x = kUntouched;
    };

    clear();
    lane_pairs::Store(rows, a, left, right, c.from, c.n);
    ExpectRows(rows, c, c.from, [&](std::uint32_t j, int side) { return side == 0 ? left[j] : right[j]; });

    clear();
    lane_pairs::StoreScaled(rows, a, mono, left, right, c.n);
    ExpectRows(rows, c, 0, [&](std::uint32_t j, int side) { return mono[j] * (side == 0 ? left[j] : right[j]); });

    clear();
    lane_pairs::StoreBoth(rows, a, left, c.n);
    ExpectRows(rows, c, 0, [&](std::uint32_t j, int) { return left[j]; });

    clear();
    lane_pairs::Fill(rows, a, -0.0f, c.n);
    ExpectRows(rows, c, 0, [](std::uint32_t, int) { return -0.0f; });
}

INSTANTIATE_TEST_SUITE_P(Runs, LanePairRowsTest,
                         ::testing::Values(Case{0, 0, 0}, Case{0, 0, 1}, Case{1, 0, 3}, Case{2, 1, 4}, Case{3, 1, 5},
                                           Case{1, 0, 16}, Case{2, 1, 16}, Case{3, 3, 17}, Case{0, 1, 64},
                                           Case{3, 0, 64}));

} // namespace
} // namespace kestrune::dsp
