#pragma once
#include <atomic>
#include <cstdint>

namespace kestrune::desktop {

// Note numbers whose latch the user toggled on screen, from the message thread to the audio
// thread: a single-producer single-consumer ring of 128 entries (127 usable).
class LatchToggleRing {
public:
    static constexpr std::uint32_t kSlots = 128;

    // Message thread: false when the ring is full.
    bool Push(std::uint8_t note)
    {
        const std::uint32_t write = write_.load(std::memory_order_relaxed);
        const std::uint32_t next = (write + 1) % kSlots;
        if (next == read_.load(std::memory_order_acquire))
            return false;
        notes_[write] = note;
        write_.store(next, std::memory_order_release);
        return true;
    }

    // Audio thread: calls onNote for every queued note in order.
    template <typename OnNote>
    void PopAll(OnNote&& onNote)
    {
        std::uint32_t read = read_.load(std::memory_order_relaxed);
        const std::uint32_t write = write_.load(std::memory_order_acquire);
        while (read != write) {
            onNote(notes_[read]);
            read = (read + 1) % kSlots;
        }
        read_.store(read, std::memory_order_release);
    }

    // Audio thread: forgets everything queued.
    void Drain() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

private:
    std::uint8_t notes_[kSlots] = {};
    std::atomic<std::uint32_t> read_{0};
    std::atomic<std::uint32_t> write_{0};
};

} // namespace kestrune::desktop
