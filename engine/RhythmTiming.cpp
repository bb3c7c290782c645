#include "engine/RhythmTiming.h"

#include <cmath>

namespace kestrune::dsp {
namespace {
// counter mod length, taken non-negative, for any signed counter and length >= 1.
std::uint64_t FloorMod(std::int64_t counter, std::uint64_t length)
{
    if (counter >= 0)
        return static_cast<std::uint64_t>(counter) % length;
    // -(counter + 1) cannot overflow, even for the smallest counter.
    const std::uint64_t below = static_cast<std::uint64_t>(-(counter + 1)) % length;
    return length - 1 - below;
}

// SplitMix64 finaliser (Steele, Lea and Flood, "Fast splittable pseudorandom number generators").
std::uint64_t Mix64(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
} // namespace

std::uint64_t RhythmStepIndex(std::int64_t counter, std::uint64_t length, PatternDirection direction,
                              std::uint32_t seed)
{
    if (length <= 1)
        return 0;
    switch (direction) {
    case PatternDirection::Backward:
        return length - 1 - FloorMod(counter, length);
    case PatternDirection::PingPong: {
        // 0, 1, ..., n-1, n-2, ..., 1: the ends are not repeated.
        const std::uint64_t period = 2 * length - 2;
        const std::uint64_t e = FloorMod(counter, period);
        return e < length ? e : period - e;
    }
    case PatternDirection::Random:
        return Mix64(static_cast<std::uint64_t>(counter) + 127ULL * seed) % length;
    case PatternDirection::Forward:
    default:
        return FloorMod(counter, length);
    }
}

double RhythmStepDurationBeats(std::uint64_t index, double stepBeats, double swing)
{
    return (index % 2 == 0) ? stepBeats * (1.0 - swing) : stepBeats * (1.0 + swing);
}

RhythmGridStep NextRhythmGridStep(double positionBeats, double stepBeats, double swing)
{
    const double pair = 2.0 * stepBeats;
    const double pairs = std::floor(positionBeats / pair);
    if (!(std::fabs(pairs) < 1e15)) // not finite, or far beyond any reachable position
        return {0, 0.0};
    const std::int64_t even = 2 * static_cast<std::int64_t>(pairs);
    const double evenBeat = static_cast<double>(even) * stepBeats;
    if (positionBeats <= evenBeat + kRhythmDueToleranceBeats)
        return {even, evenBeat};
    const double oddBeat = evenBeat + (1.0 - swing) * stepBeats;
    if (positionBeats <= oddBeat + kRhythmDueToleranceBeats)
        return {even + 1, oddBeat};
    return {even + 2, evenBeat + pair};
}

} // namespace kestrune::dsp
