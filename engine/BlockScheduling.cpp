#include "engine/BlockScheduling.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {
namespace {
constexpr double kOffsetSlackSamples = 1e-6;
} // namespace

void ScheduleBlockEvents(std::span<MidiEvent> events, std::int32_t blockSamples, double sampleRate,
                         double previousBlockTimeSeconds, double blockTimeSeconds)
{
    if (events.empty())
        return;
    const double n = blockSamples;
    // The window of samples the events arrived in: the time since the previous block, at least
    // one sample and at most 32 blocks (fmax/fmin take 1 and the cap for a NaN gap).
    const double window =
        std::fmin(std::fmax((blockTimeSeconds - previousBlockTimeSeconds) * sampleRate, 1.0), std::fmax(32.0 * n, 1.0));
    const double windowStart = blockTimeSeconds - window / sampleRate;
    const double squeeze = window > n ? n / window : 1.0;
    const double base = std::fmax(n - window, 0.0);
    const double lastSample = std::fmax(n - 1.0, 0.0);

    for (std::size_t i = 0; i < events.size(); ++i) {
        double x = (events[i].time_seconds - windowStart) * sampleRate * squeeze + base;
        if (!std::isfinite(x))
            x = 0.0;
        // Truncated to a sample, with a millionth of a sample of slack so that an event on an exact
        // sample position is not moved one sample early by the rounding of the window arithmetic.
        events[i].sample_offset = static_cast<std::int32_t>(std::clamp(x + kOffsetSlackSamples, 0.0, lastSample));
        events[i].order = i;
    }
    std::sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.sample_offset != b.sample_offset ? a.sample_offset < b.sample_offset : a.order < b.order;
    });
}

} // namespace kestrune::dsp
