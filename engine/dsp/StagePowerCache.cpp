/*
 * Keeps a ring of recent power runs, searched from newest to oldest; a miss computes the run into
 * the oldest slot and then copies it out.
 */
#include "engine/dsp/StagePowerCache.h"

#include "engine/dsp/StagePowers.h"

#include <algorithm>

namespace kestrune::dsp {

void StagePowerCache::Fill(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out, std::uint32_t n)
{
    for (std::uint32_t back = 1; back <= kEntries; ++back) {
        // With next_ at 0, back = 1 reads entry 7, the slot written last once the ring has
        // wrapped.
        const Entry& e = entries_[(next_ + kEntries - back) % kEntries];
        if (e.count == n && e.firstDone == firstDone && e.length == length && e.exponent == exponent) {
            std::copy(e.values, e.values + kRun, out);
            return;
        }
    }
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    StagePowers(firstDone, length, exponent, e.values, n);
    e.firstDone = firstDone;
    e.length = length;
    e.exponent = exponent;
    e.count = n;
    std::copy(e.values, e.values + kRun, out);
}

} // namespace kestrune::dsp
