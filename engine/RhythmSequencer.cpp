/*
 * Keeps 33 step clocks on one shared beat position and turns due steps into notes to release and
 * start. A caller visits the clocks with VisitClock, renders the span SpanSamples allows, then
 * reports it to AdvanceSamples so that the next visit finds the next event due. Patch, key, hold
 * and transport changes do not stop notes themselves: they set flags in the clocks, and the next
 * visit acts on them. NextStep picks the notes through SequenceStep or LaneStep, which also update
 * outputs_; note lanes without chord repeat log their steps in captures_.
 */
#include "engine/RhythmSequencer.h"

#include "engine/RhythmLaneBounds.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kestrune::dsp {

using namespace rhythm_bounds;

namespace {
bool IsValidClock(int clock) { return clock >= 0 && clock < kRhythmClockCount; }
bool IsValidLane(int lane) { return lane >= 0 && lane < kRhythmLaneCount; }

// A damaged patch may carry NaN; the same bits count as unchanged so it does not restart every block.
bool SameFloat(float a, float b) { return a == b || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// A difference here restarts the lane's clock, so level, gate and step contents are left to
// OutputDiffers: they can change without moving the lane's place in its pattern.
bool TimingDiffers(const RhythmLane& a, const RhythmLane& b)
{
    return a.present != b.present || a.enabled != b.enabled || a.notes != b.notes || a.id != b.id ||
           a.length != b.length || a.rate != b.rate || a.octaves != b.octaves ||
           a.pattern_direction != b.pattern_direction || a.note_direction != b.note_direction ||
           !SameFloat(a.swing, b.swing);
}

bool OutputDiffers(const RhythmLane& a, const RhythmLane& b)
{
    if (!SameFloat(a.level, b.level) || !SameFloat(a.gate, b.gate))
        return true;
    for (int i = 0; i < kRhythmStepCount; ++i)
        if (a.step[i].enabled != b.step[i].enabled || !SameFloat(a.step[i].value, b.step[i].value))
            return true;
    return false;
}

// Step contents and tempo are not compared, so editing them leaves the sequence in place; a
// changed step is heard when the clock next reaches it.
bool SequenceTimingDiffers(const PerformanceSettings& a, const PerformanceSettings& b)
{
    return a.mode != b.mode || a.bars != b.bars || !SameFloat(a.swing, b.swing) ||
           a.sequence_length != b.sequence_length || a.sequence_rate != b.sequence_rate ||
           a.sequence_long_first != b.sequence_long_first;
}

int ClampNote(int note) { return std::clamp(note, 0, 127); }
} // namespace

void RhythmSequencer::Prepare(double sampleRate)
{
    // The finite test has to come first: std::max(NaN, 1.0) returns NaN, which would spread
    // through the beat arithmetic. The floor of 1 keeps the rate usable as a divisor.
    sample_rate_ = std::isfinite(sampleRate) ? std::max(sampleRate, 1.0) : 48000.0;
    ResetAllCaptures();
    Reset();
}

void RhythmSequencer::Reset()
{
    reference_note_ = -1;
    beat_position_ = 0.0;
    host_synced_ = false;
    hold_ = false;
    held_count_ = 0;
    outputs_ = RhythmLaneValues{};
    for (RhythmClock& clock : clocks_) {
        clock.next_step_beat = 0.0;
        clock.release_beat = kNoRhythmReleaseBeats;
        clock.step_index = 0;
        clock.note_counter = 0;
        // sounding_count is left alone above, and this flag makes the next visit hand it back as
        // released_count.
        clock.stop_requested = true;
        clock.needs_schedule = true;
    }
}

void RhythmSequencer::ApplyPatch(const PerformanceSettings& performance,
                                 std::span<const RhythmLane, kRhythmLaneCount> lanes)
{
    // The comparisons need the old settings, so they run before the copies below. A timing change
    // restarts the clock and its capture; an output change drops the capture only, as its steps no
    // longer match the lane.
    for (int n = 0; n < kRhythmLaneCount; ++n) {
        if (TimingDiffers(lanes_[n], lanes[n])) {
            RestartClock(n);
            captures_[n].Reset();
        } else if (OutputDiffers(lanes_[n], lanes[n])) {
            captures_[n].Reset();
        }
    }
    if (SequenceTimingDiffers(performance_, performance))
        RestartClock(kSequenceClock);
    performance_ = performance;
    std::copy(lanes.begin(), lanes.end(), lanes_);
    tempo_ = GuardedClamp(performance.bpm, 1.0f, 1000.0f, 120.0f);
}

void RhythmSequencer::SetHeldNotes(std::span<const RhythmHeldNote> notes, int referenceNote)
{
    const std::uint64_t count = std::min<std::uint64_t>(notes.size(), kMaxHeldNotes);
    const int reference = (count == 0 || referenceNote < 0 || referenceNote > 127) ? -1 : referenceNote;
    if (reference != reference_note_)
        ResetAllCaptures();
    reference_note_ = reference;

    bool same = count == held_count_;
    // The order counts too: the same key pressed again changes the as-played walk and the
    // latest-key root.
    for (std::uint64_t i = 0; same && i < count; ++i)
        same = notes[i].note == held_[i].note && notes[i].order == held_[i].order;
    if (same)
        return;

    // Read before held_count_ is overwritten below.
    const bool wasEmpty = held_count_ == 0;
    if (count > 0)
        ResetAllCaptures();
    // A chord-repeat lane releases its chord; its next step, on the unchanged grid, plays the new one.
    for (int n = 0; n < kRhythmLaneCount; ++n)
        if (lanes_[n].present && LaneNoteDirection(lanes_[n]) == NoteDirection::ChordRepeat)
            clocks_[n].stop_requested = true;
    std::copy_n(notes.begin(), count, held_);
    held_count_ = count;

    // The first note of a phrase starts every pattern from its beginning.
    if (wasEmpty && count > 0 && !hold_) {
        // Without a host the phrase defines beat 0, so step 0 is due at once. With a host the
        // position stays put and the patterns join at the next grid step.
        if (!host_synced_)
            beat_position_ = 0.0;
        RestartAllClocks();
    }
}

void RhythmSequencer::SyncHostPosition(double positionBeats)
{
    if (!std::isfinite(positionBeats) || std::fabs(positionBeats) > 1e9) {
        host_synced_ = false;
        return;
    }
    // More than about two samples away from where the clocks are is a jump of the transport.
    const double jumpBeats = static_cast<double>(tempo_) * 2.1 / (sample_rate_ * 60.0);
    // At 120 BPM and 48000 Hz the limit is 120 * 2.1 / 2880000 = 0.0000875 beats, one sample being
    // about 0.0000417. Smaller differences are simply adopted below, which corrects drift without
    // cutting notes.
    if (!host_synced_ || std::fabs(positionBeats - beat_position_) > jumpBeats)
        RestartAllClocks();
    beat_position_ = positionBeats;
    host_synced_ = true;
}

void RhythmSequencer::SetHold(bool on)
{
    if (on == hold_)
        return;
    hold_ = on;
    if (on && held_count_ == 0 && !host_synced_)
        beat_position_ = 0.0;
    // Lanes keep their clocks, since hold alone does not make them run.
    RestartClock(kSequenceClock);
}

bool RhythmSequencer::IsClockActive(int clock) const
{
    if (IsValidLane(clock))
        return lanes_[clock].present && lanes_[clock].enabled;
    return clock == kSequenceClock && performance_.mode == PerformanceMode::Sequence;
}

RhythmSequencer::ClockTiming RhythmSequencer::TimingOf(int clock) const
{
    // Rates are steps per beat: a rate of 4 gives steps of 0.25 beats.
    if (clock == kSequenceClock)
        return {1.0 / SequenceRate(performance_), SequenceSwing(performance_), SequenceGate(performance_)};
    const RhythmLane& lane = lanes_[clock];
    return {1.0 / LaneRate(lane), LaneSwing(lane), LaneGate(lane)};
}

void RhythmSequencer::ScheduleStep(int clock)
{
    if (!IsValidClock(clock))
        return;
    const ClockTiming timing = TimingOf(clock);
    const RhythmGridStep next = NextRhythmGridStep(beat_position_, timing.stepBeats, timing.swing);
    RhythmClock& c = clocks_[clock];
    c.next_step_beat = next.beat;
    // A position before beat 0 gives a negative index, which wraps here. Its parity survives, the
    // step functions cast it back, and adding 1 to a wrapped -1 gives 0.
    c.step_index = static_cast<std::uint64_t>(next.index);
    c.release_beat = kNoRhythmReleaseBeats;
    c.note_counter = 0;
}

RhythmStepNotes RhythmSequencer::NextStep(int clock)
{
    if (!IsValidClock(clock))
        return {};
    RhythmClock& c = clocks_[clock];
    const std::uint64_t k = c.step_index;
    const RhythmStepNotes step = clock == kSequenceClock ? SequenceStep(k) : LaneStep(clock, k);

    const ClockTiming timing = TimingOf(clock);
    const double duration = RhythmStepDurationBeats(k, timing.stepBeats, timing.swing);
    // Uses the start of the current step, so it must come before next_step_beat moves on. With
    // 0.25-beat steps, swing 0.2 and gate 0.5, an even step lasts 0.2 beats and releases after
    // 0.1.
    c.release_beat = c.next_step_beat + timing.gate * duration;
    c.next_step_beat += duration;
    // Advanced after the step is built, because RecordLaneStep reads step_index as the step being
    // played.
    c.step_index = k + 1;
    return step;
}

RhythmStepNotes RhythmSequencer::SequenceStep(std::uint64_t stepIndex)
{
    RhythmStepNotes out;
    const std::uint64_t i = RhythmStepIndex(static_cast<std::int64_t>(stepIndex), SequenceStepCount(performance_),
                                            PatternDirection::Forward, 0);
    outputs_.sequence_step = static_cast<std::int32_t>(i);
    const PerformanceStep& step = performance_.step[i];
    if (step.enabled && step.velocity > 0) {
        // A note outside the range is pinned, not dropped: root 120 with offset 12 plays 127.
        out.notes[0] = static_cast<std::uint8_t>(ClampNote(SequenceRootNote() + step.note));
        out.count = 1;
        out.velocity = static_cast<float>(std::min<std::uint8_t>(step.velocity, 127)) / 127.0f;
    }
    return out;
}

RhythmStepNotes RhythmSequencer::LaneStep(int lane, std::uint64_t stepIndex)
{
    RhythmStepNotes out;
    const RhythmLane& l = lanes_[lane];
    const std::uint64_t j =
        RhythmStepIndex(static_cast<std::int64_t>(stepIndex), LaneLength(l), LanePatternDirection(l), l.id);
    outputs_.step[lane] = static_cast<std::int32_t>(j);
    outputs_.active[lane] = true;
    const float value = LaneStepValue(l, j);
    outputs_.value[lane] = value;

    const NoteDirection direction = LaneNoteDirection(l);
    if (l.notes && value > 0.0f) {
        RhythmClock& c = clocks_[lane];
        // Counts sounding steps only, so a rest does not skip a note of the arpeggio: on, off, on
        // uses counters 0 and 1.
        const std::uint64_t counter = c.note_counter++;
        if (direction == NoteDirection::ChordRepeat) {
            out = ChordRepeatNotes(lane, counter);
        } else if (held_count_ > 0) {
            out.notes[0] = ArpeggioNote(l, counter);
            out.count = 1;
        }
        out.velocity = value;
    }
    if (l.notes && direction != NoteDirection::ChordRepeat)
        RecordLaneStep(lane, out);
    return out;
}

// Needs at least one held note, because held_count_ is a divisor below; LaneStep checks this
// before calling.
std::uint8_t RhythmSequencer::ArpeggioNote(const RhythmLane& lane, std::uint64_t counter) const
{
    const NoteDirection direction = LaneNoteDirection(lane);
    RhythmHeldNote ordered[kMaxHeldNotes];
    std::copy_n(held_, held_count_, ordered);
    if (direction == NoteDirection::AsPlayed) {
        std::sort(ordered, ordered + held_count_, [](const RhythmHeldNote& a, const RhythmHeldNote& b) {
            return a.order != b.order ? a.order < b.order : a.note < b.note;
        });
    } else {
        std::sort(ordered, ordered + held_count_, [](const RhythmHeldNote& a, const RhythmHeldNote& b) {
            return a.note != b.note ? a.note < b.note : a.order < b.order;
        });
    }
    PatternDirection walk = PatternDirection::Forward;
    if (direction == NoteDirection::Down)
        walk = PatternDirection::Backward;
    else if (direction == NoteDirection::UpDown)
        walk = PatternDirection::PingPong;
    else if (direction == NoteDirection::Random)
        walk = PatternDirection::Random;
    const std::uint64_t range = held_count_ * LaneOctaves(lane);
    // The seed is offset from the one LaneStep uses, so random notes do not simply follow a random
    // pattern order.
    const std::uint64_t w = RhythmStepIndex(static_cast<std::int64_t>(counter), range, walk, lane.id + 123);
    // With 60, 64, 67 held over two octaves, w runs 0..5; w = 4 picks index 1, one octave up: 64 +
    // 12 = 76.
    const int note = ordered[w % held_count_].note + 12 * static_cast<int>(w / held_count_);
    return static_cast<std::uint8_t>(std::min(note, 127));
}

RhythmStepNotes RhythmSequencer::ChordRepeatNotes(int lane, std::uint64_t counter) const
{
    RhythmStepNotes out;
    if (!IsValidLane(lane))
        return out;
    const int shift = 12 * static_cast<int>(counter % LaneOctaves(lanes_[lane]));
    // Marking notes in a table sorts them and merges duplicates in one pass, and keeps count
    // within the 128 entries of notes.
    bool used[128] = {};
    for (std::uint64_t i = 0; i < held_count_; ++i) {
        const int note = held_[i].note + shift;
        if (note < 128)
            used[note] = true;
    }
    for (int note = 0; note < 128; ++note)
        if (used[note])
            out.notes[out.count++] = static_cast<std::uint8_t>(note);
    return out;
}

std::uint8_t RhythmSequencer::SequenceRootNote() const
{
    if (reference_note_ >= 0)
        return static_cast<std::uint8_t>(reference_note_);
    if (held_count_ > 0) {
        const RhythmHeldNote* latest = std::max_element(
            held_, held_ + held_count_, [](const RhythmHeldNote& a, const RhythmHeldNote& b) { return a.order < b.order; });
        return std::min<std::uint8_t>(latest->note, 127);
    }
    return SequenceRoot(performance_);
}

void RhythmSequencer::RecordLaneStep(int lane, const RhythmStepNotes& step)
{
    ArpCaptureStep entry;
    if (step.count > 0) {
        entry.on = true;
        entry.note = step.notes[0];
        // The floor of 1 keeps a very quiet step audible in the capture: 0.002 * 127 rounds to 0
        // but is stored as 1.
        entry.velocity = static_cast<std::uint8_t>(std::clamp<long>(std::lround(step.velocity * 127.0f), 1, 127));
    }
    captures_[lane].Record(lanes_[lane], held_count_, entry, SequenceRootNote(), clocks_[lane].step_index);
}

ArpCapture RhythmSequencer::CaptureLane(int lane) const
{
    if (!IsValidLane(lane) || LaneNoteDirection(lanes_[lane]) == NoteDirection::ChordRepeat)
        return {};
    return captures_[lane].Latest();
}

bool RhythmSequencer::ClockRuns(int clock) const
{
    return IsClockActive(clock) && (held_count_ > 0 || (clock == kSequenceClock && hold_));
}

void RhythmSequencer::ClearClockOutputs(int clock)
{
    if (clock == kSequenceClock) {
        outputs_.sequence_step = -1;
        return;
    }
    outputs_.value[clock] = 0.0f;
    outputs_.active[clock] = false;
    outputs_.step[clock] = -1;
}

RhythmClockVisit RhythmSequencer::VisitClock(int clock)
{
    RhythmClockVisit visit;
    if (!IsValidClock(clock))
        return visit;
    RhythmClock& c = clocks_[clock];
    // Every release of one visit comes before its new step, so they fold into one.
    const auto release = [&] {
        // A second release in the same visit sees a count of 0, so the maximum keeps the first: 3
        // notes stopped, then a new step, still reports 3.
        visit.released_count = std::max(visit.released_count, c.sounding_count);
        c.sounding_count = 0;
    };
    const bool runs = ClockRuns(clock);
    if (c.stop_requested || !runs) {
        release();
        c.stop_requested = false;
        ClearClockOutputs(clock);
        if (!runs) {
            // The position may move on while this clock waits (hold runs the sequence, or the host
            // transport plays); it resumes on its grid instead of replaying every missed step.
            c.needs_schedule = true;
            return visit;
        }
    }
    // A stop without this flag, as for a changed repeated chord, keeps the step times and the note
    // counter.
    if (c.needs_schedule) {
        ScheduleStep(clock);
        c.needs_schedule = false;
    }
    // The position is a sum of rounded spans, so an event may seem a hair in the future when its
    // sample arrives.
    const double due = beat_position_ + kRhythmDueToleranceBeats;
    if (c.release_beat <= due) {
        release();
        c.release_beat = kNoRhythmReleaseBeats;
        // The step number and active flag stay until the next step or stop; just the value falls
        // silent.
        if (clock != kSequenceClock)
            outputs_.value[clock] = 0.0f;
    }
    if (c.next_step_beat <= due) {
        release();
        visit.started = NextStep(clock);
        c.sounding_count = static_cast<std::uint8_t>(visit.started.count);
    }
    return visit;
}

std::int32_t RhythmSequencer::SpanSamples(std::int32_t remaining) const
{
    if (remaining <= 1)
        return std::max(remaining, 0);
    const double samplesPerBeat = sample_rate_ * 60.0 / tempo_;
    double span = remaining;
    for (int clock = 0; clock < kRhythmClockCount; ++clock) {
        if (!ClockRuns(clock))
            continue;
        const RhythmClock& c = clocks_[clock];
        const double untilBeats = std::min(c.next_step_beat, c.release_beat) - beat_position_;
        if (untilBeats < 5e29)
            span = std::min(span, std::clamp(std::ceil(untilBeats * samplesPerBeat - 1e-7), 1.0, span));
    }
    return static_cast<std::int32_t>(span);
}

void RhythmSequencer::AdvanceSamples(std::int32_t samples)
{
    // At 120 BPM and 48000 Hz, 480 samples move the position by 0.02 beats.
    if (held_count_ > 0 || (hold_ && IsClockActive(kSequenceClock)) || host_synced_)
        beat_position_ += static_cast<double>(tempo_) * samples / (60.0 * sample_rate_);
}

void RhythmSequencer::RestartClock(int clock)
{
    // The release waits for the next visit because only VisitClock can report the notes to let go.
    clocks_[clock].stop_requested = true;
    clocks_[clock].needs_schedule = true;
}

void RhythmSequencer::RestartAllClocks()
{
    for (int clock = 0; clock < kRhythmClockCount; ++clock)
        RestartClock(clock);
}

void RhythmSequencer::ResetAllCaptures()
{
    for (RhythmLaneCapture& capture : captures_)
        capture.Reset();
}

} // namespace kestrune::dsp
