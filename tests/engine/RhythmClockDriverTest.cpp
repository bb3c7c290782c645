/*
 * Drives the rhythm clocks through a host that records calls, then checks at which sample notes
 * start and release. The host moves its position only when a span is rendered, so an event is
 * stamped with the total of samples rendered before it. Position, sounding notes and sequencer
 * state carry over from one drive call to the next, which lets a test change held notes or the
 * patch between two blocks. Event lists are compared whole, so the order of events at one sample
 * counts too.
 */
#include "engine/RhythmClockDriver.h"
#include "tests/engine/RhythmTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::test::NoteLane;
using kestrune::dsp::test::SequencerRig;

namespace {
struct NoteEvent {
    std::int64_t sample;
    int clock;
    bool on;
    int note;
    bool operator==(const NoteEvent&) const = default;
};

// Stands in for the audio host: remembers which notes each clock started and logs every start
// and release at its sample position.
struct RecordingHost {
    std::int64_t position = 0;
    // Indexed by clock, then slot. A release call passes just a count, so the note numbers have to
    // be kept from the starts.
    std::uint8_t sounding[kRhythmClockCount][kMaxHeldNotes] = {};
    std::vector<NoteEvent> events;
    std::vector<std::int32_t> spans;
    std::vector<float> laneValues;

    void ReleaseRhythmNotes(int clock, std::uint8_t count)
    {
        // Releases slots 0 to count - 1, so it relies on a clock filling its slots from 0 without
        // gaps.
        for (std::uint8_t slot = 0; slot < count; ++slot)
            events.push_back({position, clock, false, sounding[clock][slot]});
    }
    void StartRhythmNote(int clock, std::uint64_t slot, std::uint8_t note, float)
    {
        sounding[clock][slot] = note;
        events.push_back({position, clock, true, note});
    }
    void RenderRhythmSpan(std::int32_t, std::int32_t samples, const RhythmLaneValues& values)
    {
        spans.push_back(samples);
        // Keeps lane 0 alone; the lane tests that read this use a single lane.
        laneValues.push_back(values.value[0]);
        // Moves after the span is logged, so events reported next carry the span's end: after
        // spans of 3000 and 3000 the next start is stamped 6000.
        position += samples;
    }
};
static_assert(RhythmNoteHost<RecordingHost>);

void Drive(SequencerRig& rig, RecordingHost& host, int blocks, std::int32_t blockSamples)
{
    for (int b = 0; b < blocks; ++b)
        DriveRhythmClocks(*rig.sequencer, host, blockSamples);
}

// 120 bpm at 48 kHz: a sixteenth is 6000 samples; gate 0.5 releases after 3000.
RhythmLane HalfGateLane(std::uint32_t id, NoteDirection notes = NoteDirection::Up)
{
    RhythmLane lane = NoteLane(id, notes);
    lane.gate = 0.5f;
    return lane;
}
} // namespace

TEST(RhythmClockDriver, ArpeggioNotesStartAndReleaseOnTheGrid)
{
    SequencerRig rig({HalfGateLane(1)});
    rig.HoldInPressOrder({60, 64});
    RecordingHost host;
    // Neither 3000 nor 6000 is a multiple of 512, so these events fall inside blocks: 3000 lies
    // 440 samples into the sixth block, which begins at 2560.
    Drive(rig, host, 25, 512); // 12800 samples
    const std::vector<NoteEvent> expected = {
        {0, 0, true, 60}, {3000, 0, false, 60}, {6000, 0, true, 64}, {9000, 0, false, 64}, {12000, 0, true, 60},
    };
    EXPECT_EQ(host.events, expected);
    for (std::int32_t span : host.spans)
        EXPECT_TRUE(span >= 1 && span <= 512);
    // One beat is 60 / 120 * 48000 = 24000 samples, the divisor used for beat positions throughout
    // these tests.
    EXPECT_DOUBLE_EQ(rig.sequencer->BeatPosition(), 12800.0 / 24000.0);
}

TEST(RhythmClockDriver, SpansEndAtStepsAndReleasesAndTheLaneValueFollowsTheGate)
{
    RhythmLane lane = HalfGateLane(1);
    lane.notes = false; // a control lane: values only
    lane.step[0].value = 0.5f;
    SequencerRig rig({lane});
    rig.HoldInPressOrder({60});
    RecordingHost host;
    DriveRhythmClocks(*rig.sequencer, host, 7000);
    // The block is cut at the release (3000) and at step 1 (6000), leaving 1000 samples. The value
    // is 0.5 while the gate of step 0 is open, 0 after it closes and 1 once step 1 begins.
    EXPECT_EQ(host.spans, (std::vector<std::int32_t>{3000, 3000, 1000}));
    EXPECT_EQ(host.laneValues, (std::vector<float>{0.5f, 0.0f, 1.0f}));
    EXPECT_TRUE(host.events.empty());
}

TEST(RhythmClockDriver, ReleasingTheLastNoteStopsEveryClockAndThePosition)
{
    SequencerRig rig({NoteLane(1, NoteDirection::ChordRepeat), NoteLane(2)});
    rig.HoldInPressOrder({60, 67});
    RecordingHost host;
    DriveRhythmClocks(*rig.sequencer, host, 1000);
    // With no note left, the next drive call releases at its very first sample, 1000. The host
    // still renders that block, but the beat position stays where the first block ended.
    rig.Hold({});
    DriveRhythmClocks(*rig.sequencer, host, 1000);
    const std::vector<NoteEvent> expected = {
        {0, 0, true, 60}, {0, 0, true, 67}, {0, 1, true, 60},
        {1000, 0, false, 60}, {1000, 0, false, 67}, {1000, 1, false, 60},
    };
    EXPECT_EQ(host.events, expected);
    EXPECT_DOUBLE_EQ(rig.sequencer->BeatPosition(), 1000.0 / 24000.0);
    EXPECT_FALSE(rig.sequencer->Values().active[0]);
    EXPECT_EQ(rig.sequencer->Values().step[1], -1);
}

TEST(RhythmClockDriver, HoldRunsTheSequenceWithoutHeldNotes)
{
    PerformanceSettings performance;
    performance.mode = PerformanceMode::Sequence;
    performance.sequence_length = 2;
    performance.sequence_rate = 8; // 3000 samples a step
    performance.gate = 0.5f;
    performance.step[0] = {true, 0, 100};
    performance.step[1] = {true, 5, 100};
    // No note is held, so the steps play relative to root 60: offsets 0 and 5 give notes 60 and
    // 65.
    SequencerRig rig({NoteLane(1)}, performance);
    rig.sequencer->SetHold(true);
    RecordingHost host;
    // One sample past 6000, so the step that wraps back to index 0 still falls inside the block.
    DriveRhythmClocks(*rig.sequencer, host, 6001);
    const std::vector<NoteEvent> expected = {
        {0, kSequenceClock, true, 60},     {1500, kSequenceClock, false, 60}, {3000, kSequenceClock, true, 65},
        {4500, kSequenceClock, false, 65}, {6000, kSequenceClock, true, 60},
    };
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(rig.sequencer->Values().sequence_step, 0);
}

TEST(RhythmClockDriver, ANewPatchRestartsTheChangedLaneOnTheSameGrid)
{
    SequencerRig rig({HalfGateLane(1)});
    rig.HoldInPressOrder({60});
    RecordingHost host;
    DriveRhythmClocks(*rig.sequencer, host, 7000); // step 1 started at 6000
    rig.patch->rhythm[0].rate = 8;                // eighths of a beat: 3000 samples
    // At 7000 the 3000-sample grid is between step 2 (6000) and step 3 (9000). The lane waits for
    // 9000 instead of starting a note at once, and the old release due at 9000 is replaced by one
    // at 7000.
    rig.Apply();
    DriveRhythmClocks(*rig.sequencer, host, 2001);
    const std::vector<NoteEvent> expected = {
        {0, 0, true, 60}, {3000, 0, false, 60}, {6000, 0, true, 60},
        {7000, 0, false, 60}, // the restart releases at once
        {9000, 0, true, 60},  // step 3 of the new grid
    };
    EXPECT_EQ(host.events, expected);
}

TEST(RhythmClockDriver, NothingHeldLeavesThePositionStill)
{
    SequencerRig rig({NoteLane(1)});
    RecordingHost host;
    DriveRhythmClocks(*rig.sequencer, host, 512);
    EXPECT_EQ(host.spans, (std::vector<std::int32_t>{512}));
    EXPECT_DOUBLE_EQ(rig.sequencer->BeatPosition(), 0.0);
    rig.sequencer->SyncHostPosition(8.0); // a followed transport moves it
    DriveRhythmClocks(*rig.sequencer, host, 480);
    // 480 samples are 0.02 beat, so the position runs on from 8.0 although no note is held.
    EXPECT_DOUBLE_EQ(rig.sequencer->BeatPosition(), 8.02);
}

// While hold runs the sequence without held notes the lanes wait; pressing a note again picks the
// lane up on its grid at the current position instead of replaying every step it missed.
TEST(RhythmClockDriver, ALaneResumingUnderHoldStartsOnTheGridWithoutABurst)
{
    PerformanceSettings performance;
    performance.mode = PerformanceMode::Sequence;
    performance.sequence_length = 1;
    performance.step[0] = {false, 0, 100}; // a silent sequence keeps the position moving
    SequencerRig rig({HalfGateLane(1)}, performance);
    rig.sequencer->SetHold(true);
    rig.HoldInPressOrder({60});
    RecordingHost host;
    DriveRhythmClocks(*rig.sequencer, host, 1000);
    rig.Hold({});
    // Ends at sample 48000, exactly on the sixteenth grid, so the new note starts there at once.
    // The seven grid points from 6000 to 42000 passed without a note and must not show up in the
    // list.
    DriveRhythmClocks(*rig.sequencer, host, 47000); // two beats without notes
    rig.HoldInPressOrder({62});
    DriveRhythmClocks(*rig.sequencer, host, 6001);
    const std::vector<NoteEvent> expected = {
        {0, 0, true, 60}, {1000, 0, false, 60}, {48000, 0, true, 62}, {51000, 0, false, 62}, {54000, 0, true, 62},
    };
    EXPECT_EQ(host.events, expected);
}
