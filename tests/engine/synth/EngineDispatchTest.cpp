/*
 * Plays a SynthEngine and checks what reaches the caller's buffers, how out-of-range settings are
 * corrected, and which pitch a note sounds at. The dispatch and note tests get an engine from
 * MakeEngine, start notes and then render; the preparation tests build a bare SynthEngine, since
 * Prepare and SetController are what they examine. Dispatch tests fill the buffers with non-zero
 * values first, so that overwriting, adding and leaving alone give different results.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

TEST(EngineDispatch, RetiredArchitectureWritesSilenceOverBothFullLengths)
{
    Patch patch;
    patch.architecture = Architecture::Retired;
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 1.0f);
    // Unequal lengths matter here: silence has to reach left samples 60 to 99 too, where a
    // sounding architecture stops at the shorter length.
    std::vector<float> left(100, 0.5f), right(60, 0.5f);
    engine->Render({left.data(), left.size(), right.data(), right.size()});
    for (float x : left)
        EXPECT_EQ(x, 0.0f);
    for (float x : right)
        EXPECT_EQ(x, 0.0f);
}

TEST(EngineDispatch, UnknownArchitectureLeavesTheBuffersAlone)
{
    Patch patch;
    patch.architecture = static_cast<Architecture>(7);
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 1.0f);
    std::vector<float> left(64, 0.25f), right(64, -0.25f);
    engine->Render({left.data(), left.size(), right.data(), right.size()});
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i], 0.25f);
        EXPECT_EQ(right[i], -0.25f);
    }
}

TEST(EngineDispatch, RenderingAddsIntoTheBuffersAndMetersOnlyItsOwnOutput)
{
    const auto engine = MakeEngine();
    engine->NoteOn(60, 1.0f);
    // With an offset of 3, a meter that read the mixed buffer would report about 3 instead of the
    // engine's own small peak, and would flag clipping.
    std::vector<float> left(256, 3.0f), right(200, 3.0f);
    engine->Render({left.data(), left.size(), right.data(), right.size()});
    float peak = 0.0f;
    for (std::size_t i = 0; i < 200; ++i)
        peak = std::max(peak, std::fabs(left[i] - 3.0f));
    EXPECT_GT(peak, 0.0f);
    EXPECT_FLOAT_EQ(engine->Meters().output_peak_left, peak);
    EXPECT_FALSE(engine->Meters().clipped);
    for (std::size_t i = 200; i < left.size(); ++i)
        EXPECT_EQ(left[i], 3.0f); // only the shorter length is rendered
    // An empty block still updates the meters: the peak falls to 0 instead of keeping the last
    // block's value.
    engine->Render({left.data(), 0, right.data(), 0});
    EXPECT_EQ(engine->Meters().output_peak_left, 0.0f);
}

TEST(EnginePreparation, OutOfRangeSettingsAreCorrected)
{
    SynthEngine engine;
    engine.Prepare(0.0, 0, static_cast<Quality>(3));
    EXPECT_EQ(engine.SampleRate(), 1.0);
    EXPECT_EQ(engine.MaxBlockSize(), 1u);
    EXPECT_EQ(engine.Oversampling(), 2u); // an unknown quality keeps the factor
    EXPECT_EQ(static_cast<int>(engine.WorkingPatch().quality), 3);
    // 4 ms at a rate of 1 Hz is 0.004 samples, so rounding up keeps the fade at one sample and
    // never at zero.
    EXPECT_EQ(engine.VoiceAt(0).FadeLength(), 1u);

    engine.Prepare(std::nan(""), 64, Quality::Factor4);
    EXPECT_EQ(engine.SampleRate(), 1.0);
    EXPECT_EQ(engine.Oversampling(), 4u);

    engine.Prepare(1e12, 64, Quality::Factor2); // a damaged rate must not size the effect lines
    EXPECT_EQ(engine.SampleRate(), 768000.0);

    engine.Prepare(44100.0, 512, Quality::Factor1);
    EXPECT_EQ(engine.Oversampling(), 1u);
    // 44100 * 0.004 = 176.4, hence 177.
    EXPECT_EQ(engine.VoiceAt(15).FadeLength(), 177u); // 4 ms rounded up
}

TEST(EnginePreparation, ControllersAreClampedToTheUnitRange)
{
    SynthEngine engine;
    engine.SetController(1, 1.5f);
    engine.SetController(2, -0.2f);
    // NaN fails every comparison, so a plain clamp could let it through; it has to end as 0.
    engine.SetController(3, std::nanf(""));
    engine.SetController(200, 0.5f); // not a controller number: ignored
    EXPECT_EQ(engine.Controller(1), 1.0f);
    EXPECT_EQ(engine.Controller(2), 0.0f);
    EXPECT_EQ(engine.Controller(3), 0.0f);
}

// Rising zero crossings per second of the left output, after the attack.
double MeasuredPitch(const std::vector<float>& x, double rate)
{
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t i = x.size() / 4; i + 1 < x.size(); ++i) {
        // Accepting zero only on the left side counts a sample of exactly 0 once.
        if (x[i] <= 0.0f && x[i + 1] > 0.0f) {
            if (count == 0)
                first = i;
            last = i;
            ++count;
        }
    }
    // N crossings enclose N - 1 periods. Fewer than two give 0, which also avoids dividing by
    // zero. Whole-sample positions cost little: at 440 Hz over 9000 samples the error is about
    // 0.05 Hz.
    return count > 1 ? (static_cast<double>(count - 1) * rate) / static_cast<double>(last - first) : 0.0;
}

TEST(EngineNotes, NoteNumbersAndFrequenciesPlayAtTheirPitch)
{
    // Cents to a frequency ratio: 1200 cents are one octave, a factor of 2.
    const float drift = std::exp2(Patch{}.osc.drift_cents / 1200.0f);
    Patch sine;
    // MeasuredPitch needs a single rising crossing per period. The drift is read from the old
    // value before the assignment replaces it.
    sine.osc = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, sine.osc.drift_cents};
    for (Quality q : {Quality::Factor1, Quality::Factor2, Quality::Factor4}) {
        const auto engine = MakeEngine(sine, kRate, 256, q);
        const std::uint32_t id = engine->NoteOn(69, 1.0f);
        const Voice& voice = engine->VoiceAt(0);
        ASSERT_EQ(voice.NoteId(), id);
        // A voice may start anywhere within the drift on either side of 440 Hz; the extra 0.0001
        // allows for float rounding.
        EXPECT_GE(voice.BaseFrequency(), 440.0f / drift * 0.9999f);
        EXPECT_LE(voice.BaseFrequency(), 440.0f * drift * 1.0001f);
        EXPECT_NEAR(MeasuredPitch(Render(*engine, 12000).left, kRate), 440.0, 1.0);
    }

    const auto engine = MakeEngine();
    engine->NoteOnFrequency(3.0f, 1.0f); // below 5 Hz: plays at 5 Hz, recorded as note 0
    EXPECT_EQ(engine->VoiceAt(0).Note(), 0);
    EXPECT_NEAR(engine->VoiceAt(0).BaseFrequency(), 5.0f, 0.01f);
    engine->NoteOnFrequency(440.0f, 1.0f);
    EXPECT_EQ(engine->VoiceAt(1).Note(), 69);
    engine->NoteOnFrequency(std::nanf(""), 1.0f); // nothing a voice can play: the lowest pitch
    EXPECT_EQ(engine->VoiceAt(2).Note(), 0);
    EXPECT_NEAR(engine->VoiceAt(2).BaseFrequency(), 5.0f, 0.01f);
    const Stereo out = Render(*engine, 512);
    for (float x : out.left)
        ASSERT_TRUE(std::isfinite(x));
}

} // namespace
} // namespace kestrune::dsp
