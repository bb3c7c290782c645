#pragma once

#include <cstdint>

namespace kestrune::dsp {

// White noise from Marsaglia's 32-bit xorshift (13, 17, 5). The owner seeds it; a state of 0
// stays 0 and yields -1 forever, so owners seed with a non-zero value.
struct NoiseSource {
    std::uint32_t state = 0x51F15EEDu; // an unseeded source still makes noise

    void Seed(std::uint32_t seed) { state = seed; }

    float Next() {
        std::uint32_t s = state;
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        state = s;
        return static_cast<float>(static_cast<double>(s) / 2147483647.5 - 1.0);
    }
};

} // namespace kestrune::dsp
