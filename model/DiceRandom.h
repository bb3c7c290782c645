#pragma once
#include "model/ControlId.h"

#include <cstdint>
#include <random>
#include <span>
#include <utility>

// The draws of the per-panel dice. The engine is the standard 64-bit Mersenne Twister, whose
// output sequence the language standard fixes; every choice, uniform number and shuffle on top
// of it is written out here, because the library's distributions differ between implementations.
namespace kestrune::dsp {

class DiceRandom {
public:
    explicit DiceRandom(std::uint64_t seed) : engine_(seed) {}

    // The raw 64-bit output.
    std::uint64_t Next() { return engine_(); }
    // x mod n, one draw; n must not be 0.
    std::uint64_t Choice(std::uint64_t n) { return Next() % n; }
    // The top 24 bits of one output as a fraction in [0, 1), exact in single precision.
    float Unit() { return static_cast<float>(Next() >> 40) * 0x1p-24f; }

    // An index 0..m-1 without modulo bias: outputs in the incomplete top bucket are drawn again.
    std::uint64_t BoundedIndex(std::uint64_t m)
    {
        constexpr std::uint64_t kMax = ~std::uint64_t{0};
        std::uint64_t d = Next();
        while (d / m >= kMax / m && kMax % m != m - 1)
            d = Next();
        return d % m;
    }

    // Forward Fisher-Yates: position i swaps with an index 0..i. The number of outputs used
    // depends on the redraws, so it is part of every later draw's value.
    template <typename T>
    void Shuffle(std::span<T> items)
    {
        for (std::size_t i = 1; i < items.size(); ++i) {
            const std::uint64_t k = BoundedIndex(i + 1);
            if (k != i)
                std::swap(items[i], items[k]);
        }
    }

private:
    std::mt19937_64 engine_;
};

// The stateless jitter of one control for one seed, in [-1, 1): the SplitMix64 finaliser
// (Steele, Lea, Flood 2014) over the seed and the control's place in a Weyl sequence.
constexpr float JitterUnit(std::uint64_t seed, ControlId id)
{
    std::uint64_t z = seed + (static_cast<std::uint64_t>(id) + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<float>(z >> 40) * 0x1p-23f - 1.0f;
}

} // namespace kestrune::dsp
