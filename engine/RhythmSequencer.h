#pragma once
#include "engine/RhythmLaneCapture.h"
#include "engine/RhythmLaneValues.h"
#include "engine/RhythmTiming.h"
#include "model/ArpCapture.h"
#include "model/Patch.h"
#include "model/Rhythm.h"

#include <cstdint>
#include <span>

namespace kestrune::dsp {

inline constexpr int kRhythmClockCount = kRhythmLaneCount + 1; // 32 lanes, then the step sequence
inline constexpr int kSequenceClock = kRhythmLaneCount;
inline constexpr int kMaxHeldNotes = 128;

// One step clock on the shared beat timeline.
struct RhythmClock {
    double next_step_beat = 0.0;
    double release_beat = kNoRhythmReleaseBeats;
    std::uint64_t step_index = 0;   // counted from beat 0 on the clock's grid
    std::uint64_t note_counter = 0; // note steps a lane has played since it was scheduled
    std::uint8_t sounding_count = 0; // notes the host started for the current step
    bool stop_requested = false;
    bool needs_schedule = true;
};

// A held key as the host passes it: later presses have larger orders.
struct RhythmHeldNote {
    std::uint8_t note = 0;
    std::uint64_t order = 0;
};

// What one step asks the host to play; all notes share one velocity (0..1).
struct RhythmStepNotes {
    std::uint8_t notes[kMaxHeldNotes] = {};
    std::uint64_t count = 0;
    float velocity = 0.0f;
};

// One clock's turn before a span: the host first releases the clock's released_count sounding
// notes, then starts every note of started.
struct RhythmClockVisit {
    std::uint8_t released_count = 0;
    RhythmStepNotes started;
};

// Runs the 32 rhythm lanes and the performance step sequence on the audio thread. It only decides
// what sounds when; DriveRhythmClocks (RhythmClockDriver.h) turns that into notes and spans.
// Fixed-size, allocation-free and lock-free; one thread only.
class RhythmSequencer {
public:
    RhythmSequencer() = default;

    // New sample rate: every lane capture starts over, then Reset.
    void Prepare(double sampleRate);
    // Silence at beat 0. Sounding counts stay so the host can still release those notes.
    void Reset();
    // Adopts the patch's step sequence settings and lanes; restarts the clocks whose timing or
    // note choice changed.
    void ApplyPatch(const PerformanceSettings& performance, std::span<const RhythmLane, kRhythmLaneCount> lanes);
    // Held notes in ascending note order (at most 128 are taken) and the reference note
    // (0..127, or -1 for none).
    void SetHeldNotes(std::span<const RhythmHeldNote> notes, int referenceNote);
    // The host transport's position in beats; not finite or beyond 1e9 ends host sync.
    void SyncHostPosition(double positionBeats);
    // The host gives no transport position for this block: the position runs on by itself.
    void EndHostSync() { host_synced_ = false; }
    void SetHold(bool on);

    bool IsClockActive(int clock) const;
    // Places the clock's next step on its grid at or after the beat position.
    void ScheduleStep(int clock);
    // The notes of the clock's next step; advances the clock by one step.
    RhythmStepNotes NextStep(int clock);
    // What a lane played lately (its latest cycle, oldest first); a default capture for a lane
    // index outside 0..31 or a chord-repeat lane.
    ArpCapture CaptureLane(int lane) const;

    // Every held note raised by 12 * (counter mod octaves), ascending, without repeats or notes above 127.
    RhythmStepNotes ChordRepeatNotes(int lane, std::uint64_t counter) const;
    // The note a sequence step is relative to: the reference note, else the latest pressed held
    // note, else the sequence's own root.
    std::uint8_t SequenceRootNote() const;

    // Clock visit and span bookkeeping for DriveRhythmClocks.
    // A clock runs while it is active and has something to play.
    bool ClockRuns(int clock) const;
    // Stops, schedules, releases and steps the clock as its times are due.
    RhythmClockVisit VisitClock(int clock);
    // Samples until the earliest step or release of a running clock (at least 1), at most remaining.
    std::int32_t SpanSamples(std::int32_t remaining) const;
    // Moves the beat position on by a rendered span when notes are held, hold runs the active
    // sequence, or the host transport is followed; otherwise the position stands still.
    void AdvanceSamples(std::int32_t samples);

    const RhythmClock& Clock(int clock) const { return clocks_[clock]; } // clock 0..32
    const RhythmLaneValues& Values() const { return outputs_; }
    double BeatPosition() const { return beat_position_; }
    double SampleRate() const { return sample_rate_; }
    float Tempo() const { return tempo_; }
    bool IsHostSynced() const { return host_synced_; }
    bool Hold() const { return hold_; }
    std::uint64_t HeldCount() const { return held_count_; }
    int ReferenceNote() const { return reference_note_; }
    const PerformanceSettings& Performance() const { return performance_; }
    std::span<const RhythmLane, kRhythmLaneCount> Lanes() const { return lanes_; }

private:
    struct ClockTiming {
        double stepBeats;
        double swing;
        double gate;
    };
    ClockTiming TimingOf(int clock) const;
    void RestartClock(int clock);
    void RestartAllClocks();
    void ResetAllCaptures();
    void ClearClockOutputs(int clock);
    RhythmStepNotes SequenceStep(std::uint64_t stepIndex);
    RhythmStepNotes LaneStep(int lane, std::uint64_t stepIndex);
    std::uint8_t ArpeggioNote(const RhythmLane& lane, std::uint64_t counter) const;
    void RecordLaneStep(int lane, const RhythmStepNotes& step);

    RhythmLaneCapture captures_[kRhythmLaneCount];
    double sample_rate_ = 48000.0;
    double beat_position_ = 0.0;
    bool host_synced_ = false;
    bool hold_ = false;
    PerformanceSettings performance_;
    float tempo_ = 120.0f;
    RhythmLane lanes_[kRhythmLaneCount];
    RhythmClock clocks_[kRhythmClockCount] = {};
    RhythmHeldNote held_[kMaxHeldNotes] = {};
    std::uint64_t held_count_ = 0;
    int reference_note_ = -1;
    RhythmLaneValues outputs_;
};

} // namespace kestrune::dsp
