// The harmonic recipes of the twelve built-in wavetables and their names.
#include "engine/dsp/WavetableBank.h"

#include <array>
#include <cmath>

namespace kestrune::dsp {
namespace {

// A Gaussian bump of width w around harmonic c.
double Bump(double b, double c, double w) {
    const double z = (b - c) / w;
    return std::exp(-(z * z));
}

bool IsOdd(std::uint32_t h) { return h % 2 == 1; }

} // namespace

double WavetableHarmonicAmplitude(std::uint32_t table, double x, std::uint32_t h) {
    if (h <= 1) return 1.0;
    const double b = static_cast<double>(h);
    switch (table) {
    case 0: // Basic: a sine that opens toward a saw
        return x * std::pow(b, -(2.5 - 1.5 * x));
    case 1: { // Hollow: odd harmonics with a moving notch
        const double f = IsOdd(h) ? 1.0 : 0.08 * x;
        return (1.0 - 0.85 * Bump(b, 12.0 * x + 3.0, 2.5)) * f / b;
    }
    case 2: // Vocal: two moving formants
        return (1.9 * Bump(b, 10.0 * x + 3.0, 2.2) + 0.12 + 1.1 * Bump(b, 20.0 * x + 10.0, 3.5)) / b;
    case 3: // Metallic
        return (0.85 * std::pow(std::cos((0.65 * x + 0.35) * b), 8.0) + 0.15) / std::pow(b, (1.0 - x) * 0.7 + 0.65);
    case 4: // Folded
        return std::sin((1.7 * x + 0.3) * b) / std::pow(b, 0.8 * x + 0.7);
    case 5: { // Bell
        const double z = (b - (22.0 * x + 13.0)) * 0.5;
        return (0.6 * std::exp(-(z * z)) + Bump(b, 13.0 * x + 5.0, 1.2)) / std::sqrt(b);
    }
    case 6: // Glass: every fifth harmonic
        return std::exp(-b / (45.0 * x + 8.0)) * (h % 5 == 1 ? 1.2 : 0.025) / std::sqrt(b);
    case 7: // Reed
        return (Bump(b, 15.0 * x + 4.0, 5.0) + 0.25) * (IsOdd(h) ? 1.0 : 0.12) / b;
    case 8: // Brass
        return std::exp(-b / (48.0 * x + 2.0)) / std::pow(b, 0.65);
    case 9: { // Organ: octave drawbars
        const bool octave = h == 2 || h == 4 || h == 8 || h == 16;
        return (0.85 * std::pow(x, b / 12.0) + 0.15) * (octave ? 1.0 : 0.03) / std::sqrt(b);
    }
    case 10: // Sync
        return (std::pow(std::cos(0.37 * b - 5.0 * x), 6.0) + 0.1) * std::cos((1.0 - x) * 0.7 * b) / std::pow(b, 0.9);
    default: { // Digital
        const std::uint32_t step = static_cast<std::uint32_t>(std::trunc(8.0 * x));
        const std::uint32_t phase = (h + step) % 4;
        const double s = phase == 2 || phase == 3 ? -0.5 : 1.0;
        return std::exp(-b / (75.0 * x + 5.0)) * s / std::pow(b, 0.6);
    }
    }
}

std::string_view WavetableTableName(std::uint32_t table) {
    static constexpr std::array<std::string_view, WavetableBank::kTableCount> kNames = {
        "Basic", "Hollow", "Vocal", "Metallic", "Folded", "Bell", "Glass", "Reed", "Brass", "Organ", "Sync", "Digital"};
    return kNames[table < WavetableBank::kTableCount ? table : WavetableBank::kTableCount - 1];
}

float SampleWavetable(std::uint32_t table, float position, double phase) {
    return WavetableBank::Instance().Read(table, position, std::isfinite(phase) ? phase : 0.0, 0.0f);
}

} // namespace kestrune::dsp
