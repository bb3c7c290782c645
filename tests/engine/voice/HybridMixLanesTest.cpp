// The hybrid mix of the voice lanes gives the same frames and meters on every SIMD target: the
// lowest build is the reference (the lane test compares the best build with the voices' own
// renderers), with sources that some voices do not run, sends off, NaN and negative zero in the
// wet signals, and runs of 1, 2 and 4 oversampled samples per output sample; where every lane
// takes every source and send, the plain sums are the reference.
#include "engine/dsp/SimdTargets.h"
#include "engine/voice/HybridMixLanes.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace kestrune::dsp {
namespace {

constexpr int kLanes = HybridMixLanes::kLanes;
constexpr std::uint32_t kRun = HybridMixLanes::kMaxRun;

struct Scene {
    VoiceLaneGroup sources[HybridMixLanes::kSources];
    HybridMixLanes mix;
    double frames[kRun][HybridMixLanes::kRowWidth];
};

// allOn: every lane runs every source with both sends on, so no lane is left out of a sum.
std::unique_ptr<Scene> MakeScene(unsigned seed, std::uint32_t oversampling, bool allOn = false)
{
    auto scene = std::make_unique<Scene>();
    std::memset(static_cast<void*>(scene.get()), 0, sizeof(Scene));
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    HybridMixLanes& x = scene->mix;
    x.oversampling = oversampling;
    x.frames = scene->frames[0];
    for (int s = 0; s < HybridMixLanes::kSources; ++s) {
        x.source[s] = s == 2 && !allOn ? nullptr : &scene->sources[s]; // no voice plays source 2
        for (std::uint32_t j = 0; j < kRun; ++j)
            for (int lane = 0; lane < kLanes; ++lane) {
                scene->sources[s].signal[j][lane] = unit(random);
                scene->sources[s].wet[j][lane] = unit(random);
            }
        scene->sources[s].wet[5][3] = std::numeric_limits<float>::quiet_NaN(); // a right lane
        scene->sources[s].wet[6][4] = std::numeric_limits<float>::quiet_NaN(); // a left lane
        scene->sources[s].wet[9][2] = -0.0f;
        for (int lane = 0; lane < kLanes; ++lane) {
            const bool on = allOn || (s != 2 && (lane / 2 + s) % 3 != 0);
            x.on[s][lane] = on ? -1 : 0;
            x.delayOn[s][lane] = on && (allOn || lane % 4 != 1) ? -1 : 0;
            x.reverbOn[s][lane] = on ? -1 : 0;
            x.weight[s][lane] = 0.5f + 0.5f * unit(random);
            x.delaySend[s][lane] = 0.5f + 0.5f * unit(random);
            x.reverbSend[s][lane] = 0.5f + 0.5f * unit(random);
        }
    }
    for (int lane = 0; lane < kLanes; ++lane)
        x.norm[lane] = 1.0f + unit(random);
    for (std::uint32_t j = 0; j < kRun; ++j)
        for (int lane = 0; lane < kLanes; ++lane) {
            x.level[j][lane] = 0.5f + 0.5f * unit(random);
            x.gain[j][lane] = 1.0f + 0.2f * unit(random);
        }
    return scene;
}

TEST(HybridMixLanes, EveryTargetGivesTheLowestBuildsFramesAndMeters)
{
    const std::int64_t allowed = AllowedSimdTargets();
    for (const std::uint32_t oversampling : {1u, 2u, 4u}) {
        const std::uint32_t count = kRun / oversampling * oversampling;
        RestrictSimdTargets(LowestSimdTarget());
        auto reference = MakeScene(oversampling, oversampling);
        ChooseHybridMixLanes()(reference->mix, count);
        for (std::int64_t t = allowed; t != 0; t &= t - 1) {
            const std::int64_t target = t & -t;
            RestrictSimdTargets(target);
            SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", oversampling " + std::to_string(oversampling));
            auto scene = MakeScene(oversampling, oversampling);
            ChooseHybridMixLanes()(scene->mix, count);
            const HybridMixLanes& a = scene->mix;
            const HybridMixLanes& b = reference->mix;
            EXPECT_EQ(std::memcmp(scene->frames, reference->frames, sizeof(scene->frames[0]) * count), 0);
            for (int s = 0; s < HybridMixLanes::kSources; ++s) {
                if (s != 2) {
                    EXPECT_EQ(std::memcmp(a.meter[s], b.meter[s], sizeof(float) * (kLanes / 2) * (count / oversampling)), 0)
                        << "source " << s;
                }
            }
        }
    }
    RestrictSimdTargets(allowed);
}

// With every source and send on in every lane, every target's frames are the plain sums in the
// voice's order: from 0 in source order, the mix over the norm times level and gain.
TEST(HybridMixLanes, EveryTargetSumsEverySourceWhereAllAreOn)
{
    const std::int64_t allowed = AllowedSimdTargets();
    for (const std::uint32_t oversampling : {1u, 4u}) {
        const std::uint32_t count = kRun / oversampling * oversampling;
        for (std::int64_t t = allowed; t != 0; t &= t - 1) {
            const std::int64_t target = t & -t;
            RestrictSimdTargets(target);
            SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", oversampling " + std::to_string(oversampling));
            auto scene = MakeScene(oversampling + 7, oversampling, true);
            ChooseHybridMixLanes()(scene->mix, count);
            const HybridMixLanes& x = scene->mix;
            for (std::uint32_t j = 0; j < count; ++j)
                for (int lane = 0; lane < kLanes; ++lane) {
                    float mixed = 0.0f, delay = 0.0f, reverb = 0.0f;
                    for (int s = 0; s < HybridMixLanes::kSources; ++s) {
                        mixed += x.weight[s][lane] * scene->sources[s].signal[j][lane];
                        delay += scene->sources[s].wet[j][lane] * x.delaySend[s][lane];
                        reverb += scene->sources[s].wet[j][lane] * x.reverbSend[s][lane];
                    }
                    const float k = x.gain[j][lane];
                    const double expected[3] = {mixed / x.norm[lane] * x.level[j][lane] * k, delay * k, reverb * k};
                    for (int row = 0; row < 3; ++row)
                        ASSERT_EQ(std::memcmp(&scene->frames[j][row * kLanes + lane], &expected[row], sizeof(double)), 0)
                            << "sample " << j << " lane " << lane << " row " << row;
                }
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
