#pragma once
#include <cstdint>

namespace kestrune::dsp::testing {

// SplitMix64 (Steele, Lea, Flood 2014): fast and good enough to fill test patches, and
// independent of the generator the sound model itself uses.
struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t operator()()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

} // namespace kestrune::dsp::testing
