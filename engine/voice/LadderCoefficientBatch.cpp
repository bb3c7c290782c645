/*
 * Gathers the cutoff changes of up to four steady ladder pairs and turns them into coefficients in
 * one pass. A pair is opened by Begin, filled by Add and closed by End before the next one opens,
 * so its entries lie side by side in the shared arrays. Solve then computes every entry, writes
 * the rows and the filters, and resets the counts for the next run.
 */
#include "engine/voice/LadderCoefficientBatch.h"

#include "engine/voice/StereoVoiceFilter.h"

namespace kestrune::dsp {

void LadderCoefficientBatch::Begin(StereoVoiceFilter& filter, int a, float resonance, float drive, FilterModel model,
                                   FilterMode mode)
{
    const LadderFilter& ladder = filter.Left().Ladder();
    // The slot index moves on only in End, so a pair that added nothing is overwritten by the next
    // Begin.
    pairs_[voices_] = {&filter, ladder.GetCoefficients(), count_, count_, a, resonance, drive, model, mode};
    // The pair's rate and raw feedback, which its Add calls copy into each entry.
    first_ = count_;
    // These go into the slot the pair's first Add will take, and later Adds read them from there.
    rate_[first_] = static_cast<float>(ladder.SampleRate());
    ceiling_[first_] = static_cast<float>(0.44 * ladder.SampleRate());
    rawFeedback_[first_] = ladder.GetCoefficients().rawFeedback;
}

void LadderCoefficientBatch::End()
{
    Pair& pair = pairs_[voices_];
    pair.end = count_;
    if (pair.end > pair.begin)
        ++voices_;
}

void LadderCoefficientBatch::Solve()
{
    const std::uint32_t n = count_;
    // The lanes past the last entry compute a copy of the first.
    const std::uint32_t padded =
        (n + kLadderCoefficientBlock - 1) / kLadderCoefficientBlock * kLadderCoefficientBlock;
    // Copying entry 0 keeps stale values out of the spare lanes: with a block of 8, 13 entries
    // would pad to 16. An empty batch pads to 0 and copies nothing.
    for (std::uint32_t i = n; i < padded; ++i) {
        cutoffHz_[i] = cutoffHz_[0];
        rate_[i] = rate_[0];
        ceiling_[i] = ceiling_[0];
        rawFeedback_[i] = rawFeedback_[0];
    }
    RunLadderCoefficients({cutoffHz_, rate_, ceiling_, rawFeedback_, g_, h_, feedback_}, n);
    for (std::uint32_t v = 0; v < voices_; ++v) {
        Pair& pair = pairs_[v];
        LadderFilter::Coefficients& c = pair.shape;
        const int a = pair.lane;
        for (std::uint32_t i = pair.begin; i < pair.end; ++i) {
            float (*rows)[VoiceLaneGroup::kLanes] = rows_[i];
            rows[0][a] = rows[0][a + 1] = c.driveGain;
            rows[1][a] = rows[1][a + 1] = c.bias;
            rows[2][a] = rows[2][a + 1] = c.tanhBias;
            rows[3][a] = rows[3][a + 1] = h_[i];
            rows[4][a] = rows[4][a + 1] = feedback_[i];
            rows[5][a] = rows[5][a + 1] = c.outputCompensation;
        }
        // End keeps only pairs with at least one entry, so this cannot fall below begin.
        const std::uint32_t last = pair.end - 1;
        c.g = g_[last];
        c.h = h_[last];
        c.feedback = feedback_[last];
        pair.filter->AdoptSteadyLadder(cutoffHz_[last], pair.resonance, pair.drive, pair.model, pair.mode, c);
    }
    count_ = 0;
    voices_ = 0;
}

bool LadderBatches(const StereoVoiceFilter& filter, FilterModel model, FilterMode mode, float resonance, float drive)
{
    const VoiceFilter& l = filter.Left();
    const VoiceFilter& r = filter.Right();
    const LadderFilter::Coefficients& c = l.Ladder().GetCoefficients();
    // The requested values are clamped before the exact comparison, so a resonance of 1.2 matches
    // a cached 0.985.
    return ResponseOf(model, mode) == FilterResponse::Ladder && l.Initialised() && r.Initialised() &&
           l.ActiveResponse() == FilterResponse::Ladder && r.ActiveResponse() == FilterResponse::Ladder &&
           l.CrossfadeRemaining() == 0 && r.CrossfadeRemaining() == 0 &&
           l.Ladder().SampleRate() == r.Ladder().SampleRate() && c.initialised &&
           c.cachedResonance == SafeClamp(resonance, 0.0f, 0.985f) && c.cachedDrive == SafeClamp(drive, 0.0f, 1.0f);
}

} // namespace kestrune::dsp
