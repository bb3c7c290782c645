#pragma once
#include "host/TripleBuffer.h"
#include "model/Patch.h"

#include <atomic>
#include <cstdint>

namespace kestrune::desktop {

struct PatchHandoverSlot {
    dsp::Patch patch;
    std::uint64_t sequence = 0;
};

// Carries patches from the message thread to the audio thread in the order they were queued: a
// ring of 64 slots (at most 63 patches waiting) and, once the ring is full or a triple-buffer
// hand-over is still outstanding, a triple buffer that keeps only the newest patch. Every patch
// after an outstanding triple-buffer patch goes the same way until the audio side has applied
// it, so a ring patch is never newer than the triple-buffer patch applied with it.
class PatchHandover {
public:
    static constexpr std::uint64_t kRingSlots = 64;

    // Message thread.
    void Queue(const dsp::Patch& patch);

    // Audio thread: copies every waiting patch, oldest first, into `current` and calls
    // onPatch(current) after each. Returns true when anything was waiting.
    template <typename OnPatch>
    bool TakePending(dsp::Patch& current, OnPatch&& onPatch);

private:
    dsp::Patch ring_[kRingSlots] = {};
    std::atomic<std::uint64_t> ringRead_{0};  // written by the audio thread
    std::atomic<std::uint64_t> ringWrite_{0}; // written by the message thread
    TripleBuffer<PatchHandoverSlot> newest_;
    std::atomic<std::uint64_t> publishedSequence_{0}; // written by the message thread
    std::atomic<std::uint64_t> consumedSequence_{0};  // written by the audio thread
};

template <typename OnPatch>
bool PatchHandover::TakePending(dsp::Patch& current, OnPatch&& onPatch)
{
    // Taken before the ring is read: the ring only fills while no triple-buffer patch is
    // outstanding, so whatever the ring holds now is older than this one.
    const bool tookNewest = newest_.Take();
    std::uint64_t read = ringRead_.load(std::memory_order_relaxed);
    const std::uint64_t write = ringWrite_.load(std::memory_order_acquire);
    const bool tookRing = read != write;
    while (read != write) {
        current = ring_[read];
        onPatch(current);
        read = (read + 1) % kRingSlots;
        ringRead_.store(read, std::memory_order_release);
    }
    if (tookNewest) {
        current = newest_.Latest().patch;
        onPatch(current);
        consumedSequence_.store(newest_.Latest().sequence, std::memory_order_release);
    }
    return tookRing || tookNewest;
}

} // namespace kestrune::desktop
