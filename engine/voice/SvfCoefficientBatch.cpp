/*
 * Collects filter updates in parallel arrays and works them out in one pass. AddDue appends an
 * entry for each cutoff change in a run; Solve computes the entries, writes them to the lane rows
 * and then hands them to the adopting filters. Entry indices count from the last Solve, which
 * resets both counters, so an adoption has to be solved together with its entry.
 */
#include "engine/voice/SvfCoefficientBatch.h"

#include "engine/voice/StereoVoiceFilter.h"

#include <algorithm>

namespace kestrune::dsp {

void SvfCoefficientBatch::Solve()
{
    const std::uint32_t n = count_;
    // The lanes past the last entry compute a copy of the first.
    const std::uint32_t padded = (n + kSvfCoefficientBlock - 1) / kSvfCoefficientBlock * kSvfCoefficientBlock;
    for (std::uint32_t i = n; i < padded; ++i) {
        cutoffHz_[i] = cutoffHz_[0];
        resonance_[i] = resonance_[0];
        rate_[i] = rate_[0];
        ceiling_[i] = ceiling_[0];
    }
    RunSvfCoefficients({cutoffHz_, resonance_, rate_, ceiling_, g_, k_, a1_, a2_, a3_}, padded);
    for (std::uint32_t i = 0; i < n; ++i) {
        float* rows = rows_[i];
        // Both lanes get the same value because one entry serves left and right; g goes only to
        // the adopting filters below.
        rows[0] = rows[1] = a1_[i];
        rows[kRowStride] = rows[kRowStride + 1] = a2_[i];
        rows[2 * kRowStride] = rows[2 * kRowStride + 1] = a3_[i];
        rows[3 * kRowStride] = rows[3 * kRowStride + 1] = k_[i];
    }
    for (std::uint32_t i = 0; i < adopts_; ++i) {
        const Adoption& t = adopt_[i];
        const std::uint32_t e = t.entry;
        t.filter->AdoptSteadySvf(t.cutoffHz, t.resonance, t.drive, t.model, t.mode,
                                 {g_[e], k_[e], a1_[e], a2_[e], a3_[e]});
    }
    count_ = 0;
    adopts_ = 0;
}

std::uint32_t SvfCoefficientBatch::AddDue(const DueRun& run, float& set, float resonance, Rate rate, float* rows,
                                          std::uint32_t rowFloats, int a, std::uint8_t* marks, std::uint8_t mark)
{
    const std::uint32_t first = count_;
    std::uint32_t i = first;
    float s = set;
    const auto add = [&](std::uint32_t k, float c) {
        cutoffHz_[i] = c;
        resonance_[i] = resonance;
        rate_[i] = rate.rate;
        ceiling_[i] = rate.ceiling;
        rows_[i] = rows + k * rowFloats + a;
        marks[k] = static_cast<std::uint8_t>(marks[k] | mark);
        ++i;
        s = c;
    };
    std::uint32_t k = run.from;
    // Samples up to last read their own cutoff. With from 0, step 4, last 9 and end 20, samples 0,
    // 4 and 8 do so; 12 compares with cutoffs[9 * stride], and if it adds an entry, 16 finds that
    // cutoff set and the second loop stops.
    for (const std::uint32_t held = std::min(run.end, run.last + 1); k < held; k += run.step) {
        const float c = run.cutoffs[k * run.stride];
        if (c != s)
            add(k, c);
    }
    const float c = run.cutoffs[run.last * run.stride];
    for (; k < run.end && c != s; k += run.step) // a NaN differs from itself: set at every due sample
        add(k, c);
    count_ = i;
    set = s;
    return i - first;
}

// Both channels have to pass: a pair still crossfading, or with any ladder weight left, is
// refused. The rates must match because an entry carries a single rate for left and right.
bool SvfBatches(const StereoVoiceFilter& filter, FilterModel model, FilterMode mode)
{
    const FilterResponse response = ResponseOf(model, mode);
    const VoiceFilter& l = filter.Left();
    const VoiceFilter& r = filter.Right();
    return response != FilterResponse::Ladder && l.ActiveResponse() == response &&
           r.ActiveResponse() == response && l.CrossfadeRemaining() == 0 && r.CrossfadeRemaining() == 0 &&
           l.Weight(FilterResponse::Ladder) == 0.0f && r.Weight(FilterResponse::Ladder) == 0.0f &&
           l.Svf().SampleRate() == r.Svf().SampleRate();
}

} // namespace kestrune::dsp
