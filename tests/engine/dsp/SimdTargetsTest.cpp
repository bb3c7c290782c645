#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/SimdTargets.h"
#include "engine/synth/SynthEngine.h"
#include "engine/voice/PartialSteps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kestrune::dsp {
namespace {

// The restriction reaches every choice an engine makes: the AVX2 builds stay off, the voice lanes
// stay on (in their plain build), and the restriction is undone exactly.
TEST(SimdTargets, TheLowestBuildTurnsTheWidePathsOff)
{
    const std::int64_t allowed = AllowedSimdTargets();
    RestrictSimdTargets(LowestSimdTarget());
    EXPECT_EQ(AllowedSimdTargets(), LowestSimdTarget());
    EXPECT_FALSE(CpuHasAvx2());
    auto engine = std::make_unique<SynthEngine>();
    EXPECT_TRUE(engine->VoiceLanesEnabled());
    RestrictSimdTargets(allowed);
    EXPECT_EQ(AllowedSimdTargets(), allowed);
}

// The kernels' builds are chosen among the targets allowed when they are chosen (the processor is
// asked once, at start-up).
TEST(SimdTargets, KernelsAreChosenAmongTheTargetsAllowedNow)
{
    const std::int64_t allowed = AllowedSimdTargets();
    if (allowed == LowestSimdTarget())
        GTEST_SKIP() << "only the lowest build runs here";
    const partial_steps::RunFunction best = partial_steps::ChooseRuns(true);
    RestrictSimdTargets(LowestSimdTarget());
    const partial_steps::RunFunction lowest = partial_steps::ChooseRuns(true);
    RestrictSimdTargets(allowed);
    EXPECT_NE(lowest, best);
    EXPECT_EQ(partial_steps::ChooseRuns(true), best);
}

// The test run that holds the engine to its lowest build sets this in the environment.
TEST(SimdTargets, TheEnvironmentHoldsTheEngineToTheLowestBuild)
{
    const char* value = std::getenv("KESTRUNE_SIMD_TARGET");
    if (value == nullptr || std::strcmp(value, "lowest") != 0)
        GTEST_SKIP() << "KESTRUNE_SIMD_TARGET is not lowest";
    EXPECT_EQ(AllowedSimdTargets(), LowestSimdTarget());
    EXPECT_FALSE(CpuHasAvx2());
}

} // namespace
} // namespace kestrune::dsp
