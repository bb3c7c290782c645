#pragma once
#include "engine/dsp/LadderCoefficientRun.h"
#include "engine/dsp/LadderFilter.h"
#include "engine/voice/VoiceLaneGroup.h"
#include "model/PatchEnums.h"

#include <cstdint>

namespace kestrune::dsp {

class StereoVoiceFilter;

// The cutoff updates of a lane group's steady ladder pairs over a run, gathered by the voices'
// front ends and computed in one vector pass before the group runs: a pair sets its coefficients
// every few samples, each time from a new cutoff alone as resonance and drive hold, too few to
// fill vector lanes voice by voice. Each entry's coefficients go into its voice's two lanes of
// its sample's rows (drive gain, bias, tanh of the bias, h, feedback, output compensation: the
// rows of a ladder lane), and each pair ends as its own SetParams calls would leave it.
class LadderCoefficientBatch {
public:
    static constexpr std::uint32_t kVoices = 4;
    static constexpr std::uint32_t kCapacity = kVoices * VoiceLaneGroup::kMaxRun;

    bool Empty() const { return voices_ == 0; }

    // A pair's updates, each a cutoff for the rows of one sample, in lanes a and a+1; `filter` is
    // one LadderBatches allowed for this resonance and drive.
    void Begin(StereoVoiceFilter& filter, int a, float resonance, float drive, FilterModel model, FilterMode mode);
    void Add(float cutoffHz, float (*rows)[VoiceLaneGroup::kLanes])
    {
        const std::uint32_t i = count_++;
        cutoffHz_[i] = cutoffHz;
        rate_[i] = rate_[first_];
        ceiling_[i] = ceiling_[first_];
        rawFeedback_[i] = rawFeedback_[first_];
        rows_[i] = rows;
    }
    // Ends the pair's updates (it takes the last one's parameters and coefficients in Solve); a
    // pair with none is left as it is.
    void End();

    // Computes the entries, writes them and the pairs, and empties the batch.
    void Solve();

private:
    static constexpr std::uint32_t kPadded = kCapacity + kLadderCoefficientBlock;
    struct Pair {
        StereoVoiceFilter* filter;
        LadderFilter::Coefficients shape; // the terms of resonance and drive the entries keep
        std::uint32_t begin, end;         // its entries
        int lane;
        float resonance, drive;
        FilterModel model;
        FilterMode mode;
    };

    alignas(64) float cutoffHz_[kPadded];
    alignas(64) float rate_[kPadded];
    alignas(64) float ceiling_[kPadded];
    alignas(64) float rawFeedback_[kPadded];
    alignas(64) float g_[kPadded];
    alignas(64) float h_[kPadded];
    alignas(64) float feedback_[kPadded];
    float (*rows_[kCapacity])[VoiceLaneGroup::kLanes];
    Pair pairs_[kVoices];
    std::uint32_t count_ = 0;
    std::uint32_t first_ = 0; // the open pair's first entry
    std::uint32_t voices_ = 0;
};

// Whether a filter pair's updates to a cutoff, with this resonance and drive, may go to a ladder
// batch: both channels are set up and steady in the ladder at one rate, and their terms of
// resonance and drive are those of these values, so that an update computes the cutoff's terms
// alone (SetSteadyPair's, with no twin).
bool LadderBatches(const StereoVoiceFilter& filter, FilterModel model, FilterMode mode, float resonance, float drive);

} // namespace kestrune::dsp
