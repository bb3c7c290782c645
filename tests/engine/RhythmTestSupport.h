#pragma once
#include "engine/RhythmSequencer.h"
#include "model/Patch.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kestrune::dsp::test {

// A present note lane as a newly added lane: 16 forward steps at rate 4, every step on at value 1.
inline RhythmLane NoteLane(std::uint32_t id, NoteDirection notes = NoteDirection::Up, std::uint8_t octaves = 1)
{
    RhythmLane lane;
    lane.present = true;
    lane.id = id;
    lane.note_direction = notes;
    lane.octaves = octaves;
    lane.level = 1.0f;
    return lane;
}

// A sequencer running the given lanes (slot 0 first) and step sequence at 120 bpm and 48 kHz.
class SequencerRig {
public:
    explicit SequencerRig(std::initializer_list<RhythmLane> lanes = {}, PerformanceSettings performance = {})
        : sequencer(std::make_unique<RhythmSequencer>()), patch(std::make_unique<Patch>())
    {
        sequencer->Prepare(48000.0);
        int slot = 0;
        for (const RhythmLane& lane : lanes)
            patch->rhythm[slot++] = lane;
        patch->performance = performance;
        Apply();
    }

    void Apply() { sequencer->ApplyPatch(patch->performance, patch->rhythm); }

    // Held notes in ascending note order; orders count presses (larger = later).
    void Hold(std::initializer_list<std::pair<int, int>> notesAndOrders, int reference = -1)
    {
        std::vector<RhythmHeldNote> held;
        for (auto [note, order] : notesAndOrders)
            held.push_back({static_cast<std::uint8_t>(note), static_cast<std::uint64_t>(order)});
        sequencer->SetHeldNotes(held, reference);
    }
    void HoldInPressOrder(std::initializer_list<int> ascendingNotes)
    {
        std::vector<RhythmHeldNote> held;
        std::uint64_t order = 0;
        for (int note : ascendingNotes)
            held.push_back({static_cast<std::uint8_t>(note), ++order});
        sequencer->SetHeldNotes(held, -1);
    }

    // The first note of each of the clock's next `count` steps, -1 for a step without notes.
    std::vector<int> FirstNotes(int clock, int count)
    {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            const RhythmStepNotes step = sequencer->NextStep(clock);
            out.push_back(step.count > 0 ? step.notes[0] : -1);
        }
        return out;
    }

    std::unique_ptr<RhythmSequencer> sequencer;
    std::unique_ptr<Patch> patch;
};

} // namespace kestrune::dsp::test
