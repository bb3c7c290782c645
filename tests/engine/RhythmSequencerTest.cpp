/*
 * Steps the sequencer by hand, without an audio host, and checks the notes it returns together
 * with its clock, value and capture state. A test builds a rig from lanes and performance
 * settings, holds notes, then calls NextStep for bare steps or VisitClock for the stop and restart
 * handling. Edits to the rig's patch are followed by Apply before their effect is checked. The
 * last two tests run a damaged patch beside a repaired copy and demand the same output at each
 * step.
 */
#include "engine/RhythmSequencer.h"
#include "model/RhythmLanes.h"
#include "model/SanitizePatch.h"
#include "tests/engine/RhythmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::test::NoteLane;
using kestrune::dsp::test::SequencerRig;

namespace {
// Copies the first count entries, so leftovers in unused slots can't make two equal steps differ.
std::vector<int> Notes(const RhythmStepNotes& step)
{
    return std::vector<int>(step.notes, step.notes + step.count);
}
} // namespace

TEST(RhythmArpeggio, NoteOrders)
{
    struct Case {
        const char* name;
        NoteDirection direction;
        std::uint8_t octaves;
        std::initializer_list<std::pair<int, int>> held; // ascending notes with their press order
        std::vector<int> expected;
    };
    // The expected lists run past one cycle to check the wrap as well. Up and down over six notes
    // has a cycle of 6 + 4 = 10, as neither 79 nor 60 sounds twice in a row, so entries 11 and 12
    // are 60 and 64 again. As played sorts by the second number of each pair: 67 (1), 60 (2), 64
    // (3). For 120 the second octave would be 132 and is clamped to 127.
    const Case cases[] = {
        {"up over a triad and two octaves", NoteDirection::Up, 2, {{60, 1}, {64, 2}, {67, 3}},
         {60, 64, 67, 72, 76, 79, 60, 64}},
        {"up and down without repeated ends", NoteDirection::UpDown, 2, {{60, 1}, {64, 2}, {67, 3}},
         {60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64}},
        {"down", NoteDirection::Down, 1, {{60, 1}, {64, 2}, {67, 3}}, {67, 64, 60, 67}},
        {"as played", NoteDirection::AsPlayed, 1, {{60, 2}, {64, 3}, {67, 1}}, {67, 60, 64, 67}},
        {"up ignores the press order", NoteDirection::Up, 1, {{60, 2}, {64, 3}, {67, 1}}, {60, 64, 67, 60}},
        {"a note beyond 127 stops at 127", NoteDirection::Up, 2, {{120, 1}}, {120, 127, 120}},
        {"an unknown order plays up", static_cast<NoteDirection>(17), 1, {{60, 1}, {62, 2}}, {60, 62, 60}},
    };
    for (const Case& c : cases) {
        SequencerRig rig({NoteLane(1, c.direction, c.octaves)});
        rig.Hold(c.held);
        EXPECT_EQ(rig.FirstNotes(0, static_cast<int>(c.expected.size())), c.expected) << c.name;
    }
}

TEST(RhythmArpeggio, RandomNoteOrderStaysWithinTheHeldRangeAndRepeatsAfterARestart)
{
    SequencerRig rig({NoteLane(9, NoteDirection::Random, 2)});
    rig.HoldInPressOrder({60, 64, 67});
    // The order itself isn't fixed by this test: it requires notes from the three held ones and
    // their octave copies, and the same 32 again after a restart.
    const std::vector<int> first = rig.FirstNotes(0, 32);
    for (int note : first)
        EXPECT_TRUE(note == 60 || note == 64 || note == 67 || note == 72 || note == 76 || note == 79) << note;
    rig.sequencer->ScheduleStep(0); // restarts the note counter
    EXPECT_EQ(rig.FirstNotes(0, 32), first);
}

TEST(RhythmArpeggio, RestsPlayNothingAndDoNotAdvanceTheNoteOrder)
{
    RhythmLane lane = NoteLane(1);
    lane.length = 4;
    // Two ways to make a rest: a disabled step and a value of 0. Steps 0 and 3 of the four-step
    // pattern sound, so the note order goes 60, 64 in the first pass and 67, 60 in the second; -1
    // marks a rest.
    lane.step[1].enabled = false;
    lane.step[2].value = 0.0f;
    SequencerRig rig({lane});
    rig.HoldInPressOrder({60, 64, 67});
    EXPECT_EQ(rig.FirstNotes(0, 8), (std::vector<int>{60, -1, -1, 64, 67, -1, -1, 60}));

    const ArpCapture capture = rig.sequencer->CaptureLane(0);
    // An assertion that ends the test, because the checks below read entries 0 to 2 and need them
    // filled.
    ASSERT_GE(capture.count, 4u);
    EXPECT_TRUE(capture.steps[0].on);
    EXPECT_FALSE(capture.steps[1].on);
    EXPECT_EQ(capture.steps[1].velocity, 0);
    EXPECT_FALSE(capture.steps[2].on);
}

TEST(RhythmArpeggio, StepValueAndLevelGiveVelocityAndLaneValue)
{
    RhythmLane lane = NoteLane(1);
    lane.level = 0.5f;
    lane.step[0].value = 0.6f;
    SequencerRig rig({lane});
    rig.HoldInPressOrder({60});
    const RhythmStepNotes step = rig.sequencer->NextStep(0);
    // Step value times lane level: 0.6 * 0.5 = 0.3, used for both the note velocity and the lane's
    // output value.
    EXPECT_FLOAT_EQ(step.velocity, 0.3f);
    EXPECT_FLOAT_EQ(rig.sequencer->Values().value[0], 0.3f);
    EXPECT_TRUE(rig.sequencer->Values().active[0]);
    EXPECT_EQ(rig.sequencer->Values().step[0], 0);
}

TEST(RhythmArpeggio, ControlOnlyLaneOutputsValuesButNoNotes)
{
    RhythmLane lane = NoteLane(1);
    lane.notes = false;
    lane.step[1].value = 0.25f;
    SequencerRig rig({lane});
    rig.HoldInPressOrder({60});
    EXPECT_EQ(rig.sequencer->NextStep(0).count, 0u);
    EXPECT_EQ(rig.sequencer->NextStep(0).count, 0u);
    // Two steps were taken, so the value comes from step 1, not from step 0.
    EXPECT_FLOAT_EQ(rig.sequencer->Values().value[0], 0.25f);
    EXPECT_EQ(rig.sequencer->CaptureLane(0).count, 0u); // nothing recorded
}

TEST(RhythmChordRepeat, PlaysTheHeldChordThroughTheOctaves)
{
    SequencerRig rig({NoteLane(1, NoteDirection::ChordRepeat, 2)});
    rig.HoldInPressOrder({60, 64});
    // One step sounds the whole chord and the octave moves on per step: plain, up 12, then back to
    // plain as the lane has two octaves.
    EXPECT_EQ(Notes(rig.sequencer->NextStep(0)), (std::vector<int>{60, 64}));
    EXPECT_EQ(Notes(rig.sequencer->NextStep(0)), (std::vector<int>{72, 76}));
    EXPECT_EQ(Notes(rig.sequencer->NextStep(0)), (std::vector<int>{60, 64}));

    SequencerRig high({NoteLane(1, NoteDirection::ChordRepeat, 2)});
    high.HoldInPressOrder({60, 120});
    // In octave 1 the chord would be 72 and 132. Chord repeat drops the note above 127, while the
    // arpeggio clamps it, so the chord gets smaller here.
    EXPECT_EQ(Notes(high.sequencer->ChordRepeatNotes(0, 1)), (std::vector<int>{72})); // 132 is left out
    EXPECT_EQ(high.sequencer->ChordRepeatNotes(32, 0).count, 0u);
    // A chord-repeat lane records nothing and has no capture.
    high.sequencer->NextStep(0);
    EXPECT_EQ(high.sequencer->CaptureLane(0).count, 0u);
}

TEST(RhythmSequence, StepCountAndRate)
{
    struct Case {
        std::uint8_t length;
        std::uint8_t bars;
        std::uint8_t rate;
        int steps;
        // Beats from one step to the next, the inverse of the rate in effect: 1 / 8 = 0.125.
        double stepBeats;
    };
    const Case cases[] = {
        {0, 2, 8, 32, 0.25},   // empty sequence: 16 steps a bar, sixteenths whatever the rate
        {20, 1, 8, 20, 0.125},
        {20, 1, 3, 20, 0.25},  // a rate of 3 runs at 4
        {200, 1, 4, 128, 0.25}, // damaged length: at most 128 steps
        {0, 0, 4, 16, 0.25},   // damaged bars: at least one bar
        {0, 40, 4, 128, 0.25}, // and at most eight
    };
    for (const Case& c : cases) {
        // An empty sequence takes its length from the bars, 2 * 16 = 32 steps, and a filled one
        // from its own length. In both cases the count is capped at 128.
        PerformanceSettings performance;
        performance.mode = PerformanceMode::Sequence;
        performance.sequence_length = c.length;
        performance.bars = c.bars;
        performance.sequence_rate = c.rate;
        SequencerRig rig({}, performance);
        for (int i = 0; i < c.steps; ++i) {
            rig.sequencer->NextStep(kSequenceClock);
            ASSERT_EQ(rig.sequencer->Values().sequence_step, i) << int(c.length) << "/" << int(c.bars);
        }
        // One step more than the sequence holds returns the index to 0, but the beat grid keeps
        // counting. In the first case 33 steps have been taken, so the next is due at 33 * 0.25 =
        // 8.25 beats.
        rig.sequencer->NextStep(kSequenceClock);
        EXPECT_EQ(rig.sequencer->Values().sequence_step, 0) << "wraps after " << c.steps;
        EXPECT_DOUBLE_EQ(rig.sequencer->Clock(kSequenceClock).next_step_beat, (c.steps + 1) * c.stepBeats);
    }
}

TEST(RhythmSequence, NoteAndVelocityClamps)
{
    struct Case {
        std::int8_t offset;
        std::uint8_t velocity;
        int note;
        float velocityOut;
    };
    // The offset is added to root 60 and the sum clamped to 0..127: 60 - 70 gives 0 and 60 + 100
    // gives 127. Velocity is capped at 127 before the division, so 200 comes out as 1.0.
    const Case cases[] = {
        {-70, 127, 0, 1.0f},
        {100, 64, 127, 64.0f / 127.0f},
        {7, 200, 67, 1.0f}, // damaged velocity
        {0, 0, -1, 0.0f},   // velocity 0 is a rest
    };
    for (const Case& c : cases) {
        PerformanceSettings performance;
        performance.mode = PerformanceMode::Sequence;
        performance.sequence_length = 1;
        performance.step[0] = {true, c.offset, c.velocity};
        SequencerRig rig({}, performance);
        const RhythmStepNotes step = rig.sequencer->NextStep(kSequenceClock);
        // The first slot is read only if the step has a note; a rest is shown as -1.
        EXPECT_EQ(step.count > 0 ? step.notes[0] : -1, c.note) << int(c.offset);
        EXPECT_FLOAT_EQ(step.velocity, c.velocityOut) << int(c.offset);
    }
}

TEST(RhythmSequence, RootIsTheReferenceElseTheLatestPressedElseTheSequenceRoot)
{
    PerformanceSettings performance;
    performance.mode = PerformanceMode::Sequence;
    performance.sequence_root = 200; // damaged: plays as 127
    SequencerRig rig({}, performance);
    EXPECT_EQ(rig.sequencer->SequenceRootNote(), 127);
    // Note 48 has the highest press number, 3, so it is the latest and becomes the root, although
    // it is the lowest.
    rig.Hold({{48, 3}, {55, 1}, {62, 2}});
    EXPECT_EQ(rig.sequencer->SequenceRootNote(), 48);
    // The second argument names a reference note, which wins over the press order even though 55
    // was pressed first.
    rig.Hold({{48, 3}, {55, 1}, {62, 2}}, 55);
    EXPECT_EQ(rig.sequencer->SequenceRootNote(), 55);
    rig.Hold({}, 55); // no held note: no reference either
    EXPECT_EQ(rig.sequencer->ReferenceNote(), -1);
}

TEST(RhythmSequence, GateAndLongFirstSwingTimeTheSteps)
{
    PerformanceSettings performance;
    performance.mode = PerformanceMode::Sequence;
    performance.sequence_length = 8;
    performance.swing = 0.25f;
    performance.gate = 0.5f;
    performance.sequence_long_first = true;
    SequencerRig rig({}, performance);
    rig.sequencer->NextStep(kSequenceClock);
    // The even step is stretched by the swing: 0.25 * 1.25 = 0.3125. The gate takes half of the
    // stretched length, 0.15625. The odd step gets the remaining 0.1875, so each pair still ends
    // on a multiple of 0.5 beat.
    EXPECT_DOUBLE_EQ(rig.sequencer->Clock(kSequenceClock).next_step_beat, 0.3125); // long even step
    EXPECT_DOUBLE_EQ(rig.sequencer->Clock(kSequenceClock).release_beat, 0.15625);
    rig.sequencer->NextStep(kSequenceClock);
    EXPECT_DOUBLE_EQ(rig.sequencer->Clock(kSequenceClock).next_step_beat, 0.5);
}

TEST(RhythmSequencerState, ClockActivity)
{
    RhythmLane disabled = NoteLane(2);
    disabled.enabled = false;
    SequencerRig rig({NoteLane(1), disabled});
    // No note is held here: activity depends on the patch alone. Whether a clock actually runs
    // also depends on held notes or hold, which ClockRuns answers.
    EXPECT_TRUE(rig.sequencer->IsClockActive(0));
    EXPECT_FALSE(rig.sequencer->IsClockActive(1));
    // Lane 2 was never filled in, and the sequence is off until the mode changes below. Indices
    // outside the clocks, -1 and 33, answer false as well.
    EXPECT_FALSE(rig.sequencer->IsClockActive(2));
    EXPECT_FALSE(rig.sequencer->IsClockActive(kSequenceClock));
    EXPECT_FALSE(rig.sequencer->IsClockActive(-1));
    EXPECT_FALSE(rig.sequencer->IsClockActive(33));
    rig.patch->performance.mode = PerformanceMode::Sequence;
    rig.Apply();
    EXPECT_TRUE(rig.sequencer->IsClockActive(kSequenceClock));
}

TEST(RhythmSequencerState, FirstNoteRestartsEveryClockAtBeatZeroAndASecondOnlyStopsChordRepeat)
{
    SequencerRig rig({NoteLane(1), NoteLane(2, NoteDirection::ChordRepeat)});
    RhythmSequencer& s = *rig.sequencer;
    // Visiting a clock takes up its pending stop and schedule requests. Without this the flags
    // left by the setup would hide what the next action sets.
    const auto visitAll = [&] {
        for (int clock = 0; clock < kRhythmClockCount; ++clock)
            s.VisitClock(clock);
    };
    rig.HoldInPressOrder({60});
    visitAll();
    s.AdvanceSamples(12000); // half a beat at 120 bpm
    // Letting go of the last note sets no flags and leaves the position at 0.5, so the return to 0
    // below comes from the new press alone.
    rig.Hold({});
    ASSERT_DOUBLE_EQ(s.BeatPosition(), 0.5);
    ASSERT_FALSE(s.Clock(0).stop_requested);
    ASSERT_FALSE(s.Clock(0).needs_schedule);

    rig.HoldInPressOrder({60});
    EXPECT_DOUBLE_EQ(s.BeatPosition(), 0.0);
    // Goes over all clocks, inactive ones included: the first press marks them without looking at
    // the patch.
    for (int clock = 0; clock < kRhythmClockCount; ++clock) {
        EXPECT_TRUE(s.Clock(clock).stop_requested) << clock;
        EXPECT_TRUE(s.Clock(clock).needs_schedule) << clock;
    }
    visitAll(); // step 0 plays at once
    ASSERT_EQ(s.CaptureLane(0).count, 1u);

    // A note added to a held one doesn't restart anything. The arpeggio picks it up on its next
    // step, while chord repeat must drop its chord because the set of notes has changed.
    rig.HoldInPressOrder({60, 64});
    EXPECT_FALSE(s.Clock(0).stop_requested);
    EXPECT_TRUE(s.Clock(1).stop_requested);  // the chord-repeat lane releases its chord
    EXPECT_FALSE(s.Clock(1).needs_schedule); // on the unchanged grid
    // Step 0 has played, so the next one is still due at 0.25 beat, as before the second note.
    EXPECT_DOUBLE_EQ(s.Clock(1).next_step_beat, 0.25);
    EXPECT_EQ(s.CaptureLane(0).count, 0u); // captures start over
}

TEST(RhythmSequencerState, HostPositionJumpsRestartTheClocks)
{
    SequencerRig rig({NoteLane(1)});
    RhythmSequencer& s = *rig.sequencer;
    // Clears the restart left by the previous sync, so the next check sees the effect of one sync
    // only.
    const auto settle = [&] {
        for (int clock = 0; clock < kRhythmClockCount; ++clock)
            s.VisitClock(clock);
        s.ScheduleStep(0);
    };
    rig.HoldInPressOrder({60});
    settle();
    s.SyncHostPosition(4.0); // first sync restarts
    EXPECT_TRUE(s.Clock(0).needs_schedule);
    EXPECT_TRUE(s.IsHostSynced());
    settle();
    // Bound to the sequencer's own clock, so the checks after each later sync read its current
    // state.
    const RhythmClock& clock = s.Clock(0);
    // 120 bpm at 48 kHz: one sample is 1/24000 beat; about two samples is continuous.
    s.SyncHostPosition(4.0 + 2.0 / 24000.0);
    EXPECT_FALSE(clock.needs_schedule);
    // The jump is measured from the last synced position, which was already 2 samples past 4.0.
    // The difference is 3 samples and counts as a jump.
    s.SyncHostPosition(4.0 + 2.0 / 24000.0 + 3.0 / 24000.0);
    EXPECT_TRUE(clock.needs_schedule);
    settle();
    // Ending the sync keeps the last position: 2 + 3 = 5 samples past beat 4.
    s.EndHostSync();
    EXPECT_FALSE(s.IsHostSynced());
    EXPECT_DOUBLE_EQ(s.BeatPosition(), 4.0 + 5.0 / 24000.0);
    // An infinite position and a finite one far out of range are both refused. Each round syncs to
    // 4.5 first, to show that the bad value ends the sync yet leaves the position as it was.
    for (double bad : {std::numeric_limits<double>::infinity(), 2e9, -2e9}) {
        s.SyncHostPosition(4.5);
        s.SyncHostPosition(bad);
        EXPECT_FALSE(s.IsHostSynced()) << bad;
        EXPECT_DOUBLE_EQ(s.BeatPosition(), 4.5);
    }
}

TEST(RhythmSequencerState, HoldRestartsOnlyTheSequence)
{
    PerformanceSettings performance;
    performance.mode = PerformanceMode::Sequence;
    SequencerRig rig({NoteLane(1)}, performance);
    RhythmSequencer& s = *rig.sequencer;
    for (int clock = 0; clock < kRhythmClockCount; ++clock)
        s.VisitClock(clock);
    // Moves the position away from 0, so that the check after SetHold proves a reset. The NaN that
    // follows ends the host sync, and the visits then clear the flags.
    s.SyncHostPosition(2.0);
    s.SyncHostPosition(std::numeric_limits<double>::quiet_NaN());
    for (int clock = 0; clock < kRhythmClockCount; ++clock)
        s.VisitClock(clock);
    s.SetHold(true);
    EXPECT_DOUBLE_EQ(s.BeatPosition(), 0.0);
    EXPECT_TRUE(s.Clock(kSequenceClock).stop_requested);
    EXPECT_FALSE(s.Clock(0).stop_requested);
    EXPECT_TRUE(s.ClockRuns(kSequenceClock));
    EXPECT_FALSE(s.ClockRuns(0)); // lanes still need held notes
}

TEST(RhythmSequencerState, PatchChangesRestartOrOnlyResetTheCapture)
{
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*change)(RhythmLane&);
        bool restarts;
        bool resetsCapture;
        // Swing the lane starts with; only the NaN case sets it.
        float swing = 0.0f;
    };
    // Changes to a lane's grid, identity or note order restart it. Gate and step value alter what
    // a capture would show but not the grid, so just the capture is emptied. Route depth touches
    // neither. The NaN case changes nothing: NaN is unequal to itself, so a plain comparison of
    // old and new swing would restart the lane on each Apply.
    const Case cases[] = {
        {"length", [](RhythmLane& l) { l.length = 8; }, true, true},
        {"rate", [](RhythmLane& l) { l.rate = 8; }, true, true},
        {"swing", [](RhythmLane& l) { l.swing = 0.2f; }, true, true},
        {"id", [](RhythmLane& l) { l.id = 5; }, true, true},
        {"note direction", [](RhythmLane& l) { l.note_direction = NoteDirection::Down; }, true, true},
        {"gate", [](RhythmLane& l) { l.gate = 0.3f; }, false, true},
        {"step value", [](RhythmLane& l) { l.step[3].value = 0.5f; }, false, true},
        {"route depth", [](RhythmLane& l) { l.route[0].depth = 0.1f; }, false, false},
        {"NaN swing kept", [](RhythmLane&) {}, false, false, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        RhythmLane lane = NoteLane(1);
        lane.swing = c.swing;
        SequencerRig rig({lane});
        RhythmSequencer& s = *rig.sequencer;
        rig.HoldInPressOrder({60});
        for (int clock = 0; clock < kRhythmClockCount; ++clock)
            s.VisitClock(clock);
        // Records a step, so that an empty capture after Apply can only come from a reset.
        s.NextStep(0);
        c.change(rig.patch->rhythm[0]);
        rig.Apply();
        EXPECT_EQ(s.Clock(0).stop_requested, c.restarts) << c.name;
        EXPECT_EQ(s.Clock(0).needs_schedule, c.restarts) << c.name;
        EXPECT_EQ(s.CaptureLane(0).count == 0, c.resetsCapture) << c.name;
    }
}

TEST(RhythmSequencerState, TempoFromThePatch)
{
    SequencerRig rig;
    // Tempo is limited to 1..1000. NaN falls back to 120, not to the limit of 1000 that the round
    // before it left in place.
    for (auto [bpm, tempo] : {std::pair{98.0f, 98.0f}, {0.2f, 1.0f}, {5000.0f, 1000.0f},
                              {std::numeric_limits<float>::quiet_NaN(), 120.0f}}) {
        rig.patch->performance.bpm = bpm;
        rig.Apply();
        EXPECT_FLOAT_EQ(rig.sequencer->Tempo(), tempo) << bpm;
    }
}

TEST(RhythmSequencerState, ResetKeepsSoundingCountsForTheHostToRelease)
{
    SequencerRig rig({NoteLane(1, NoteDirection::ChordRepeat)});
    RhythmSequencer& s = *rig.sequencer;
    rig.HoldInPressOrder({60, 64, 67});
    s.VisitClock(0);
    ASSERT_EQ(s.Clock(0).sounding_count, 3);
    // Reset forgets the held notes and the step, but three notes still sound in the host. The
    // count has to survive, or nothing would tell the host to release them.
    s.Reset();
    EXPECT_EQ(s.Clock(0).sounding_count, 3);
    EXPECT_EQ(s.HeldCount(), 0u);
    EXPECT_EQ(s.Values().step[0], -1);
    // The next visit hands over the count once and then clears it; with no held notes it starts
    // nothing new.
    const RhythmClockVisit visit = s.VisitClock(0);
    EXPECT_EQ(visit.released_count, 3);
    EXPECT_EQ(visit.started.count, 0u);
    EXPECT_EQ(s.Clock(0).sounding_count, 0);
}

// A damaged lane plays exactly as the lane the patch repair makes of it: bounded length, rate,
// octaves, directions and guarded swing, gate, level and step values.
TEST(RhythmDamagedPatch, PlaysAsTheRepairedLane)
{
    struct Case {
        const char* name;
        void (*damage)(RhythmLane&);
    };
    const Case cases[] = {
        {"length 0", [](RhythmLane& l) { l.length = 0; }},
        {"length 200", [](RhythmLane& l) { l.length = 200; }},
        {"rate 0", [](RhythmLane& l) { l.rate = 0; }},
        {"rate 3", [](RhythmLane& l) { l.rate = 3; }},
        {"octaves 0", [](RhythmLane& l) { l.octaves = 0; }},
        {"octaves 9", [](RhythmLane& l) { l.octaves = 9; }},
        {"pattern 7", [](RhythmLane& l) { l.pattern_direction = static_cast<PatternDirection>(7); }},
        {"notes 9", [](RhythmLane& l) { l.note_direction = static_cast<NoteDirection>(9); }},
        {"chord repeat octaves 0",
         [](RhythmLane& l) {
             l.note_direction = NoteDirection::ChordRepeat;
             l.octaves = 0;
         }},
        {"random over 200 steps",
         [](RhythmLane& l) {
             l.pattern_direction = PatternDirection::Random;
             l.length = 200;
         }},
        {"swing 0.7", [](RhythmLane& l) { l.swing = 0.7f; }},
        {"negative swing", [](RhythmLane& l) { l.swing = -0.3f; }},
        {"NaN swing, infinite gate, NaN level",
         [](RhythmLane& l) {
             l.swing = std::numeric_limits<float>::quiet_NaN();
             l.gate = std::numeric_limits<float>::infinity();
             l.level = std::numeric_limits<float>::quiet_NaN();
         }},
        {"step values",
         [](RhythmLane& l) {
             l.step[0].value = -3.0f;
             l.step[1].value = 9.0f;
             l.step[2].value = std::numeric_limits<float>::quiet_NaN();
         }},
    };
    for (const Case& c : cases) {
        // An up and down order over two octaves and a five-step pattern, so the healthy lane
        // differs from what many of the damaged fields produce.
        RhythmLane base = NoteLane(3, NoteDirection::UpDown, 2);
        base.length = 5;
        SequencerRig a({base});
        c.damage(a.patch->rhythm[0]);
        // This rig gets the damaged lane as it is, so the sequencer's own limits have to cope with
        // it.
        a.Apply();
        SequencerRig b({base});
        c.damage(b.patch->rhythm[0]);
        // The same damage, but repaired before Apply. If the limits in the sequencer and those in
        // the repair ever drift apart, the two rigs stop agreeing.
        SanitizeRhythmLanes(b.patch->rhythm);
        b.Apply();
        a.HoldInPressOrder({60, 64, 67});
        b.HoldInPressOrder({60, 64, 67});
        // 150 steps are 30 passes over the five-step pattern, long enough for a slowly growing
        // difference in notes or beats to appear.
        for (int i = 0; i < 150; ++i) {
            const RhythmStepNotes x = a.sequencer->NextStep(0);
            const RhythmStepNotes y = b.sequencer->NextStep(0);
            ASSERT_EQ(Notes(x), Notes(y)) << c.name << " step " << i;
            ASSERT_FLOAT_EQ(x.velocity, y.velocity) << c.name;
            // Beat times are compared exactly, not within a tolerance: both rigs must compute with
            // the same rate, swing and gate, so the results have to be identical.
            ASSERT_EQ(a.sequencer->Clock(0).next_step_beat, b.sequencer->Clock(0).next_step_beat) << c.name;
            ASSERT_EQ(a.sequencer->Clock(0).release_beat, b.sequencer->Clock(0).release_beat) << c.name;
            ASSERT_EQ(a.sequencer->Values().step[0], b.sequencer->Values().step[0]) << c.name;
            ASSERT_FLOAT_EQ(a.sequencer->Values().value[0], b.sequencer->Values().value[0]) << c.name;
        }
        const ArpCapture ca = a.sequencer->CaptureLane(0);
        const ArpCapture cb = b.sequencer->CaptureLane(0);
        // A capture reports the settings it was played with, so these too must be the repaired
        // values and not the raw ones from the damaged lane.
        EXPECT_EQ(ca.cycle_length, cb.cycle_length) << c.name;
        EXPECT_EQ(ca.rate, cb.rate) << c.name;
        EXPECT_EQ(ca.gate, cb.gate) << c.name;
        EXPECT_EQ(ca.swing, cb.swing) << c.name;
    }
}

// The same for the step sequence against the whole-patch repair.
TEST(RhythmDamagedPatch, SequencePlaysAsTheRepairedSequence)
{
    struct Case {
        const char* name;
        // Damages the performance settings in place; it is applied to both rigs so they start from
        // the same fault.
        void (*damage)(PerformanceSettings&);
    };
    const Case cases[] = {
        {"length 250", [](PerformanceSettings& p) { p.sequence_length = 250; }},
        {"rate 0", [](PerformanceSettings& p) { p.sequence_rate = 0; }},
        {"root 200", [](PerformanceSettings& p) { p.sequence_root = 200; }},
        {"swing 3 and NaN gate",
         [](PerformanceSettings& p) {
             p.swing = 3.0f;
             p.gate = std::numeric_limits<float>::quiet_NaN();
         }},
        {"infinite gate and negative swing",
         [](PerformanceSettings& p) {
             p.gate = std::numeric_limits<float>::infinity();
             p.swing = -1.0f;
         }},
        {"step velocities above 127", [](PerformanceSettings& p) { p.step[1].velocity = 255; }},
    };
    for (const Case& c : cases) {
        PerformanceSettings base;
        base.mode = PerformanceMode::Sequence;
        base.sequence_length = 12;
        base.bpm = 120.0f;
        // Mixes notes, rests and offsets from -20 to 19 so that a shifted step is noticed. Step 5
        // is a rest (5 % 3 = 2); step 7 plays with offset 7 - 20 = -13 and velocity 27.
        for (int i = 0; i < kSequenceStepCount; ++i)
            base.step[i] = {i % 3 != 2, static_cast<std::int8_t>(i % 40 - 20), static_cast<std::uint8_t>(20 + i)};
        SequencerRig a({}, base);
        c.damage(a.patch->performance);
        a.Apply();
        SequencerRig b({}, base);
        c.damage(b.patch->performance);
        // Repairs the whole patch, not just its lanes, since the sequence settings are part of the
        // performance block.
        SanitizePatch(*b.patch);
        b.Apply();
        // 300 steps are 25 passes over the 12-step sequence. They also wrap the length 250 case
        // twice, as it runs at 128 steps.
        for (int i = 0; i < 300; ++i) {
            const RhythmStepNotes x = a.sequencer->NextStep(kSequenceClock);
            const RhythmStepNotes y = b.sequencer->NextStep(kSequenceClock);
            ASSERT_EQ(Notes(x), Notes(y)) << c.name << " step " << i;
            ASSERT_FLOAT_EQ(x.velocity, y.velocity) << c.name;
            ASSERT_EQ(a.sequencer->Clock(kSequenceClock).next_step_beat,
                      b.sequencer->Clock(kSequenceClock).next_step_beat)
                << c.name;
            // The release follows from step length and gate, so this is the check that catches a
            // NaN or infinite gate being treated differently by the two sides.
            ASSERT_EQ(a.sequencer->Clock(kSequenceClock).release_beat, b.sequencer->Clock(kSequenceClock).release_beat)
                << c.name;
        }
    }
}
