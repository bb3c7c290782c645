#pragma once

#include "engine/dsp/DspMath.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kestrune::dsp {

// The twelve built-in wavetables, synthesised additively once per process and read-only after.
// Each table holds 17 morph positions (index i is position i / 16), each position 8 band-limited
// levels (level L holds the first 128 >> L harmonics), each level one 2048-sample cycle plus a
// guard sample equal to sample 0. The loudest level of every position peaks at 0.9.
class WavetableBank {
public:
    static constexpr std::uint32_t kTableCount = 12;
    static constexpr std::uint32_t kPositionCount = 17;
    static constexpr std::uint32_t kLevelCount = 8;
    static constexpr std::uint32_t kCycleLength = 2048;
    static constexpr std::uint32_t kLevelStride = kCycleLength + 1;
    static constexpr std::size_t kSampleCount =
        std::size_t{kTableCount} * kPositionCount * kLevelCount * kLevelStride;

    // The shared bank; the first call builds it, concurrent first callers wait for that one build.
    static const WavetableBank& Instance();
    // How many banks this process has built (1 once Instance has run).
    static std::uint32_t BuildCount();

    // One sample of table (above 11 reads 11) at morph position 0..1 (NaN reads 0), phase in cycles
    // (any real value) and fractional band level 0..7, interpolated across the cycle, the two
    // neighbouring positions and the two neighbouring levels.
    float Read(std::uint32_t table, float position, double phase, float bandLevel) const {
        return ReadAt(Locate(table, position, bandLevel), phase);
    }

    // What a read takes from the table, position and band level, so that a reader whose three
    // hold can work them out once and read many phases.
    struct Spot {
        const float* base; // the level's first sample at the lower position and level
        float fp;          // between the two positions
        float fl;          // between the two levels
    };
    Spot Locate(std::uint32_t table, float position, float bandLevel) const {
        const LevelSpot level = LocateLevel(table, bandLevel);
        const PositionSpot at = LocatePosition(position);
        return {samples_.get() + level.at + std::size_t{at.index} * kLevelCount * kLevelStride, at.fp, level.fl};
    }
    // Locate in two halves, for readers whose level holds while the position moves. The level's:
    // the index of the level's first sample at position 0 and the fraction between levels.
    struct LevelSpot {
        std::uint32_t at;
        float fl;
    };
    static LevelSpot LocateLevel(std::uint32_t table, float bandLevel) {
        const std::uint32_t t = table < kTableCount ? table : kTableCount - 1;
        const float lambda = SafeClamp(bandLevel, 0.0f, 7.0f);
        const std::uint32_t l = std::min(static_cast<std::uint32_t>(lambda), 6u);
        return {(t * kPositionCount * kLevelCount + l) * kLevelStride, lambda - static_cast<float>(l)};
    }
    // The position's: the lower of the two positions and the fraction between them.
    struct PositionSpot {
        std::uint32_t index;
        float fp;
    };
    static PositionSpot LocatePosition(float position) {
        const float p = 16.0f * GuardedClamp(position, 0.0f, 1.0f, 0.0f);
        const std::uint32_t i = std::min(static_cast<std::uint32_t>(p), 15u);
        return {i, p - static_cast<float>(i)};
    }
    // Read at a located spot: the same sample as Read with that table, position and level.
    static float ReadAt(const Spot& spot, double phase) {
        const CyclePoint at = CycleAt(phase);
        const std::uint32_t j = at.sample;
        const float fs = at.fraction;

        const float* base = spot.base + j;
        constexpr std::size_t nextLevel = kLevelStride;
        constexpr std::size_t nextPosition = std::size_t{kLevelCount} * kLevelStride;
        const float v00 = LerpExact(base[0], base[1], fs);
        const float v10 = LerpExact(base[nextPosition], base[nextPosition + 1], fs);
        const float v01 = LerpExact(base[nextLevel], base[nextLevel + 1], fs);
        const float v11 = LerpExact(base[nextPosition + nextLevel], base[nextPosition + nextLevel + 1], fs);
        return LerpExact(LerpExact(v00, v10, spot.fp), LerpExact(v01, v11, spot.fp), spot.fl);
    }

    // Where a phase falls in a cycle: the whole sample and the fraction towards the next.
    struct CyclePoint {
        std::uint32_t sample;
        float fraction;
    };
    static CyclePoint CycleAt(double phase) {
        // A phase inside (0, 1), as the oscillators keep it, is its own cycle (p - floor(p) is p - 0).
        double cycle = phase > 0.0 && phase < 1.0 ? phase : phase - std::floor(phase);
        if (!(cycle < 1.0)) cycle = 0.0; // a tiny negative phase rounds up to 1; NaN and infinities read 0
        const double scaled = static_cast<double>(kCycleLength) * cycle;
        const std::uint32_t j = static_cast<std::uint32_t>(scaled);
        return {j, static_cast<float>(scaled - static_cast<double>(j))};
    }

    // The bank's first sample: Level and Spot::base point inside it.
    const float* Samples() const { return samples_.get(); }

    // The 2049 samples of one level (no bounds checks).
    const float* Level(std::uint32_t table, std::uint32_t positionIndex, std::uint32_t level) const {
        return samples_.get() + ((std::size_t{table} * kPositionCount + positionIndex) * kLevelCount + level) * kLevelStride;
    }

private:
    WavetableBank(); // builds every table
    std::unique_ptr<float[]> samples_;
};

// Amplitude of harmonic h (1..128) of table at morph position x (0..1); harmonic 1 is always 1.
// Tables above 10 use the recipe of table 11.
double WavetableHarmonicAmplitude(std::uint32_t table, double position, std::uint32_t harmonic);

// One sample of the shared bank at band level 0, for drawing: table clamped to 11, a non-finite
// phase read as 0.
float SampleWavetable(std::uint32_t table, float position, double phase);

// "Basic" .. "Digital"; tables above 11 are "Digital".
std::string_view WavetableTableName(std::uint32_t table);

} // namespace kestrune::dsp
