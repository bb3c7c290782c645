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
    // The run's values in locals: the marks' byte stores may alias anything the compiler cannot
    // see, which would have it load them again after every entry.
    const float* const cutoffs = run.cutoffs;
    const std::uint32_t stride = run.stride, last = run.last, end = run.end, step = run.step;
    float* const cutoffHz = cutoffHz_;
    float* const resonances = resonance_;
    float* const rates = rate_;
    float* const ceilings = ceiling_;
    float** const entryRows = rows_;
    const std::uint32_t first = count_;
    std::uint32_t i = first;
    float s = set;
    const auto add = [&](std::uint32_t k, float c) {
        cutoffHz[i] = c;
        resonances[i] = resonance;
        rates[i] = rate.rate;
        ceilings[i] = rate.ceiling;
        entryRows[i] = rows + k * rowFloats + a;
        marks[k] = static_cast<std::uint8_t>(marks[k] | mark);
        ++i;
        s = c;
    };
    std::uint32_t k = run.from;
    for (const std::uint32_t held = std::min(end, last + 1); k < held; k += step) {
        const float c = cutoffs[k * stride];
        if (c != s)
            add(k, c);
    }
    const float c = cutoffs[last * stride];
    for (; k < end && c != s; k += step) // a NaN differs from itself: set at every due sample
        add(k, c);
    count_ = i;
    set = s;
    return i - first;
}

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
