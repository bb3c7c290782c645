/*
 * Sums processing time and audio time block by block and turns the sums into load figures that
 * another thread can read without a lock. Update gathers in plain members owned by the writing
 * thread, and WriteFields brackets every change to the published atomics. Read copies those
 * atomics and drops the copy if a write began or ended meanwhile.
 */
#include "host/AudioLoadStats.h"

#include <algorithm>

namespace kestrune::desktop {

// Calls must not overlap: two writers at once could make the count even while fields are still
// changing.
template <typename Write>
void LoadStatistics::WriteFields(Write&& write)
{
    sequence_.fetch_add(1); // odd: a reader that sees it reports zeros
    write();
    sequence_.fetch_add(1);
}

// Leaves overrunAccumulator_ alone, because overruns are a running total that only Reset clears.
void LoadStatistics::ClearAccumulators()
{
    processingSeconds_ = 0.0;
    blockSeconds_ = 0.0;
    peakAccumulator_ = 0.0f;
}

void LoadStatistics::Reset(int blockSize)
{
    WriteFields([&] {
        averageLoad_.store(0.0f, std::memory_order_release);
        peakLoad_.store(0.0f, std::memory_order_release);
        overruns_.store(0, std::memory_order_release);
        active_.store(false, std::memory_order_release);
        blockSize_.store(blockSize, std::memory_order_release);
    });
    ClearAccumulators();
    overrunAccumulator_ = 0;
}

void LoadStatistics::Update(double elapsedSeconds, int numSamples, double sampleRate, double nowSeconds)
{
    // Written as a negation so that a NaN rate is refused too; either bad value would spoil the
    // division below.
    if (numSamples <= 0 || !(sampleRate > 0.0))
        return;
    // For example, 512 samples at 48000 Hz last about 10.7 ms, so 4 ms of work is a load of about
    // 0.375, and the tenth such block passes 0.1 s and publishes.
    const double duration = numSamples / sampleRate;
    processingSeconds_ += elapsedSeconds;
    blockSeconds_ += duration;
    peakAccumulator_ = std::max(peakAccumulator_, static_cast<float>(elapsedSeconds / duration));
    if (elapsedSeconds > duration)
        ++overrunAccumulator_;
    if (blockSeconds_ < kPublishIntervalSeconds)
        return;
    WriteFields([&] {
        // Dividing the sums weights each block by its length, unlike a mean of the blocks' own
        // ratios.
        averageLoad_.store(static_cast<float>(processingSeconds_ / blockSeconds_), std::memory_order_release);
        peakLoad_.store(peakAccumulator_, std::memory_order_release);
        overruns_.store(overrunAccumulator_, std::memory_order_release);
        blockSize_.store(numSamples, std::memory_order_release);
        publishSeconds_.store(nowSeconds, std::memory_order_release);
        active_.store(true, std::memory_order_release);
    });
    ClearAccumulators();
}

void LoadStatistics::Deactivate()
{
    WriteFields([&] { active_.store(false, std::memory_order_release); });
}

void LoadStatistics::DeactivateAndClear()
{
    Deactivate();
    ClearAccumulators();
}

AudioLoadStats LoadStatistics::Read(double sampleRate, double nowSeconds) const
{
    const int before = sequence_.load();
    if ((before & 1) != 0)
        return {};
    // Release stores and acquire loads of the fields: a reader that sees a field of a write that
    // began after `before` also sees that write's odd count in the re-check below.
    AudioLoadStats stats;
    stats.averageLoad = averageLoad_.load(std::memory_order_acquire);
    stats.peakLoad = peakLoad_.load(std::memory_order_acquire);
    stats.overruns = overruns_.load(std::memory_order_acquire);
    stats.blockSize = blockSize_.load(std::memory_order_acquire);
    stats.active = active_.load(std::memory_order_acquire);
    const double published = publishSeconds_.load(std::memory_order_acquire);
    // Catches a write that ran completely between the two loads: the count is even again but two
    // higher.
    if (sequence_.load() != before)
        return {};
    if (stats.active) {
        // Without a valid rate the limit is 0.5 s; 24000-sample blocks at 48000 Hz raise it to 1
        // s.
        const double blockSeconds = sampleRate > 0.0 ? stats.blockSize / sampleRate : 0.0;
        if (nowSeconds - published > std::max(2.0 * blockSeconds, 0.5))
            stats.active = false;
    }
    return stats;
}

} // namespace kestrune::desktop
