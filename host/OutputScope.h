#pragma once
#include <atomic>
#include <cstdint>

namespace kestrune::desktop {

// The newest output for the editors' scope: every 4th output sample of the left and right
// channels in two 512-entry rings. Entries are independent atomics; a reader may mix two blocks,
// which only shows on screen.
class OutputScope {
public:
    static constexpr std::uint32_t kLength = 512;
    static constexpr int kDecimation = 4;

    // Audio thread.
    void RestartDecimation() { decimationCounter_ = 0; }
    void Feed(float left, float right)
    {
        if (++decimationCounter_ < kDecimation)
            return;
        decimationCounter_ = 0;
        const std::uint32_t write = write_.load(std::memory_order_relaxed);
        left_[write].store(left, std::memory_order_relaxed);
        right_[write].store(right, std::memory_order_relaxed);
        write_.store((write + 1) % kLength, std::memory_order_release);
    }

    // Message thread: the newest min(leftCount, rightCount, 512) entries, oldest first; the rest
    // of each buffer is zeroed.
    void Read(float* left, int leftCount, float* right, int rightCount) const;

private:
    std::atomic<float> left_[kLength] = {};
    std::atomic<float> right_[kLength] = {};
    std::atomic<std::uint32_t> write_{0};
    int decimationCounter_ = 0; // audio thread only
};

} // namespace kestrune::desktop
