#include "engine/dsp/NoiseSource.h"
#include "engine/effects/MasterEffects.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrune::dsp {
namespace {

// Settings a stretch is processed with; each scene walks through them in turn, so stages that
// were skipped (or only followed the signal) must later sound as if every sample had been shaped.
struct Step {
    const char* what;
    EffectsParams fx;
};

EffectsParams Quiet()
{
    EffectsParams fx;
    fx.saturation_enabled = false;
    return fx;
}

std::vector<Step> Scene(int which)
{
    EffectsParams fx; // the default bus: saturation on, every other stage at rest
    std::vector<Step> steps{{"default", fx}};
    auto then = [&](const char* what, auto change) {
        change(fx);
        steps.push_back({what, fx});
    };
    switch (which) {
    case 0: // the quiet stages come to life one by one, then go back to rest
        then("tone", [](EffectsParams& f) { f.tone = 0.6f; });
        then("warmth", [](EffectsParams& f) { f.warmth = 0.7f; });
        then("width and trim", [](EffectsParams& f) { f.stereoWidth = 0.3f; f.trim = 0.5f; });
        then("post tone", [](EffectsParams& f) { f.postTone = -0.5f; });
        then("bus filter", [](EffectsParams& f) { f.brightness = 1800.0f; f.resonance = 0.6f; });
        then("rest", [](EffectsParams& f) { f = EffectsParams{}; });
        then("rest again", [](EffectsParams&) {});
        then("tone cut", [](EffectsParams& f) { f.tone = -1.0f; f.warmth = 1.0f; });
        break;
    case 1: // the lines and the reverb switched on, off and on again
        then("all lines", [](EffectsParams& f) {
            f.chorus_mix = 0.5f;
            f.chorus_depth = 6.0f;
            f.delay_mix = 0.4f;
            f.delay_time = 0.003f;
            f.reverb_mix = 0.3f;
            f.reverb_size = 0.9f;
        });
        then("lines off", [](EffectsParams& f) { f.chorus_enabled = f.delay_enabled = f.reverb_enabled = false; });
        then("lines back", [](EffectsParams& f) { f.chorus_enabled = f.delay_enabled = f.reverb_enabled = true; });
        then("saturation up", [](EffectsParams& f) { f.saturation = 0.8f; f.stereoWidth = 2.0f; });
        break;
    default: // without saturation: huge and non-finite samples reach every stage
        steps = {{"quiet", Quiet()}};
        then("post lift", [](EffectsParams& f) { f.postTone = 3.0f; }); // overflows the huge samples
        then("warmth", [](EffectsParams& f) { f.warmth = 0.5f; });
        then("warmth off", [](EffectsParams& f) { f.warmth = 0.0f; f.tone = 1.0f; });
        then("width", [](EffectsParams& f) { f.stereoWidth = 0.0f; f.trim = 2.0f; });
        then("NaN settings", [](EffectsParams& f) {
            f.trim = f.stereoWidth = f.postTone = f.warmth = std::numeric_limits<float>::quiet_NaN();
        });
        break;
    }
    return steps;
}

// Input and sends of one stretch: noise, with a few huge, infinite and NaN samples in the scene
// that asks for them.
struct Stretch {
    std::vector<float> left, right, sends[4];
};

Stretch MakeStretch(NoiseSource& noise, std::uint32_t count, bool wild)
{
    Stretch s;
    const std::uint32_t padded = (count + 3u) & ~3u;
    for (std::uint32_t i = 0; i < padded; ++i) {
        s.left.push_back(0.7f * noise.Next());
        s.right.push_back(0.7f * noise.Next());
        for (auto& send : s.sends)
            send.push_back(0.3f * noise.Next());
    }
    if (wild && count > 6) {
        s.left[1] = std::numeric_limits<float>::quiet_NaN();
        s.right[2] = std::numeric_limits<float>::infinity();
        s.left[3] = 3e38f;
        s.right[3] = -3e38f;
        s.left[5] = -0.0f;
        s.right[5] = -0.0f;
        s.sends[0][4] = s.sends[3][2] = std::numeric_limits<float>::quiet_NaN();
    }
    return s;
}

void ExpectSameBits(float a, float b, const char* what, std::uint32_t i)
{
    ASSERT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)) << what << ", sample " << i;
}

TEST(MasterEffectsBlock, StageByStageIsSampleBySampleBitForBit)
{
    const std::uint32_t lengths[] = {1, 7, 64, 255, 256, 3, 100};
    for (int scene = 0; scene < 3; ++scene) {
        for (const double rate : {44100.0, 96000.0}) {
            SCOPED_TRACE(testing::Message() << "scene " << scene << " at " << rate);
            MasterEffects bySample, byStage;
            bySample.Prepare(rate, 256);
            byStage.Prepare(rate, 256);
            NoiseSource noise;
            noise.Seed(static_cast<std::uint32_t>(11 + scene));
            int stretch = 0;
            for (const Step& step : Scene(scene)) {
                // Long enough at each step for smoothers to settle and the bus filter to fade out.
                for (int repeat = 0; repeat < 40; ++repeat, ++stretch) {
                    const std::uint32_t count = lengths[stretch % std::size(lengths)];
                    Stretch s = MakeStretch(noise, count, scene == 2 && repeat % 8 == 0);
                    Stretch expected = s;
                    for (std::uint32_t i = 0; i < count; ++i)
                        bySample.Process(expected.left[i], expected.right[i],
                                         {expected.sends[0][i], expected.sends[1][i]},
                                         {expected.sends[2][i], expected.sends[3][i]}, step.fx);
                    byStage.ProcessBlock(s.left.data(), s.right.data(),
                                         {s.sends[0].data(), s.sends[1].data(), s.sends[2].data(), s.sends[3].data()},
                                         count, step.fx);
                    for (std::uint32_t i = 0; i < count; ++i) {
                        ExpectSameBits(s.left[i], expected.left[i], step.what, i);
                        ExpectSameBits(s.right[i], expected.right[i], step.what, i);
                    }
                    ASSERT_EQ(byStage.BusFilterWet(), bySample.BusFilterWet()) << step.what;
                    ASSERT_EQ(byStage.Reverb().Size(), bySample.Reverb().Size()) << step.what;
                    ASSERT_EQ(byStage.Reverb().LineGain(7), bySample.Reverb().LineGain(7)) << step.what;
                }
            }
        }
    }
}

TEST(MasterEffectsBlock, UnheardSendsAreNeverRead)
{
    MasterEffects chain;
    chain.Prepare(48000.0, 64);
    EffectsParams fx; // delay and reverb mixes 0: the sends are not heard
    EXPECT_FALSE(MasterEffects::HearsDelaySends(fx));
    EXPECT_FALSE(MasterEffects::HearsReverbSends(fx));
    float left[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, right[8] = {};
    chain.ProcessBlock(left, right, {}, 5, fx); // null streams
    EXPECT_NE(left[0], 0.1f);
    fx.delay_mix = 0.5f;
    fx.reverb_mix = 0.5f;
    EXPECT_TRUE(MasterEffects::HearsDelaySends(fx));
    EXPECT_TRUE(MasterEffects::HearsReverbSends(fx));
    fx.reverb_enabled = false;
    EXPECT_FALSE(MasterEffects::HearsReverbSends(fx));
}

} // namespace
} // namespace kestrune::dsp
