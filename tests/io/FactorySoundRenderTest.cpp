// Every factory sound, bank and library, played once by the real engine.
#include "engine/synth/SynthEngine.h"
#include "io/FactoryBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kestrune::io {
namespace {

constexpr double kSampleRate = 48000.0;
constexpr std::size_t kBlock = 256;
constexpr std::size_t kHeldBlocks = 38;     // 0.2 s
constexpr std::size_t kReleasedBlocks = 10; // 0.05 s
constexpr float kLimiterCeiling = 0.8912509f; // -1 dBFS
constexpr float kAudible = 0.01f;             // -40 dBFS

struct NoteLevels {
    float peak = 0.0f;
    bool finite = true;
};

// One note held, then released, through a freshly prepared engine at the sound's own quality.
NoteLevels PlayNote(const dsp::Patch& patch, std::uint8_t note)
{
    dsp::SynthEngine engine;
    engine.Prepare(kSampleRate, kBlock, patch.quality);
    engine.SetPatch(patch);
    const std::uint32_t id = engine.NoteOn(note, 0.8f);
    NoteLevels levels;
    std::vector<float> left(kBlock), right(kBlock);
    for (std::size_t block = 0; block < kHeldBlocks + kReleasedBlocks; ++block) {
        if (block == kHeldBlocks)
            engine.NoteOff(id);
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        engine.Render({left.data(), kBlock, right.data(), kBlock});
        for (std::size_t i = 0; i < kBlock; ++i) {
            levels.finite = levels.finite && std::isfinite(left[i]) && std::isfinite(right[i]);
            levels.peak = std::max({levels.peak, std::fabs(left[i]), std::fabs(right[i])});
        }
    }
    return levels;
}

class FactorySoundRender : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FactorySoundRender, PlaysAFiniteAudibleNoteBelowTheCeiling)
{
    const std::vector<FactorySound> sounds = CollectFactorySounds();
    ASSERT_LT(GetParam(), sounds.size());
    const FactorySound& sound = sounds[GetParam()];
    SCOPED_TRACE(sound.name);
    std::vector<const dsp::Patch*> patches = {&sound.patch};
    if (sound.snapshots) { // each half of a morph pair is a sound of its own once the slider moves
        patches.push_back(&sound.snapshots->a);
        patches.push_back(&sound.snapshots->b);
    }
    for (const dsp::Patch* patch : patches) {
        const NoteLevels levels = PlayNote(*patch, 60);
        EXPECT_TRUE(levels.finite);
        EXPECT_GT(levels.peak, kAudible);
        EXPECT_LE(levels.peak, kLimiterCeiling + 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFactorySound, FactorySoundRender, ::testing::Range<std::size_t>(0, 51));

} // namespace
} // namespace kestrune::io
