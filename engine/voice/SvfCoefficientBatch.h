#pragma once
#include "engine/dsp/SvfCoefficientRun.h"
#include "model/PatchEnums.h"

#include <cstdint>

namespace kestrune::dsp {

class StereoVoiceFilter;

// State-variable coefficient updates of a lane group's run, gathered across its voices by the
// control pass and computed in one vector pass before the group runs: a voice's filter sets its
// coefficients every few samples, too few to fill vector lanes voice by voice. Each entry's
// coefficients go into its two lanes of the group's coefficient rows (a1, a2, a3, k: the rows
// of a state-variable lane), and each filter whose updates were gathered ends as its own
// SetParams calls would leave it.
class SvfCoefficientBatch {
public:
    // Two filters (the classic and the layer one) of four voices, each set at most once per sample.
    static constexpr std::uint32_t kCapacity = 2 * 4 * 64;
    static constexpr int kRowStride = 8; // floats from one coefficient's row of lanes to the next

    bool Empty() const { return count_ == 0; }

    // The coefficients for cutoffHz and resonance of a filter at sampleRate, into lanes a and a+1
    // of rows[0] (a1), rows[kRowStride] (a2), rows[2 * kRowStride] (a3) and rows[3 * kRowStride] (k).
    // Returns the entry's index, for Adopt.
    std::uint32_t Add(float cutoffHz, float resonance, double sampleRate, float* rows, int a)
    {
        return Add(cutoffHz, resonance, RateOf(sampleRate), rows, a);
    }
    // A filter's rate as the entries take it, for a run of updates at one rate.
    struct Rate {
        float rate, ceiling;
    };
    static Rate RateOf(double sampleRate)
    {
        return {static_cast<float>(sampleRate), static_cast<float>(0.475 * sampleRate)};
    }
    std::uint32_t Add(float cutoffHz, float resonance, Rate rate, float* rows, int a)
    {
        const std::uint32_t i = count_++;
        cutoffHz_[i] = cutoffHz;
        resonance_[i] = resonance;
        rate_[i] = rate.rate;
        ceiling_[i] = rate.ceiling;
        rows_[i] = rows + a;
        return i;
    }

    // The due updates of one filter (one resonance and rate) over a run: at samples from, from +
    // step, ... before end, sample k's cutoff at cutoffs[min(k, last) * stride]. An entry goes
    // where the cutoff differs from the one set before it (set, which ends as the last one set),
    // into lanes a and a+1 of the rows at rows + k * rowFloats, and marks[k] takes `mark`. Past
    // `last` every cutoff is last's, so the first sample there that finds it set ends the
    // updates. Returns how many entries it added (the last is Last()); out of line, so that the
    // loop keeps its values in registers.
    struct DueRun {
        const float* cutoffs;
        std::uint32_t stride, last, from, end, step;
    };
    std::uint32_t AddDue(const DueRun& run, float& set, float resonance, Rate rate, float* rows,
                         std::uint32_t rowFloats, int a, std::uint8_t* marks, std::uint8_t mark);
    std::uint32_t Last() const { return count_ - 1; }

    // After the pass, `filter`, a steady state-variable pair, takes the parameters and the
    // coefficients of `entry` (its last update): what its SetParams for them would leave.
    void Adopt(StereoVoiceFilter& filter, std::uint32_t entry, float cutoffHz, float resonance, float drive,
               FilterModel model, FilterMode mode)
    {
        adopt_[adopts_++] = {&filter, entry, cutoffHz, resonance, drive, model, mode};
    }

    // Computes the entries, writes them and the adopting filters, and empties the batch.
    void Solve();

private:
    static constexpr std::uint32_t kPadded = kCapacity + kSvfCoefficientBlock;
    struct Adoption {
        StereoVoiceFilter* filter;
        std::uint32_t entry;
        float cutoffHz, resonance, drive;
        FilterModel model;
        FilterMode mode;
    };

    alignas(64) float cutoffHz_[kPadded];
    alignas(64) float resonance_[kPadded];
    alignas(64) float rate_[kPadded];
    alignas(64) float ceiling_[kPadded];
    alignas(64) float g_[kPadded];
    alignas(64) float k_[kPadded];
    alignas(64) float a1_[kPadded];
    alignas(64) float a2_[kPadded];
    alignas(64) float a3_[kPadded];
    float* rows_[kCapacity]; // an entry's first lane of its rows
    Adoption adopt_[8];
    // Trivial, like the lane group it sits in: a value-initialised (or cleared) batch is empty.
    std::uint32_t count_;
    std::uint32_t adopts_;
};

// Whether a filter pair's coefficient updates may go to a lane group's batch: both channels are
// steady in the state-variable response of model and mode at one rate, so that each update gives
// both the coefficients a pure function of the parameters (SetSteadyPair's, or SetParams' with the
// left channel lending to the right).
bool SvfBatches(const StereoVoiceFilter& filter, FilterModel model, FilterMode mode);

} // namespace kestrune::dsp
