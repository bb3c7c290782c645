/*
 * Copies the newest samples out of the two rings, with both channels ending at the same write
 * position.
 */
#include "host/OutputScope.h"

#include <algorithm>

namespace kestrune::desktop {

void OutputScope::Read(float* left, int leftCount, float* right, int rightCount) const
{
    // A null buffer counts as length 0, so the other one is only zeroed.
    leftCount = left != nullptr ? std::max(leftCount, 0) : 0;
    rightCount = right != nullptr ? std::max(rightCount, 0) : 0;
    const int count = std::min({leftCount, rightCount, static_cast<int>(kLength)});
    const std::uint32_t write = write_.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        // With write at 10 and count 100, the indices run from 422 to 511, then from 0 to 9.
        const std::uint32_t index = (write + kLength - static_cast<std::uint32_t>(count) + i) % kLength;
        left[i] = left_[index].load(std::memory_order_relaxed);
        right[i] = right_[index].load(std::memory_order_relaxed);
    }
    std::fill(left + count, left + leftCount, 0.0f);
    std::fill(right + count, right + rightCount, 0.0f);
}

} // namespace kestrune::desktop
