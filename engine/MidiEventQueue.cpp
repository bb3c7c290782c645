/*
 * A ring under two indices: Push fills a slot and then publishes it, Drain copies slots and then
 * hands them back. Each event is stamped with its channel's lost count, which IsCurrent compares
 * with the count TakeLostChannels last saw. The reader should drain, then take the lost channels,
 * then test the events; a loss and a push falling between an earlier take and the drain would make
 * a newer event look stale.
 */
#include "engine/MidiEventQueue.h"

namespace kestrune::dsp {
namespace {
int ChannelOf(const MidiEvent& event) { return event.message[0] & 0x0F; }

// Losing these can leave notes hanging: note on/off, sustain, all sound off, reset all
// controllers and all notes off.
bool LossMatters(const MidiEvent& event)
{
    const std::uint8_t status = event.message[0];
    if (status >= 0x80 && status <= 0x9F)
        return true;
    if (status >= 0xB0 && status <= 0xBF) {
        const std::uint8_t controller = event.message[1];
        return controller == 64 || controller == 120 || controller == 121 || controller == 123;
    }
    return false;
}
} // namespace

bool MidiEventQueue::Push(const MidiEvent& event)
{
    const std::lock_guard<std::mutex> lock(writer_mutex_);
    // Relaxed is enough because the mutex already orders the writers.
    const std::uint64_t write = write_index_.load(std::memory_order_relaxed);
    const std::uint64_t next = (write + 1) % kSlotCount;
    // Acquire: the reader has finished copying every slot it has released.
    if (next == read_index_.load(std::memory_order_acquire)) {
        if (LossMatters(event))
            lost_[ChannelOf(event)].fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    MidiEvent& slot = slots_[write];
    slot = event;
    // Stamped after the copy, which would overwrite it. An event stamped 2 stops being current
    // once the reader has seen count 3.
    slot.lost_generation = lost_[ChannelOf(event)].load(std::memory_order_relaxed);
    // Release: the slot is complete before the reader can see the new index.
    write_index_.store(next, std::memory_order_release);
    return true;
}

std::uint64_t MidiEventQueue::Drain(std::span<MidiEvent> out)
{
    std::uint64_t read = read_index_.load(std::memory_order_relaxed);
    // One snapshot bounds the drain: events pushed during the copy wait for the next call.
    const std::uint64_t write = write_index_.load(std::memory_order_acquire);
    std::uint64_t copied = 0;
    while (read != write && copied < out.size()) {
        out[copied++] = slots_[read];
        read = (read + 1) % kSlotCount;
    }
    read_index_.store(read, std::memory_order_release);
    return copied;
}

std::uint16_t MidiEventQueue::TakeLostChannels()
{
    std::uint16_t mask = 0;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const std::uint64_t lost = lost_[channel].load(std::memory_order_acquire);
        if (lost != seen_[channel]) {
            seen_[channel] = lost;
            mask = static_cast<std::uint16_t>(mask | (1u << channel));
        }
    }
    return mask;
}

bool MidiEventQueue::IsCurrent(const MidiEvent& event) const
{
    return event.lost_generation == seen_[ChannelOf(event)];
}

void MidiEventQueue::Clear()
{
    // The lock holds the write index still while the read index catches up; lost counts are kept.
    const std::lock_guard<std::mutex> lock(writer_mutex_);
    read_index_.store(write_index_.load(std::memory_order_relaxed), std::memory_order_release);
}

} // namespace kestrune::dsp
