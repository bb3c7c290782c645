#pragma once

#include "engine/dsp/DspMath.h"

#include <cstddef>
#include <vector>

namespace kestrune::dsp {

// Fixed-length ring of samples with a linearly interpolated fractional read. Storage is allocated
// only by Prepare; Read, Write and Clear never allocate.
class DelayLine {
public:
    void Prepare(std::size_t length); // allocates and clears
    void Clear();                     // zeros the samples and rewinds the write position

    // d samples back: 1 is the newest sample; d is held to 1 .. length - 3. Reads come before the
    // write of the same instant. An unprepared line reads 0.
    float Read(float delaySamples) const {
        const std::size_t length = buffer_.size();
        if (length == 0) return 0.0f;
        const float d = SafeClamp(delaySamples, 1.0f, maxDelay_);
        const std::size_t whole = static_cast<std::size_t>(d);
        const float fraction = d - static_cast<float>(whole);
        const std::size_t j = write_ >= whole ? write_ - whole : write_ + length - whole;
        const std::size_t k = (j == 0 ? length : j) - 1;
        return (1.0f - fraction) * buffer_[j] + fraction * buffer_[k];
    }

    // Only on a prepared line.
    void Write(float x) {
        buffer_[write_] = x;
        write_ = write_ + 1 == buffer_.size() ? 0 : write_ + 1;
    }

    std::size_t Length() const { return buffer_.size(); }
    bool IsPrepared() const { return !buffer_.empty(); }

private:
    std::vector<float> buffer_;
    std::size_t write_ = 0;
    float maxDelay_ = 1.0f;
};

} // namespace kestrune::dsp
