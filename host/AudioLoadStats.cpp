#include "host/AudioLoadStats.h"

#include <algorithm>

namespace kestrune::desktop {

template <typename Write>
void LoadStatistics::WriteFields(Write&& write)
{
    sequence_.fetch_add(1); // odd: a reader that sees it reports zeros
    write();
    sequence_.fetch_add(1);
}

void LoadStatistics::ClearAccumulators()
{
    processingSeconds_ = 0.0;
    blockSeconds_ = 0.0;
    peakAccumulator_ = 0.0f;
}

void LoadStatistics::Reset(int blockSize)
{
    WriteFields([&] {
        averageLoad_.store(0.0f, std::memory_order_relaxed);
        peakLoad_.store(0.0f, std::memory_order_relaxed);
        overruns_.store(0, std::memory_order_relaxed);
        active_.store(false, std::memory_order_relaxed);
        blockSize_.store(blockSize, std::memory_order_relaxed);
    });
    ClearAccumulators();
    overrunAccumulator_ = 0;
}

void LoadStatistics::Update(double elapsedSeconds, int numSamples, double sampleRate, double nowSeconds)
{
    if (numSamples <= 0 || !(sampleRate > 0.0))
        return;
    const double duration = numSamples / sampleRate;
    processingSeconds_ += elapsedSeconds;
    blockSeconds_ += duration;
    peakAccumulator_ = std::max(peakAccumulator_, static_cast<float>(elapsedSeconds / duration));
    if (elapsedSeconds > duration)
        ++overrunAccumulator_;
    if (blockSeconds_ < kPublishIntervalSeconds)
        return;
    WriteFields([&] {
        averageLoad_.store(static_cast<float>(processingSeconds_ / blockSeconds_), std::memory_order_relaxed);
        peakLoad_.store(peakAccumulator_, std::memory_order_relaxed);
        overruns_.store(overrunAccumulator_, std::memory_order_relaxed);
        blockSize_.store(numSamples, std::memory_order_relaxed);
        publishSeconds_.store(nowSeconds, std::memory_order_relaxed);
        active_.store(true, std::memory_order_relaxed);
    });
    ClearAccumulators();
}

void LoadStatistics::Deactivate()
{
    WriteFields([&] { active_.store(false, std::memory_order_relaxed); });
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
    AudioLoadStats stats;
    stats.averageLoad = averageLoad_.load(std::memory_order_relaxed);
    stats.peakLoad = peakLoad_.load(std::memory_order_relaxed);
    stats.overruns = overruns_.load(std::memory_order_relaxed);
    stats.blockSize = blockSize_.load(std::memory_order_relaxed);
    stats.active = active_.load(std::memory_order_relaxed);
    const double published = publishSeconds_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire); // the field loads stay before the re-check
    if (sequence_.load() != before)
        return {};
    if (stats.active) {
        const double blockSeconds = sampleRate > 0.0 ? stats.blockSize / sampleRate : 0.0;
        if (nowSeconds - published > std::max(2.0 * blockSeconds, 0.5))
            stats.active = false;
    }
    return stats;
}

} // namespace kestrune::desktop
