// The key state machine as a musician meets it: host MIDI through ProcessHostBlock into the real
// engine, checked by the notes the engine sounds once releases have ended.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrune::desktop::test {
namespace {

using dsp::VoiceMode;

struct Step {
    std::vector<TimedMessage> midi;
    std::set<int> sounding;                 // after this block and one more
    std::optional<bool> latch;              // set before the block
    std::optional<std::vector<int>> chord;  // sent from the chord keyboard before the block
    std::optional<int> toggle;              // latch toggle queued before the block
    std::optional<VoiceMode> mode;          // the patch switches voice mode before the block
    int activeRightAfter = -1;              // active voices at the end of this very block
};

Step Midi(std::vector<TimedMessage> midi, std::set<int> sounding, int activeRightAfter = -1)
{
    Step step;
    step.midi = std::move(midi);
    step.sounding = std::move(sounding);
    step.activeRightAfter = activeRightAfter;
    return step;
}
// A step that only changes one thing before its block.
template <typename Member, typename Value>
Step Before(Member Step::*member, Value value, std::set<int> sounding)
{
    Step step;
    step.*member = std::move(value);
    step.sounding = std::move(sounding);
    return step;
}
Step Latch(bool on, std::set<int> sounding) { return Before(&Step::latch, on, std::move(sounding)); }
Step Chord(std::vector<int> notes, std::set<int> sounding) { return Before(&Step::chord, std::move(notes), std::move(sounding)); }
Step Toggle(int note, std::set<int> sounding) { return Before(&Step::toggle, note, std::move(sounding)); }
Step Mode(VoiceMode mode, std::set<int> sounding) { return Before(&Step::mode, mode, std::move(sounding)); }

struct Scenario {
    const char* name;
    VoiceMode mode;
    std::vector<Step> steps;
};

dsp::Patch PatchWithMode(VoiceMode mode)
{
    dsp::Patch patch = SinePatch();
    patch.performance.voice_mode = mode;
    return patch;
}

const std::vector<TimedMessage> kPressAndReleaseChord = {
    NoteOn(1, 60, 100), NoteOn(1, 64, 100), NoteOn(1, 67, 100),
    NoteOff(1, 60, 100), NoteOff(1, 64, 100), NoteOff(1, 67, 100),
};

TEST(NoteState, ScenarioTable)
{
    const Scenario scenarios[] = {
        {"poly retrigger releases the first voice and starts a second", VoiceMode::Polyphonic,
         {Midi({NoteOn(1, 60, 100)}, {60}),
          Midi({NoteOn(1, 60, 90, 500)}, {60}, 2), // the first voice is still in its release tail
          Midi({NoteOff(1, 60)}, {})}},
        {"latch keeps a released chord until latch turns off", VoiceMode::Polyphonic,
         {Latch(true, {}), Midi(kPressAndReleaseChord, {60, 64, 67}), Latch(false, {})}},
        {"latch off with the pedal down sustains until the pedal is up", VoiceMode::Polyphonic,
         {Latch(true, {}), Midi(kPressAndReleaseChord, {60, 64, 67}), Midi({Controller(1, 64, 127)}, {60, 64, 67}),
          Latch(false, {60, 64, 67}), Midi({Controller(1, 64, 0)}, {})}},
        {"latch toggles switch a channel 1 key on and off", VoiceMode::Polyphonic,
         {Latch(true, {}), Toggle(62, {62}), Toggle(62, {})}},
        {"solo: the newest key sounds and the older returns", VoiceMode::Monophonic,
         {Midi({NoteOn(1, 60, 100)}, {60}), Midi({NoteOn(1, 64, 100)}, {64}), Midi({NoteOff(1, 64)}, {60}),
          Midi({NoteOff(1, 60)}, {})}},
        {"solo: a newer latched chord note beats an older held key", VoiceMode::Monophonic,
         {Midi({NoteOn(1, 60, 100)}, {60}), Chord({67}, {67}), Chord({}, {60})}},
        {"a patch switching poly and solo changes the held keys in its block", VoiceMode::Polyphonic,
         {Midi({NoteOn(1, 60, 100), NoteOn(1, 64, 100, 10)}, {60, 64}), Mode(VoiceMode::Monophonic, {64}),
          Mode(VoiceMode::Polyphonic, {60, 64})}},
        {"all notes off with the pedal down keeps held keys as sustained", VoiceMode::Polyphonic,
         {Midi({NoteOn(1, 60, 100), NoteOn(1, 64, 100), Controller(1, 64, 127), NoteOff(1, 64, 10),
                Controller(1, 123, 0, 20)},
               {60, 64}),
          Midi({Controller(1, 64, 0)}, {})}},
        {"all notes off releases; a late note-off does nothing", VoiceMode::Polyphonic,
         {Midi({NoteOn(1, 60, 100), NoteOn(1, 64, 100)}, {60, 64}), Midi({Controller(1, 123, 0)}, {}),
          Midi({NoteOff(1, 60)}, {})}},
        {"all sound off stops every voice at once", VoiceMode::Polyphonic,
         {Midi({NoteOn(1, 60, 100), NoteOn(1, 64, 100)}, {60, 64}), Midi({Controller(1, 120, 0, 500)}, {}, 0)}},
        {"reset all controllers lifts the pedal", VoiceMode::Polyphonic,
         {Midi({Controller(1, 64, 127), NoteOn(1, 60, 100), NoteOff(1, 60, 10)}, {60}),
          Midi({Controller(1, 121, 0)}, {})}},
        {"all notes off on channel 1 ends the latched chord", VoiceMode::Polyphonic,
         {Chord({60, 64}, {60, 64}), Midi({Controller(1, 123, 0)}, {})}},
        {"all notes off leaves other channels alone", VoiceMode::Polyphonic,
         {Midi({NoteOn(1, 60, 100), NoteOn(2, 64, 100)}, {60, 64}), Midi({Controller(1, 123, 0)}, {64})}},
    };

    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        HostedAudio host(PatchWithMode(scenario.mode));
        int stepNumber = 0;
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE("step " + std::to_string(++stepNumber));
            if (step.latch)
                host.audio().SetLatch(*step.latch);
            if (step.chord) {
                dsp::KeyboardChord chord;
                for (int note : *step.chord)
                    chord.notes[chord.count++] = static_cast<std::uint8_t>(note);
                host.audio().SendChord(chord);
            }
            if (step.toggle) {
                ASSERT_TRUE(host.audio().QueueLatchToggle(*step.toggle));
            }
            if (step.mode)
                host.audio().SetHostedPatch(PatchWithMode(*step.mode));
            host.Block(step.midi);
            if (step.activeRightAfter >= 0) {
                EXPECT_EQ(host.ActiveVoices(), step.activeRightAfter);
            }
            host.Block();
            EXPECT_EQ(host.Sounding(), step.sounding);
        }
    }
}

TEST(NoteState, KeyMaskShowsLatchedAndSustainedKeysButTheKeyboardOnlyHeldOnes)
{
    HostedAudio host;
    host.audio().SetLatch(true);
    host.Block({NoteOn(1, 60, 100), NoteOff(1, 60, 10), NoteOn(1, 64, 127, 20)});
    EXPECT_EQ(host.KeysDown(), (std::set<int>{60, 64}));
    EXPECT_TRUE(host.audio().GetKeyMasks().latch);
    host.audio().SyncKeyboardState();
    EXPECT_FALSE(host.keyboard().isNoteOn(1, 60)); // latched, not held
    EXPECT_TRUE(host.keyboard().isNoteOn(1, 64));
}

TEST(NoteState, LatchTogglesNeedTheLatchAndANote)
{
    HostedAudio host;
    EXPECT_FALSE(host.audio().QueueLatchToggle(60)); // latch off
    host.audio().SetLatch(true);
    EXPECT_FALSE(host.audio().QueueLatchToggle(-1));
    EXPECT_FALSE(host.audio().QueueLatchToggle(128));
    EXPECT_TRUE(host.audio().QueueLatchToggle(127));

    // A toggle that finds the latch off when it arrives is dropped: nothing would release it.
    ASSERT_TRUE(host.audio().QueueLatchToggle(62));
    host.audio().SetLatch(false);
    host.Blocks(2);
    EXPECT_TRUE(host.Sounding().empty());
}

// While a rhythm lane plays notes the keys only feed the sequencer: the arpeggio sounds one note
// per step, never the chord held on the keys.
TEST(NoteState, ARhythmLanePlaysTheHeldKeysInsteadOfManualVoices)
{
    dsp::Patch patch = SinePatch();
    patch.rhythm[0].present = true;
    patch.rhythm[0].notes = true;
    HostedAudio host(patch);
    host.Block({NoteOn(1, 60, 100), NoteOn(1, 64, 100)});
    EXPECT_EQ(host.Sounding(), (std::set<int>{60}));
    EXPECT_EQ(host.KeysDown(), (std::set<int>{60, 64}));
    EXPECT_EQ(host.audio().GetStepIndices()[0], 0);
    // Rate 4 at 120 bpm: the next step, 6000 samples on, plays 64.
    host.Blocks(12);
    EXPECT_EQ(host.Sounding(), (std::set<int>{64}));
    EXPECT_EQ(host.audio().GetStepIndices()[0], 1);
}

// The step sequence plays relative to the latched chord's root, until a key newer than the chord
// is pressed: then relative to that key.
TEST(NoteState, TheStepSequenceFollowsTheChordRootUntilANewerKey)
{
    dsp::Patch patch = SinePatch();
    patch.performance.mode = dsp::PerformanceMode::Sequence;
    patch.performance.sequence_length = 1;
    patch.performance.step[0].enabled = true;
    patch.performance.step[0].note = 0;
    HostedAudio host(patch);
    dsp::KeyboardChord chord;
    chord.notes[0] = 64;
    chord.notes[1] = 67;
    chord.count = 2;
    host.audio().SendChord(chord);
    host.Block();
    EXPECT_EQ(host.Sounding(), (std::set<int>{64})); // no manual voices: the sequence plays
    host.Block({NoteOn(2, 60, 100)});
    host.Blocks(11); // the next step, 6000 samples after the first
    EXPECT_EQ(host.Sounding(), (std::set<int>{60}));
}

} // namespace
} // namespace kestrune::desktop::test
