#include "engine/voice/SvfCoefficientBatch.h"

#include "engine/voice/StereoVoiceFilter.h"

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
        float* rows = rows_[i] + lane_[i];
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
