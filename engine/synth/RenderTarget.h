#pragma once
#include <cstdint>

namespace kestrune::dsp {

// The two output buffers of one rendered block. The engine renders min(left_length,
// right_length) samples and adds them into both buffers; it never clears them.
struct RenderTarget {
    float* left = nullptr;
    std::uint64_t left_length = 0;
    float* right = nullptr;
    std::uint64_t right_length = 0;
};

} // namespace kestrune::dsp
