// The tail estimate the plug-in reports to its host.
#include "plugin/state/TailLength.h"

#include "model/ControlAccess.h"
#include "model/RelativeMacros.h"
#include "model/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrune::plugin {
namespace {

constexpr std::uint8_t kQuarterNote = 17; // "1/4" in the tempo division table
constexpr dsp::ControlId kDelayTimeControl = 147;
constexpr dsp::ControlId kEnvelopeReleaseControl = 17;

TEST(TailSeconds, EchoesUntilSixtyDecibelsDown)
{
    struct Case {
        double release, feedback, delayTime, reverbDecay;
        double expected;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.5, 0.0, 0.5},                // feedback 0 counts as 0.001: one echo
        {0.0, 0.001, 0.5, 0.0, 0.5},
        {0.0, 0.98, 1.0, 0.0, 342.0},             // ceil(6.9078 / 0.0202) = ceil(341.9)
        {0.0, 5.0, 1.0, 0.0, 342.0},              // held at 0.98
        {0.0, std::nan(""), 0.5, 0.0, 0.5},       // no number: the quietest echo
        {0.25, 0.28, 0.31, 2.8, 5.6 + 0.25},      // reverb 5.6 s outlasts 6 echoes (1.86 s)
        {0.25, 0.28, 0.31, 0.5, 6 * 0.31 + 0.25}, // the echoes outlast the reverb
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TailSeconds(c.release, c.feedback, c.delayTime, c.reverbDecay), c.expected, 1e-9)
            << "feedback " << c.feedback;
}

TEST(PatchTailSeconds, DefaultPatchIsReverbPlusLongestRelease)
{
    const dsp::Patch patch;
    EXPECT_NEAR(PatchTailSeconds(patch, 120.0f), 2.0 * 2.8 + 0.28, 1e-6);
}

TEST(PatchTailSeconds, LongestReleaseOfEveryLayerCounts)
{
    for (int slot = 0; slot < dsp::kSourceSlotCount; ++slot) {
        dsp::Patch patch;
        patch.mix.engine[slot].amp_env.release = 9.0f;
        EXPECT_NEAR(PatchTailSeconds(patch, 120.0f), 5.6 + 9.0, 1e-5) << "slot " << slot;
    }
}

TEST(PatchTailSeconds, DisabledDelayStillCounts)
{
    dsp::Patch patch;
    patch.fx.delay_enabled = false;
    patch.fx.delay_mix = 0.0f;
    patch.fx.delay_feedback = 0.98f;
    patch.fx.delay_time = 2.0f;
    EXPECT_NEAR(PatchTailSeconds(patch, 120.0f), 342 * 2.0 + 0.28, 1e-4);
}

// A tempo-synced delay follows the given tempo; none given means the patch's own.
TEST(PatchTailSeconds, TempoAtOrBelowZeroUsesThePatchTempo)
{
    dsp::Patch patch;
    patch.fx.reverb_decay = 0.1f;
    patch.fx.delay_feedback = 0.5f; // ceil(9.97) = 10 echoes
    patch.tempo.control[kDelayTimeControl] = kQuarterNote;
    patch.performance.bpm = 60.0f;
    const double atOwnTempo = 10 * dsp::TempoDivisionSeconds(kQuarterNote, 60.0f) + 0.28;
    EXPECT_NEAR(PatchTailSeconds(patch, 60.0f), atOwnTempo, 1e-5);
    for (const float bpm : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_NEAR(PatchTailSeconds(patch, bpm), atOwnTempo, 1e-5) << bpm;
    EXPECT_NEAR(PatchTailSeconds(patch, 120.0f), 10 * dsp::TempoDivisionSeconds(kQuarterNote, 120.0f) + 0.28, 1e-5);
    EXPECT_EQ(patch.fx.delay_time, 0.31f) << "the patch itself is not changed";
}

TEST(PatchTailSeconds, RelativeMacrosMoveTheRelease)
{
    dsp::Patch patch;
    const dsp::ControlId target[] = {kEnvelopeReleaseControl};
    const int slot = dsp::CreateRelativeMacro(patch, target, "Release");
    ASSERT_GE(slot, 0);
    patch.macro[slot].amount = 1.0f;
    const float release = dsp::ApplyMacroOffsets(patch, kEnvelopeReleaseControl, patch.env.release);
    ASSERT_GT(release, 0.28f);
    EXPECT_NEAR(PatchTailSeconds(patch, 120.0f), 5.6 + release, 1e-5);
}

// The audio thread's form works in a scratch patch it keeps, and gives the same figures.
TEST(PatchTailSeconds, ScratchFormMatchesTheCopyingForm)
{
    dsp::Patch patch;
    patch.fx.delay_feedback = 0.5f;
    patch.tempo.control[kDelayTimeControl] = kQuarterNote;
    const dsp::ControlId target[] = {kEnvelopeReleaseControl};
    const int slot = dsp::CreateRelativeMacro(patch, target, "Release");
    ASSERT_GE(slot, 0);
    patch.macro[slot].amount = 0.7f;
    dsp::Patch scratch;
    scratch.fx.reverb_decay = 50.0f; // whatever the scratch held before does not count
    for (const float bpm : {0.0f, 60.0f, 133.0f})
        EXPECT_EQ(PatchTailSeconds(patch, bpm, scratch), PatchTailSeconds(patch, bpm)) << bpm;
    EXPECT_EQ(patch.fx.delay_time, 0.31f) << "the patch itself is not changed";
}

} // namespace
} // namespace kestrune::plugin
