/*
 * Fills the shared bank by additive synthesis, once, when Instance is first called. The
 * constructor tabulates the sines, then for each table and morph position sums the weighted
 * harmonics, stores the running sum at each level's harmonic count and scales the position's
 * levels together. The build counter is raised last.
 */
#include "engine/dsp/WavetableBank.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace kestrune::dsp {
namespace {

std::atomic<std::uint32_t> buildCount{0};

} // namespace

const WavetableBank& WavetableBank::Instance() {
    static const WavetableBank bank; // thread-safe one-time initialisation
    return bank;
}

std::uint32_t WavetableBank::BuildCount() { return buildCount.load(std::memory_order_acquire); }

WavetableBank::WavetableBank() : samples_(new float[kSampleCount]()) {
    constexpr std::uint32_t kHarmonics = 128;
    constexpr std::uint32_t n = kCycleLength;

    // sine[h - 1][m] = sin(m * 2 pi * h / 2048)
    std::vector<double> sine(std::size_t{kHarmonics} * n);
    // Phases go in first and become sines in a second pass; all 12 * 17 positions then reuse these
    // values.
    for (std::uint32_t h = 1; h <= kHarmonics; ++h)
        for (std::uint32_t m = 0; m < n; ++m)
            sine[std::size_t{h - 1} * n + m] = static_cast<double>(m) * kTwoPi * static_cast<double>(h) / 2048.0;
    for (double& v : sine) v = std::sin(v);

    std::vector<double> sum(n);
    double amplitude[kHarmonics + 1] = {};
    for (std::uint32_t t = 0; t < kTableCount; ++t) {
        for (std::uint32_t i = 0; i < kPositionCount; ++i) {
            const double x = static_cast<double>(i) / 16.0;
            for (std::uint32_t h = 1; h <= kHarmonics; ++h) amplitude[h] = WavetableHarmonicAmplitude(t, x, h);

            // Level L sums harmonics 1 .. 128 >> L, so each level is a prefix of the same running
            // sum: store it each time h reaches a level's harmonic count (1, 2, 4, .. 128).
            std::fill(sum.begin(), sum.end(), 0.0);
            std::uint32_t level = kLevelCount - 1;
            for (std::uint32_t h = 1; h <= kHarmonics; ++h) {
                const double a = amplitude[h];
                const double* s = sine.data() + std::size_t{h - 1} * n;
                for (std::uint32_t m = 0; m < n; ++m) sum[m] += s[m] * a;
                if (h == (kHarmonics >> level)) {
                    // Table 1, position 2, level 3 starts at ((1 * 17 + 2) * 8 + 3) * 2049 =
                    // 317595.
                    float* out = samples_.get() + ((std::size_t{t} * kPositionCount + i) * kLevelCount + level) * kLevelStride;
                    for (std::uint32_t m = 0; m < n; ++m) out[m] = static_cast<float>(sum[m]);
                    // Interpolating from sample 2047 reads index 2048, so the cycle wraps without
                    // a branch.
                    out[n] = out[0];
                    // Level 0 is stored at h = 128, the last pass; the test keeps the unsigned
                    // level from wrapping.
                    if (level > 0) --level;
                }
            }

            float* position = samples_.get() + (std::size_t{t} * kPositionCount + i) * kLevelCount * kLevelStride;
            const std::size_t count = std::size_t{kLevelCount} * kLevelStride;
            // Starting at 1 caps the scale at 0.9 and rules out division by zero. One scale for
            // all eight levels keeps their shared harmonics equally loud when a read blends
            // levels.
            float peak = 1.0f;
            for (std::size_t k = 0; k < count; ++k) peak = std::max(peak, std::fabs(position[k]));
            const float scale = 0.9f / peak;
            for (std::size_t k = 0; k < count; ++k) position[k] *= scale;
        }
    }
    // Pairs with the acquire load in BuildCount: a thread that sees the new count also sees the
    // finished samples.
    buildCount.fetch_add(1, std::memory_order_release);
}

} // namespace kestrune::dsp
