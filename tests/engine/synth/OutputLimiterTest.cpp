/*
 * Tests the limiter first alone, by the gain it returns for each stereo pair, then at the end of a
 * whole engine playing a deliberately overloaded patch. The second test builds that patch once per
 * architecture, renders short blocks and checks each sample as well as the engine's own meters and
 * gain.
 */
#include "engine/synth/OutputLimiter.h"
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

constexpr float kCeiling = 0.8912509f;

TEST(OutputLimiter, ConstantOverloadDropsTheGainAtOnceAndRecoversToExactlyOne)
{
    OutputLimiter limiter;
    limiter.Prepare(kRate);
    // The gain is ceiling over peak, about 0.8913 / 2 = 0.4456, on the very first call. The
    // literal is the float ceiling widened to double, so exact equality can hold.
    EXPECT_EQ(limiter.Next(2.0f, 2.0f), 0.8912509083747864 / 2.0);
    // Only the right sign flips: the peak is taken by magnitude, so the gain must not move.
    EXPECT_EQ(limiter.Next(2.0f, -2.0f), 0.8912509083747864 / 2.0);
    // 80 ms release: a second of quiet input brings the gain back, snapped to exactly 1.
    double gain = 0.0;
    for (int i = 0; i < 48000; ++i)
        gain = limiter.Next(0.1f, 0.1f);
    EXPECT_EQ(gain, 1.0);
}

// Sources of every architecture are turned up together, so one patch serves all four.
Patch Loud(Architecture architecture)
{
    Patch p = WithVoiceLimit(Patch{}, 16);
    p.architecture = architecture;
    p.gain = 1.0f;
    p.fx.saturation = 1.0f;
    p.unison.voices = 8;
    p.unison.center = 1.5f;
    p.velocity_sensitivity = 0.0f;
    p.filter.resonance = 0.995f;
    p.filter.cutoff = 24000.0f;
    p.osc = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 20.0f};
    p.classic.osc2Level = 1.0f;
    for (FmOperator& op : p.fm.op) {
        op.level = 1.0f;
        op.feedback = 1.0f;
    }
    for (bool& out : p.fm.output)
        out = true;
    p.add.partials = 48;
    p.add.slope = 0.05f;
    p.hybrid = {1.0f, 1.0f, 1.0f, 1.0f};
    for (SourceLayer& layer : p.mix.engine) {
        layer.level = 2.0f;
        layer.drive = 1.0f;
        layer.tone = 1.0f;
    }
    return p;
}

// Sixteen loud notes on patches made to overload: the limiter holds every sample at -1 dBFS.
TEST(OutputLimiter, HoldsSixteenLoudNotesBelowTheCeiling)
{
    const Architecture architectures[] = {Architecture::Subtractive, Architecture::Fm, Architecture::Additive,
                                          Architecture::Hybrid};
    for (Architecture a : architectures) {
        SCOPED_TRACE("architecture " + std::to_string(static_cast<int>(a)));
        const auto engine = MakeEngine(Loud(a));
        // Keys run from 30 to 105 in steps of 5.
        for (int n = 0; n < 16; ++n)
            engine->NoteOn(static_cast<std::uint8_t>(30 + 5 * n), 1.0f);
        float loudest = 0.0f;
        for (int block = 0; block < 16; ++block) {
            const Stereo out = Render(*engine, 256);
            EXPECT_FALSE(engine->Meters().clipped);
            // ASSERT leaves the test at the first bad sample instead of reporting thousands.
            for (const std::vector<float>* channel : {&out.left, &out.right}) {
                for (float x : *channel) {
                    ASSERT_TRUE(std::isfinite(x));
                    ASSERT_LE(std::fabs(x), kCeiling + 1e-6f);
                }
            }
            loudest = std::max(loudest, std::max(Peak(out.left), Peak(out.right)));
        }
        EXPECT_GT(loudest, 0.8f); // the patch really overloads
        // A peak above 0.8 could still lie under the ceiling, so the gain must also show
        // reduction.
        EXPECT_LT(engine->LimiterGain(), 1.0);
    }
}

} // namespace
} // namespace kestrune::dsp
