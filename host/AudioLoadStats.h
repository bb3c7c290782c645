#pragma once
#include <atomic>
#include <cstdint>

namespace kestrune::desktop {

// How busy the audio thread is: processing time over block time, averaged over about 0.1 s.
struct AudioLoadStats {
    float averageLoad = 0.0f;
    float peakLoad = 0.0f;
    std::uint64_t overruns = 0; // blocks that took longer than their duration since the last prepare
    int blockSize = 0;
    bool active = false;
};

// The audio thread accumulates block timings and publishes them about every 0.1 s of audio
// under a sequence counter that is odd while it writes; the message thread reads them without
// retrying and reports zeros when it meets a write.
class LoadStatistics {
public:
    static constexpr double kPublishIntervalSeconds = 0.1;

    // Audio thread.
    void Reset(int blockSize);
    void Update(double elapsedSeconds, int numSamples, double sampleRate, double nowSeconds);
    void Deactivate();
    // Offline blocks: not active, and the timings gathered so far are dropped.
    void DeactivateAndClear();

    // Message thread. Published figures go stale (not active) when nothing was published for
    // max(2 blocks, 0.5 s).
    AudioLoadStats Read(double sampleRate, double nowSeconds) const;

private:
    template <typename Write>
    void WriteFields(Write&& write);
    void ClearAccumulators();

    // Audio thread only.
    double processingSeconds_ = 0.0;
    double blockSeconds_ = 0.0;
    float peakAccumulator_ = 0.0f;
    std::uint64_t overrunAccumulator_ = 0;

    // Published.
    std::atomic<int> sequence_{0};
    std::atomic<float> averageLoad_{0.0f};
    std::atomic<float> peakLoad_{0.0f};
    std::atomic<std::uint64_t> overruns_{0};
    std::atomic<int> blockSize_{0};
    std::atomic<bool> active_{false};
    std::atomic<double> publishSeconds_{0.0};
};

} // namespace kestrune::desktop
