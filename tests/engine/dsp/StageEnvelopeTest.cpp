#include "engine/dsp/StageEnvelope.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace kestrune::dsp {
namespace {

// NextRun gives Next's values bit for bit and leaves the same state, through every stage, for
// straight and curved stages, runs of any length across stage ends, with and without the shared
// power cache, and ActiveThrough foretells the release's end exactly.
TEST(StageEnvelope, RunsGiveNextsValuesAcrossStages)
{
    const EnvelopeParams shapes[] = {{0.001f, 0.003f, 0.6f, 0.002f, 0.0f, 0.0f, 0.0f},
                                     {0.0007f, 0.002f, 0.3f, 0.0015f, -0.35f, -0.55f, 0.8f},
                                     NeutralEnvelope(),
                                     {0.002f, 0.004f, 0.0f, 0.001f, 0.5f, -0.45f, -0.45f}};
    const std::uint32_t runs[] = {1, 2, 7, 8, 16, 31, 64};
    for (const EnvelopeParams& shape : shapes) {
        for (const std::uint32_t run : runs) {
            for (const bool shared : {false, true}) {
                StagePowerCache cacheA, cacheB;
                StageEnvelope a, b;
                for (StageEnvelope* e : {&a, &b}) {
                    e->SetSampleRate(48000.0);
                    e->SetParams(shape);
                }
                if (shared) {
                    a.SharePowers(&cacheA);
                    b.SharePowers(&cacheB);
                }
                a.Trigger();
                b.Trigger();
                std::vector<float> values(run);
                for (int block = 0; block < 40; ++block) {
                    if (block == 20) {
                        a.Release();
                        b.Release();
                    }
                    const bool through = b.ActiveThrough(run);
                    b.NextRun(values.data(), run);
                    EXPECT_EQ(through, b.IsActive()) << "block " << block << ", run " << run;
                    for (std::uint32_t k = 0; k < run; ++k)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(a.Next()), std::bit_cast<std::uint32_t>(values[k]))
                            << "block " << block << ", sample " << k << ", run " << run;
                    ASSERT_EQ(a.Stage(), b.Stage());
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(a.Value()), std::bit_cast<std::uint32_t>(b.Value()));
                }
            }
        }
    }
}

} // namespace
} // namespace kestrune::dsp
