// Every factory sound, bank and library, played once by the real engine.
#include "io/FactoryBank.h"
#include "tests/io/NotePlayback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::io {
namespace {

using test::kAudible;
using test::kLimiterCeiling;
using test::NoteLevels;
using test::PlayNote;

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
