/*
 * Checks what the engine reports about itself: the longest release in seconds, the notes and
 * voices that sound, and the snapshot made for display. The release test only needs a patch, while
 * the others play notes and render before they ask again, because a release, a kill or an envelope
 * shows its effect after samples have passed.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

// Puts the neutral envelope on the shared envelope, on each source layer and on each FM operator,
// so that a test can give a release to one of them and know where the result comes from.
Patch AllGates()
{
    Patch p;
    p.env = NeutralEnvelope();
    for (SourceLayer& layer : p.mix.engine)
        layer.amp_env = NeutralEnvelope();
    for (FmOperator& op : p.fm.op)
        op.env = NeutralEnvelope();
    return p;
}

TEST(EngineStatus, LongestReleaseFollowsTheReleaseStages)
{
    EXPECT_FLOAT_EQ(MakeEngine()->LongestRelease(), 0.28f);
    EXPECT_FLOAT_EQ(MakeEngine(AllGates())->LongestRelease(), 0.004f);

    // A gated shared envelope leaves the audible source's own release.
    Patch layered = AllGates();
    layered.mix.engine[kSlotSubtractive].amp_env.release = 1.5f;
    layered.mix.engine[kSlotSubtractive].amp_env.sustain = 0.5f; // no longer a plain gate
    EXPECT_FLOAT_EQ(MakeEngine(layered)->LongestRelease(), 1.5f);

    // An FM slot with a long release and sends, but no typed route from it, is ignored here.
    layered.mix.engine[kSlotFm].amp_env = layered.mix.engine[kSlotSubtractive].amp_env;
    layered.mix.engine[kSlotFm].amp_env.release = 9.0f;
    layered.fx.reverb_mix = 0.5f;
    EXPECT_FLOAT_EQ(MakeEngine(layered)->LongestRelease(), 1.5f);
    // The amount is 0, yet the enabled route alone is enough to make the FM slot's 9 seconds
    // count.
    layered.route.engine[0] = TypedRoute(EngineSignalSource::FmAudio, EngineRouteTarget::Control, 9, 0.0f);
    EXPECT_FLOAT_EQ(MakeEngine(layered)->LongestRelease(), 9.0f);
}

TEST(EngineStatus, SoundingNotesAndVoiceCounts)
{
    const auto engine = MakeEngine(WithVoiceLimit(Patch{}, 16));
    const std::uint32_t a = engine->NoteOn(0, 1.0f);
    engine->NoteOn(63, 1.0f);
    engine->NoteOn(64, 1.0f);
    engine->NoteOn(64, 1.0f); // two voices on one note: one bit
    const std::uint32_t e = engine->NoteOn(127, 1.0f);
    const SoundingNotes notes = engine->GetSoundingNotes();
    // Each word holds 64 notes: 0 and 63 are the end bits of the first, 64 and 127 those of the
    // second.
    EXPECT_EQ(notes.words[0], (std::uint64_t{1} << 0) | (std::uint64_t{1} << 63));
    EXPECT_EQ(notes.words[1], (std::uint64_t{1} << 0) | (std::uint64_t{1} << 63));
    EXPECT_EQ(engine->CountActiveVoices(), 5u);

    engine->NoteOff(a);
    engine->KillNote(e);
    // 480 samples are 10 ms, enough for the killed voice to end but far less than the default
    // release of 0.28 s.
    Render(*engine, 480);
    EXPECT_EQ(engine->CountActiveVoices(), 4u);    // the released note still sounds
    EXPECT_EQ(engine->CountReleasingVoices(), 1u); // the killed one counts in neither
    EXPECT_TRUE(engine->GetSoundingNotes().Contains(0));
    EXPECT_FALSE(engine->GetSoundingNotes().Contains(127));
}

TEST(EngineStatus, SnapshotWithoutVoicesShowsThePatch)
{
    Patch patch;
    patch.performance.bpm = 98.0f;
    const auto engine = MakeEngine(patch);
    engine->SetController(11, 0.25f);
    VisualSnapshot snapshot;
    // A leftover value, to show that the capture overwrites it when no voice sounds.
    snapshot.note = 77;
    engine->CaptureVisualSnapshot(snapshot);
    EXPECT_FALSE(snapshot.has_voice);
    EXPECT_EQ(snapshot.note, 0);
    EXPECT_EQ(snapshot.tempo, 98.0f);
    EXPECT_EQ(snapshot.controllers[11], 0.25f);
    for (int id = 0; id < kControlCount; ++id)
        EXPECT_EQ(snapshot.live_values[id], snapshot.patch_values[id]) << id;
    // The voice inputs rest on their own 120, not on the patch's 98.
    EXPECT_EQ(snapshot.voice_inputs.bpm, 120.0f);
    EXPECT_EQ(snapshot.voice_inputs.target, kNoControl);

    engine->SetHostTempo(140.0f);
    engine->NoteOn(72, 0.5f);
    Render(*engine, 64);
    engine->CaptureVisualSnapshot(snapshot);
    EXPECT_TRUE(snapshot.has_voice);
    EXPECT_EQ(snapshot.note, 72);
    // The host tempo now takes the place of the patch's 98.
    EXPECT_EQ(snapshot.tempo, 140.0f);
    EXPECT_EQ(snapshot.voice_inputs.velocity, 0.5f);
    EXPECT_GT(snapshot.voice_inputs.env, 0.0f);
}

} // namespace
} // namespace kestrune::dsp
