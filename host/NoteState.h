#pragma once
#include "engine/synth/NoteExpression.h"
#include "host/HostStatus.h"

#include <cstdint>

namespace kestrune::desktop {

// One key of one channel on the manual (non-rhythm) path. A key is down while it is held (the
// finger is on it), latched or sustained by the pedal.
struct KeyState {
    std::uint32_t noteId = 0; // the engine voice started for this key; 0 = none
    bool held = false;
    bool latched = false;
    bool sustained = false;
    std::uint64_t stamp = 0; // note stamp of the last press or toggle; larger = newer
    float velocity = 0.0f;   // of the last press, 0..1

    bool IsDown() const { return held || latched || sustained; }
    // Up, without touching the voice.
    void ClearFlags()
    {
        held = latched = sustained = false;
        stamp = 0;
    }
};

// A channel's pitch wheel and its bend-range registered parameter.
struct ChannelState {
    int wheel = 8192;          // 0..16383, centre 8192
    int bendRangeSemitones = 2; // 0..96
    int bendRangeCents = 0;    // 0..99
    std::uint8_t rpnMsb = 127; // 127 = no parameter selected
    std::uint8_t rpnLsb = 127;

    bool PitchBendRangeSelected() const { return rpnMsb == 0 && rpnLsb == 0; }
};

// The wheel's bend in semitones: full down is exactly -(range + cents / 100), full up exactly +.
inline float PitchWheelToSemitones(const ChannelState& state)
{
    const float range = static_cast<float>(state.bendRangeSemitones) + static_cast<float>(state.bendRangeCents) * 0.01f;
    const int offset = state.wheel - 8192;
    return static_cast<float>(offset) / (offset < 0 ? 8192.0f : 8191.0f) * range;
}

// The 16 newest note ids started on a channel, for the all-sound-off controller.
class NoteIdRing {
public:
    static constexpr int kSize = 16;

    void Push(std::uint32_t id)
    {
        ids_[position_] = id;
        position_ = (position_ + 1) % kSize;
    }
    void Clear()
    {
        for (std::uint32_t& id : ids_)
            id = 0;
        position_ = 0;
    }
    template <typename OnId>
    void ForEach(OnId&& onId) const
    {
        for (std::uint32_t id : ids_)
            if (id != 0)
                onId(id);
    }

private:
    std::uint32_t ids_[kSize] = {};
    int position_ = 0;
};

struct ChannelNotes {
    KeyState key[kMidiNoteCount] = {};
    bool sustainPedal = false;
    dsp::NoteExpression expression;
    ChannelState state;
    NoteIdRing newest;
};

// The chord latched from the chord keyboard: its notes play like a 17th channel with velocity
// 0.82 and channel 1's expression.
struct ChordLatch {
    static constexpr float kVelocity = 0.82f;

    bool chordMode = false;
    std::uint8_t root = 0;
    std::uint64_t stamp = 0; // note stamp when the chord arrived
    bool member[kMidiNoteCount] = {};
    std::uint64_t noteStamp[kMidiNoteCount] = {};
    std::uint32_t noteId[kMidiNoteCount] = {};

    void ClearMembers()
    {
        for (bool& m : member)
            m = false;
        chordMode = false;
    }
};

} // namespace kestrune::desktop
