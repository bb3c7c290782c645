#pragma once
#include "engine/RhythmLaneValues.h"
#include "engine/RhythmSequencer.h"

#include <concepts>
#include <cstdint>

namespace kestrune::dsp {

// What DriveRhythmClocks needs from its host: the engine's note starts and releases, and the
// rendering of one span. The host keeps the note ids of each clock's sounding notes.
template <typename Host>
concept RhythmNoteHost = requires(Host& host, int clock, std::uint8_t count, std::uint64_t slot, std::uint8_t note,
                                  float velocity, std::int32_t offset, std::int32_t samples,
                                  const RhythmLaneValues& values) {
    // Release the first `count` notes the clock started (slots 0..count-1).
    host.ReleaseRhythmNotes(clock, count);
    // Start one note of the clock's new step in `slot` with the step's velocity (0..1).
    host.StartRhythmNote(clock, slot, note, velocity);
    // Hand the lane values to the engine and render `samples` samples from `offset` in the block.
    host.RenderRhythmSpan(offset, samples, values);
};

// Renders sampleCount samples through the sequencer: before each span every clock 0..32 is
// visited in order (stopped, scheduled, released, stepped), the span runs to the earliest
// upcoming step or release among the running clocks (whole samples, at least 1) or to the end,
// and the beat position moves on by the rendered span.
template <RhythmNoteHost Host>
void DriveRhythmClocks(RhythmSequencer& sequencer, Host& host, std::int32_t sampleCount)
{
    std::int32_t rendered = 0;
    while (rendered < sampleCount) {
        for (int clock = 0; clock < kRhythmClockCount; ++clock) {
            const RhythmClockVisit visit = sequencer.VisitClock(clock);
            if (visit.released_count > 0)
                host.ReleaseRhythmNotes(clock, visit.released_count);
            for (std::uint64_t slot = 0; slot < visit.started.count; ++slot)
                host.StartRhythmNote(clock, slot, visit.started.notes[slot], visit.started.velocity);
        }
        const std::int32_t span = sequencer.SpanSamples(sampleCount - rendered);
        host.RenderRhythmSpan(rendered, span, sequencer.Values());
        sequencer.AdvanceSamples(span);
        rendered += span;
    }
}

} // namespace kestrune::dsp
