/*
 * Chooses a path for each patch: the ring keeps them all, the triple buffer just the latest, and
 * the ring is used only once TakePending has acknowledged the last published sequence.
 */
#include "host/PatchHandover.h"

namespace kestrune::desktop {

void PatchHandover::Queue(const dsp::Patch& patch)
{
    const std::uint64_t published = publishedSequence_.load(std::memory_order_relaxed);
    // A stale consumed sequence only sends one more patch through the triple buffer.
    const bool noneOutstanding = published == consumedSequence_.load(std::memory_order_acquire);
    const std::uint64_t write = ringWrite_.load(std::memory_order_relaxed);
    const std::uint64_t next = (write + 1) % kRingSlots;
    // One slot stays empty: with write at 63 and read at 0, next is 0 and the ring counts as full.
    if (noneOutstanding && next != ringRead_.load(std::memory_order_acquire)) {
        ring_[write] = patch;
        ringWrite_.store(next, std::memory_order_release);
        return;
    }
    PatchHandoverSlot& slot = newest_.WriteSlot();
    slot.patch = patch;
    slot.sequence = published + 1;
    publishedSequence_.store(published + 1, std::memory_order_relaxed);
    newest_.Publish();
}

} // namespace kestrune::desktop
