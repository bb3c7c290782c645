/*
 * Steps a rhythm sequencer by hand and checks what it records of a lane. RhythmCaptureCycleSteps
 * gives the number of steps after which pattern and notes repeat together; CaptureLane returns the
 * latest steps up to that length, oldest first, with a header describing the lane.
 * ApplyArpCaptureToSequence then writes such a capture into a patch, provided that the lane still
 * matches. In most tests notes must be held and NextStep called before there is anything to
 * capture.
 */
#include "engine/RhythmLaneCapture.h"
#include "engine/RhythmSequencer.h"
#include "model/RhythmLanes.h"
#include "tests/engine/RhythmTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrune::dsp;
using kestrune::dsp::test::NoteLane;
using kestrune::dsp::test::SequencerRig;

namespace {
// A forward lane of 8 steps of which 6 sound.
RhythmLane SixOfEight()
{
    // The argument is the lane's id, which the header test finds again as lane_id 4.
    RhythmLane lane = NoteLane(4);
    lane.length = 8;
    // A step rests when it is disabled or when its value is 0; this lane has one of each.
    lane.step[2].enabled = false;
    lane.step[5].value = 0.0f;
    return lane;
}
} // namespace

// The walk through the notes moves on only at sounding steps. With 6 of them and 4 notes, pattern
// and walk meet again after 4 / gcd(6, 4) = 2 passes, hence 16 steps.
TEST(RhythmCaptureCycle, PatternAndNoteWalkCombined)
{
    struct Case {
        const char* name;
        RhythmLane lane;
        std::uint64_t held;
        std::uint64_t cycle;
    };
    RhythmLane swung = NoteLane(1);
    swung.length = 3;
    // Swing alternates long and short steps, so a cycle of 3 begins its second pass on the other
    // kind and repeats fully only after 6.
    swung.swing = 0.2f;
    RhythmLane unswungOdd = swung;
    unswungOdd.swing = 0.0f;
    RhythmLane upDown = NoteLane(1, NoteDirection::UpDown, 2);
    upDown.length = 4;
    RhythmLane pingPong = NoteLane(1);
    pingPong.length = 4;
    // The end steps are not played twice, so 4 steps give a period of 2 * 4 - 2 = 6.
    pingPong.pattern_direction = PatternDirection::PingPong;
    RhythmLane random = NoteLane(1, NoteDirection::Random);
    random.length = 5;
    RhythmLane silent = NoteLane(1);
    silent.length = 4;
    silent.level = 0.0f;
    // 4 held notes over 4 octaves make a walk of 16, which shares no factor with 63. The cycle is
    // therefore 1024 steps; this function does not cut it to what a capture can hold.
    RhythmLane huge = NoteLane(1, NoteDirection::Up, 4);
    huge.length = 64;
    huge.step[0].enabled = false; // 63 sounding steps
    const Case cases[] = {
        {"2 held notes", SixOfEight(), 2, 8},  // 8 * 2 / gcd(6, 2)
        {"3 held notes", SixOfEight(), 3, 8},  // 8 * 3 / gcd(6, 3)
        {"4 held notes", SixOfEight(), 4, 16}, // 8 * 4 / gcd(6, 4)
        {"odd cycle unswung", unswungOdd, 1, 3},
        {"swing doubles an odd cycle", swung, 1, 6},
        {"up and down walks 2m - 2", upDown, 3, 20}, // m = 6 -> 10; 4 * 10 / gcd(4, 10)
        {"ping-pong period", pingPong, 1, 6},
        {"random has no cycle beyond the pattern", random, 3, 5},
        {"no sounding step", silent, 2, 4},
        {"beyond a capture", huge, 4, 64 * 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RhythmCaptureCycleSteps(c.lane, c.held), c.cycle) << c.name;
}

TEST(RhythmCapture, HeaderComesFromTheLaneAtTheFirstRecordedStep)
{
    RhythmLane lane = SixOfEight();
    lane.rate = 8;
    lane.gate = 0.4f;
    lane.swing = 0.1f;
    SequencerRig rig({lane});
    // Each pair is a note and its press order. Note 64 was pressed last and becomes the root,
    // although the upward walk starts on 60.
    rig.Hold({{60, 1}, {64, 3}, {67, 2}});
    rig.sequencer->NextStep(0);
    const ArpCapture capture = rig.sequencer->CaptureLane(0);
    // One step has been played, so the count is 1 while the cycle length already gives the full 8.
    EXPECT_EQ(capture.count, 1u);
    EXPECT_EQ(capture.cycle_length, 8u);
    EXPECT_EQ(capture.lane_id, 4u);
    EXPECT_EQ(capture.rate, 8);
    EXPECT_FLOAT_EQ(capture.gate, 0.4f);
    EXPECT_FLOAT_EQ(capture.swing, 0.1f);
    EXPECT_EQ(capture.root, 64); // the latest pressed note
    EXPECT_FALSE(capture.random);
    EXPECT_FALSE(capture.overflow);
    EXPECT_TRUE(capture.steps[0].on);
    EXPECT_EQ(capture.steps[0].note, 60);
    EXPECT_EQ(capture.steps[0].velocity, 127);
}

TEST(RhythmCapture, OverflowAbove128StepsIsCut)
{
    RhythmLane lane = NoteLane(1, NoteDirection::Up, 4);
    lane.length = 64;
    lane.step[0].enabled = false;
    SequencerRig rig({lane});
    rig.HoldInPressOrder({48, 50, 52, 55});
    // More than the 128 steps a capture holds, so the count reaches its limit too.
    for (int i = 0; i < 300; ++i)
        rig.sequencer->NextStep(0);
    const ArpCapture capture = rig.sequencer->CaptureLane(0);
    EXPECT_TRUE(capture.overflow);
    EXPECT_EQ(capture.cycle_length, 128u);
    EXPECT_EQ(capture.count, 128u);
}

TEST(RhythmCapture, LatestCycleOldestFirst)
{
    // 8 sounding steps over 3 notes repeat after 24 steps.
    RhythmLane lane = NoteLane(2);
    lane.length = 8;
    lane.swing = 0.1f;
    struct Case {
        int steps;
        std::uint64_t count;
        bool longFirst;
    };
    // After 200 steps the latest 24 begin at step 176, after 201 at step 177. An odd start turns
    // the swing around, which long_first reports. After 10 steps the cycle is incomplete and the
    // capture begins at step 0.
    for (const Case c : {Case{200, 24, false}, Case{201, 24, true}, Case{10, 10, false}}) {
        SequencerRig rig({lane});
        rig.HoldInPressOrder({60, 64, 67});
        for (int i = 0; i < c.steps; ++i)
            rig.sequencer->NextStep(0);
        const ArpCapture capture = rig.sequencer->CaptureLane(0);
        ASSERT_EQ(capture.cycle_length, 24u);
        ASSERT_EQ(capture.count, c.count) << c.steps;
        EXPECT_EQ(capture.long_first, c.longFirst) << c.steps;
        const int notes[3] = {60, 64, 67};
        const int first = c.steps - static_cast<int>(c.count);
        for (std::uint64_t i = 0; i < c.count; ++i) {
            EXPECT_TRUE(capture.steps[i].on);
            // Step 176 is the third note of the walk, as 176 % 3 = 2, so that capture opens on 67.
            EXPECT_EQ(capture.steps[i].note, notes[(first + i) % 3]) << c.steps << " step " << i;
        }
        for (std::uint64_t i = c.count; i < 128; ++i)
            EXPECT_FALSE(capture.steps[i].on);
    }
}

TEST(RhythmCapture, RandomLaneIsMarkedAndOutOfRangeLanesAreEmpty)
{
    RhythmLane lane = NoteLane(1);
    lane.pattern_direction = PatternDirection::Random;
    SequencerRig rig({lane});
    rig.HoldInPressOrder({60});
    rig.sequencer->NextStep(0);
    EXPECT_TRUE(rig.sequencer->CaptureLane(0).random);
    // An index outside the lanes yields an empty capture whose header holds root 60 and rate 4.
    for (int bad : {-1, 32, 63}) {
        const ArpCapture capture = rig.sequencer->CaptureLane(bad);
        EXPECT_EQ(capture.count, 0u);
        EXPECT_EQ(capture.root, 60);
        EXPECT_EQ(capture.rate, 4);
    }
}

TEST(RhythmCapture, PrepareStartsEveryCaptureOverButResetKeepsThem)
{
    SequencerRig rig({NoteLane(1)});
    rig.HoldInPressOrder({60});
    rig.sequencer->NextStep(0);
    rig.sequencer->Reset();
    EXPECT_EQ(rig.sequencer->CaptureLane(0).count, 1u);
    rig.sequencer->Prepare(44100.0);
    EXPECT_EQ(rig.sequencer->CaptureLane(0).count, 0u);
}

// A capture is written into the step sequence only while it still describes its lane.
TEST(RhythmCapture, AFreshCaptureBecomesTheSequenceAndAStaleOneIsRefused)
{
    SequencerRig rig({SixOfEight()});
    rig.HoldInPressOrder({60, 64});
    for (int i = 0; i < 20; ++i)
        rig.sequencer->NextStep(0);
    const ArpCapture capture = rig.sequencer->CaptureLane(0);
    ASSERT_EQ(capture.count, 8u);

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(Patch&);
        bool applied;
    };
    const Case cases[] = {
        {"unchanged lane", [](Patch&) {}, true},
        {"lane renumbered", [](Patch& p) { p.rhythm[0].id = 99; }, false},
        {"lane switched to chord repeat", [](Patch& p) { p.rhythm[0].note_direction = NoteDirection::ChordRepeat; }, false},
        {"lane removed", [](Patch& p) { p.rhythm[0].present = false; }, false},
    };
    for (const Case& c : cases) {
        // A new copy for each row, so neither a change nor an applied capture reaches the next
        // one.
        Patch patch = *rig.patch;
        c.change(patch);
        EXPECT_EQ(ApplyArpCaptureToSequence(patch, 0, capture), c.applied) << c.name;
    }

    Patch patch = *rig.patch;
    ASSERT_TRUE(ApplyArpCaptureToSequence(patch, 0, capture));
    EXPECT_EQ(patch.performance.sequence_length, 8);
    EXPECT_EQ(patch.performance.sequence_root, 64);
    // The latest cycle is steps 12..19, pattern steps 4, 5, 6, 7, 0, 1, 2, 3 (5 and 2 rest); nine
    // notes sounded before it, so it starts on 64 and alternates.
    const int expected[8] = {0, 999, -4, 0, -4, 0, 999, -4}; // offsets from root 64; 999 = rest
    // A rest is checked only for being disabled; its note is left open.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(patch.performance.step[i].enabled, expected[i] != 999) << i;
        if (expected[i] != 999) {
            EXPECT_EQ(patch.performance.step[i].note, expected[i]) << i;
        }
    }

    // A capture taken after the lane changed starts over and holds nothing to apply.
    rig.patch->rhythm[0].id = 99;
    // Passes the renumbered lane on to the sequencer. The patch copied below has id 99 as well, so
    // the refusal comes from the empty capture and not from a mismatched id.
    rig.Apply();
    Patch changed = *rig.patch;
    EXPECT_FALSE(ApplyArpCaptureToSequence(changed, 0, rig.sequencer->CaptureLane(0)));
}
