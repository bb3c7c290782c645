/*
 * Sizes the ring and sets the longest delay Read allows.
 */
#include "engine/dsp/DelayLine.h"

#include <algorithm>

namespace kestrune::dsp {

void DelayLine::Prepare(std::size_t length) {
    buffer_.assign(length, 0.0f);
    write_ = 0;
    // Length 100 gives 97; 4 or less leaves only a one-sample delay.
    maxDelay_ = length > 4 ? static_cast<float>(length - 3) : 1.0f;
}

void DelayLine::Clear() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    write_ = 0;
}

} // namespace kestrune::dsp
