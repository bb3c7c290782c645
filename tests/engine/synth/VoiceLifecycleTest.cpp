/*
 * Drives a synth engine through note starts, releases, stealing and a lowered voice limit, and
 * checks the result through voice state and rendered samples. Each test builds its own engine, so
 * no state passes between tests. Notes are followed by the id NoteOn returned, which VoiceOf turns
 * into a voice index. Rendering between calls moves engine time on, so the sample counts decide
 * which envelope stage a later call meets.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

// The voice index playing a note id, or -1.
int VoiceOf(const SynthEngine& engine, std::uint32_t id)
{
    // A voice must be active as well as carry the id, so a finished or killed voice gives -1.
    for (int v = 0; v < kVoiceCount; ++v)
        if (engine.VoiceAt(v).IsActive() && engine.VoiceAt(v).NoteId() == id)
            return v;
    return -1;
}

TEST(VoiceLifecycle, NoteIdsCountFromOneAndRestartAfterReset)
{
    const auto engine = MakeEngine();
    EXPECT_EQ(engine->NoteOn(60, 1.0f), 1u);
    EXPECT_EQ(engine->NoteOn(62, 1.0f), 2u);
    EXPECT_EQ(engine->NoteOn(64, 1.0f), 3u);
    // Set before the reset to show that controller values survive it, while voices and the id
    // counter do not.
    engine->SetController(7, 0.5f);
    engine->Reset();
    EXPECT_EQ(engine->CountActiveVoices(), 0u);
    EXPECT_EQ(engine->NoteOn(60, 1.0f), 1u);
    EXPECT_EQ(engine->Controller(7), 0.5f);
}

// Which of two sounding notes a third note takes once the budget of two is spent.
struct StealCase {
    const char* name;
    float velocityOlder;
    float velocityNewer;
    bool releaseOlder;
    bool releaseNewer;
    bool stealsOlder;
};

TEST(VoiceLifecycle, StealingTakesReleasedThenQuieterThenOlderVoices)
{
    // Rows two and three swap the velocities, so age alone cannot explain both results. The last
    // row makes everything equal but age.
    const StealCase cases[] = {
        {"a released tail goes before an older held note", 1.0f, 1.0f, false, true, false},
        {"of two released notes the quieter goes first", 1.0f, 0.05f, true, true, false},
        {"of two released notes the quieter goes first, even when older", 0.05f, 1.0f, true, true, true},
        {"of two held notes the older goes", 1.0f, 1.0f, false, false, true},
    };
    Patch patch = WithVoiceLimit(Patch{}, 2);
    // Full sensitivity lets velocities 0.05 and 1.0 give clearly different loudness.
    patch.velocity_sensitivity = 1.0f;
    for (const StealCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto engine = MakeEngine(patch);
        const std::uint32_t older = engine->NoteOn(60, c.velocityOlder);
        Render(*engine, 2400);
        const std::uint32_t newer = engine->NoteOn(64, c.velocityNewer);
        Render(*engine, 2400);
        if (c.releaseOlder)
            engine->NoteOff(older);
        if (c.releaseNewer)
            engine->NoteOff(newer);
        Render(*engine, 480); // both still sound: the release lasts 0.28 s
        // With only one voice left, the third note would need no theft and the checks below would
        // mean nothing.
        ASSERT_EQ(engine->CountActiveVoices(), 2u);
        // Looked up before the third note, because the stolen id can no longer be found
        // afterwards.
        const int olderVoice = VoiceOf(*engine, older);
        const int newerVoice = VoiceOf(*engine, newer);
        const std::uint32_t third = engine->NoteOn(67, 1.0f);
        EXPECT_EQ(VoiceOf(*engine, third), c.stealsOlder ? olderVoice : newerVoice);
        EXPECT_EQ(VoiceOf(*engine, c.stealsOlder ? newer : older), c.stealsOlder ? newerVoice : olderVoice);
        EXPECT_EQ(engine->CountActiveVoices(), 2u);
    }
}

TEST(VoiceLifecycle, ASecondNoteOffChangesNothing)
{
    const auto play = [](int noteOffs) {
        const auto engine = MakeEngine();
        const std::uint32_t id = engine->NoteOn(57, 0.8f);
        Render(*engine, 4800);
        engine->NoteOff(id);
        Render(*engine, 2000);
        // Starts at 1 because one NoteOff is already sent: play(1) skips the loop, play(2) repeats
        // the call 2000 samples into the release.
        for (int i = 1; i < noteOffs; ++i)
            engine->NoteOff(id);
        return Render(*engine, 12000).left;
    };
    const std::vector<float> once = play(1);
    const std::vector<float> twice = play(2);
    // Two silent renders would also match, so the tail must be audible.
    EXPECT_GT(Peak(once), 0.001f);
    EXPECT_EQ(std::memcmp(once.data(), twice.data(), once.size() * sizeof(float)), 0);
}

float LargestStep(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    // Reads x[i - 1], so a from of 0 is raised to 1; to must not exceed the size. An empty range
    // gives 0.
    float step = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
}

// A plain low sine per voice, no filtering, no effects, well below the limiter.
Patch SinePatch(int limit)
{
    Patch p = WithVoiceLimit(Patch{}, limit);
    p.osc = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
    p.filter.cutoff = 24000.0f;
    p.filter.env = 0.0f;
    p.filter.keytrack = 0.0f;
    p.filter.drive = 0.0f;
    p.mix.engine[0].filter_enabled = false;
    p.fx.saturation_enabled = false;
    p.gain = 0.1f;
    return p;
}

TEST(VoiceLifecycle, LoweringTheLimitFadesTheOldestVoicesOutAtOnce)
{
    const auto engine = MakeEngine(SinePatch(8));
    std::vector<std::uint32_t> ids;
    for (int n = 0; n < 6; ++n) {
        ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(36 + 2 * n), 1.0f));
        Render(*engine, 64);
    }
    const Stereo before = Render(*engine, 12000);
    // Measured over the last 2000 samples, after the note starts have settled.
    const float steadyStep = LargestStep(before.left, 10000, 12000);

    // A killed voice fading from its last output to zero adds about |output| / length per sample:
    // 0.05 over 100 samples adds 0.0005. The fades overlap, so their slopes are summed.
    float fadeSlope = 0.0f;
    engine->SetPatch(SinePatch(4));
    // Checked before any rendering: fading voices already no longer count as active.
    EXPECT_EQ(engine->CountActiveVoices(), 4u);
    for (int v = 0; v < kVoiceCount; ++v) {
        const Voice& voice = engine->VoiceAt(v);
        if (voice.IsKilled() && voice.FadeRemaining() > 0)
            fadeSlope += std::fabs(voice.LastOutput().left) / static_cast<float>(voice.FadeLength());
    }
    // The two oldest held notes are the ones that go.
    EXPECT_EQ(VoiceOf(*engine, ids[0]), -1);
    EXPECT_EQ(VoiceOf(*engine, ids[1]), -1);
    for (std::size_t i = 2; i < ids.size(); ++i)
        EXPECT_NE(VoiceOf(*engine, ids[i]), -1);

    Stereo after = Render(*engine, 600);
    // Puts the last sample before the change in front, so a jump at the boundary itself is
    // measured too.
    after.left.insert(after.left.begin(), before.left.back());
    EXPECT_GT(fadeSlope, 0.0f);
    EXPECT_LE(LargestStep(after.left, 1, after.left.size()), 1.05f * (steadyStep + fadeSlope) + 1e-6f);
}

} // namespace
} // namespace kestrune::dsp
