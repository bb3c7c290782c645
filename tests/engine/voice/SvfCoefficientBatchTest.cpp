// A run's due updates handed to the batch at once (AddDue) give the coefficient rows, set marks,
// last cutoff set and last entry that Add gives for them update by update: an entry at each due
// sample whose cutoff differs from the one set before, the cutoff past `last` held (set once, or
// at every due sample when it is a NaN).
#include "engine/voice/SvfCoefficientBatch.h"
#include "engine/voice/VoiceLaneGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace kestrune::dsp {
namespace {

constexpr std::uint32_t kRun = VoiceLaneGroup::kMaxRun;
constexpr int kCoefficients = VoiceLaneGroup::kCoefficients;
constexpr int kLanes = VoiceLaneGroup::kLanes;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Case {
    const char* name;
    std::vector<float> cutoffs; // one per sample up to `last`, then the held one
    std::uint32_t from, step, n, stride;
    float set; // the cutoff set before the run's updates
    int pair;
};

struct Result {
    float rows[kRun][kCoefficients][kLanes] = {};
    std::uint8_t marks[kRun] = {};
    float set = 0.0f;
    std::uint32_t entries = 0;
    std::uint32_t last = 0;
};

// The run's cutoffs as the control pass lays them: sample k's at k * stride.
std::vector<float> Laid(const Case& c)
{
    std::vector<float> laid(c.cutoffs.size() * c.stride, -1.0f);
    for (std::size_t k = 0; k < c.cutoffs.size(); ++k)
        laid[k * c.stride] = c.cutoffs[k];
    return laid;
}

constexpr SvfCoefficientBatch::Rate kRate{96000.0f, 0.475f * 96000.0f};
constexpr float kResonance = 0.3f;

Result ByAdd(const Case& c)
{
    Result r;
    r.set = c.set;
    const auto batch = std::make_unique<SvfCoefficientBatch>();
    const std::vector<float> laid = Laid(c);
    const std::uint32_t last = static_cast<std::uint32_t>(c.cutoffs.size()) - 1;
    for (std::uint32_t j = c.from; j < c.n; j += c.step) {
        const float cutoff = laid[std::min(j, last) * c.stride];
        if (cutoff != r.set) {
            r.last = batch->Add(cutoff, kResonance, kRate, &r.rows[j][0][0], 2 * c.pair);
            ++r.entries;
            r.set = cutoff;
            r.marks[j] = static_cast<std::uint8_t>(r.marks[j] | (1u << c.pair));
        } else if (j > last) {
            break;
        }
    }
    if (r.entries > 0)
        batch->Solve();
    return r;
}

Result ByAddDue(const Case& c)
{
    Result r;
    r.set = c.set;
    const auto batch = std::make_unique<SvfCoefficientBatch>();
    const std::vector<float> laid = Laid(c);
    const std::uint32_t last = static_cast<std::uint32_t>(c.cutoffs.size()) - 1;
    r.entries = batch->AddDue({laid.data(), c.stride, last, c.from, c.n, c.step}, r.set, kResonance, kRate,
                              &r.rows[0][0][0], kCoefficients * kLanes, 2 * c.pair, r.marks,
                              static_cast<std::uint8_t>(1u << c.pair));
    if (r.entries > 0) {
        r.last = batch->Last();
        batch->Solve();
    }
    return r;
}

class SvfCoefficientBatchDue : public ::testing::TestWithParam<Case> {};

TEST_P(SvfCoefficientBatchDue, GivesWhatAddGivesUpdateByUpdate)
{
    const Case& c = GetParam();
    const Result want = ByAdd(c);
    const Result got = ByAddDue(c);
    ASSERT_EQ(got.entries, want.entries);
    EXPECT_EQ(got.last, want.last);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.set), std::bit_cast<std::uint32_t>(want.set));
    for (std::uint32_t j = 0; j < kRun; ++j) {
        ASSERT_EQ(got.marks[j], want.marks[j]) << "sample " << j;
        for (int k = 0; k < kCoefficients; ++k)
            for (int lane = 0; lane < kLanes; ++lane)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got.rows[j][k][lane]),
                          std::bit_cast<std::uint32_t>(want.rows[j][k][lane]))
                    << "sample " << j << " coefficient " << k << " lane " << lane;
    }
}

std::vector<float> Ramp(std::uint32_t count, float from, float by)
{
    std::vector<float> x(count);
    for (std::uint32_t k = 0; k < count; ++k)
        x[k] = from + by * static_cast<float>(k);
    return x;
}

std::vector<float> WithHeld(std::vector<float> x, float held)
{
    x.push_back(held);
    return x;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SvfCoefficientBatchDue,
    ::testing::Values(
        Case{"MovingWholeRun", Ramp(64, 500.0f, 3.0f), 0, 4, 64, 1, 0.0f, 0},
        Case{"MovingStepsAheadLayout", Ramp(64, 500.0f, -2.0f), 2, 4, 64, 16, 0.0f, 3},
        Case{"FirstDueEqualsSet", Ramp(64, 500.0f, 1.0f), 0, 4, 64, 1, 500.0f, 1},
        Case{"RepeatsSkipped", {700, 700, 700, 710, 710, 720, 720, 720, 720, 730, 730, 730, 730, 740, 740, 740, 750},
             0, 2, 40, 1, 0.0f, 2},
        Case{"HeldPastLastSetOnce", WithHeld(Ramp(20, 900.0f, 5.0f), 1234.0f), 1, 4, 64, 1, 0.0f, 0},
        Case{"HeldPastLastAlreadySet", WithHeld(Ramp(21, 900.0f, 5.0f), 1000.0f), 0, 4, 64, 1, 0.0f, 1},
        Case{"HeldNaNSetEveryDueSample", WithHeld(Ramp(10, 400.0f, 7.0f), kNaN), 3, 4, 64, 16, 0.0f, 2},
        Case{"NothingDue", Ramp(64, 500.0f, 1.0f), 64, 4, 64, 1, 0.0f, 0},
        Case{"AllSet", std::vector<float>(64, 321.0f), 0, 1, 64, 1, 321.0f, 3}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

} // namespace
} // namespace kestrune::dsp
