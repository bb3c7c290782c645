/*
 * Generates sines and seeded white noise in memory as float samples.
 */
#pragma once
// Test signals for the analysis tests.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace kestrune::learn::testing {

// A nonzero start index continues the phase: a block made with from = n follows on from an
// n-sample block made with from = 0.
inline std::vector<float> Sine(double hz, double amplitude, std::size_t count, double rateHz, std::size_t from = 0)
{
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(from + i) / rateHz));
    return out;
}

inline std::vector<float> WhiteNoise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> out(count);
    for (float& x : out)
        x = uniform(random);
    return out;
}

} // namespace kestrune::learn::testing
