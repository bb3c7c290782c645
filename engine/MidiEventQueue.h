#pragma once
#include "engine/MidiEvent.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

namespace kestrune::dsp {

// Carries MIDI events from any number of writer threads to the one audio-thread reader: a bounded
// ring that writers fill under a mutex and the reader drains without one. Note, sustain and
// all-notes events refused by a full ring are counted per channel so that the reader can release
// that channel instead of leaving notes hanging.
class MidiEventQueue {
public:
    static constexpr std::uint64_t kSlotCount = 4097; // one slot always stays free
    static constexpr std::uint64_t kCapacity = kSlotCount - 1;
    static constexpr int kChannelCount = 16;

    // Any thread. False when the ring is full.
    bool Push(const MidiEvent& event);
    // Reader only: copies queued events into `out`, oldest first, until empty or full; returns the count.
    std::uint64_t Drain(std::span<MidiEvent> out);
    // Reader only: bit c is set for every channel c that lost events since the previous call.
    std::uint16_t TakeLostChannels();
    // Reader only: false for an event queued before (or while) its channel lost events; such events
    // are skipped because the reader releases that channel as a whole.
    bool IsCurrent(const MidiEvent& event) const;
    // Drops every queued event. Must not run while the reader drains; writers may still push.
    void Clear();

private:
    MidiEvent slots_[kSlotCount] = {};
    std::atomic<std::uint64_t> read_index_{0};  // written by the reader (and Clear)
    std::atomic<std::uint64_t> write_index_{0}; // written under the mutex
    std::atomic<std::uint64_t> lost_[kChannelCount] = {};
    std::uint64_t seen_[kChannelCount] = {};    // the reader's last-seen copy of lost_
    std::mutex writer_mutex_;
};

} // namespace kestrune::dsp
