#pragma once

#include "engine/dsp/LadderFilter.h"
#include "engine/dsp/StateVariableFilter.h"
#include "model/PatchEnums.h"

#include <cstdint>

namespace kestrune::dsp {

enum class FilterResponse : std::uint8_t { LowPass = 0, BandPass = 1, HighPass = 2, Notch = 3, Ladder = 4 };

// Ladder for model 1 whatever the mode; otherwise the mode, with unknown modes as low pass.
inline FilterResponse ResponseOf(FilterModel model, FilterMode mode) {
    if (model == FilterModel::Ladder) return FilterResponse::Ladder;
    const auto m = static_cast<std::uint8_t>(mode);
    return m < 4 ? static_cast<FilterResponse>(m) : FilterResponse::LowPass;
}

// One channel of a voice's filter: a state-variable filter and a ladder, with a 5 ms crossfade
// of the response weights whenever the selected response changes, so a type switch mid-note
// does not click. The right channel of a pair names the left one as its twin and copies its
// coefficients instead of computing them again.
class VoiceFilter {
public:
    static constexpr int kResponseCount = 5;

    void Prepare(double sampleRate);
    // Clears both filters and makes the response active at once, without a crossfade.
    void Reset(FilterModel model, FilterMode mode);
    // Does nothing when the response and the three values equal the last call's.
    void SetParams(float cutoffHz, float resonance, float drive, FilterModel model, FilterMode mode,
                   const VoiceFilter* twin = nullptr);
    // SetParams of a left and a right channel (the left as the right's twin) when both are set
    // up and steady in `response` with no crossfade: the coefficients are derived at most once.
    // False, changing nothing, when they are not.
    static bool SetSteadyPair(VoiceFilter& left, VoiceFilter& right, float cutoffHz, float resonance, float drive,
                              FilterResponse response, const VoiceFilter* twin);

    // What SetParams of a steady state-variable response (as SetSteadyPair finds it) leaves for
    // these parameters, with `coefficients` the ones it would compute for them.
    void AdoptSteadySvf(float cutoffHz, float resonance, float drive,
                        const StateVariableFilter::Coefficients& coefficients) {
        cutoff_ = cutoffHz;
        resonance_ = resonance;
        drive_ = drive;
        initialised_ = true;
        svf_.CopyCoefficients(coefficients);
    }
    // The same for a steady ladder, `coefficients` its SetCoefficients' for these parameters.
    void AdoptSteadyLadder(float cutoffHz, float resonance, float drive, const LadderFilter::Coefficients& coefficients) {
        cutoff_ = cutoffHz;
        resonance_ = resonance;
        drive_ = drive;
        initialised_ = true;
        ladder_.c_ = coefficients;
    }

    float Process(float x) {
        if (remaining_ == 0) {
            if (active_ == FilterResponse::Ladder) return ladder_.Process(x);
            return svf_.ProcessOutput(x, static_cast<unsigned>(active_));
        }
        return ProcessCrossfade(x);
    }

    // A voice's left and right filters in one call: the same results as two Process calls, with
    // two steady filters of the same response run side by side in vector lanes.
    static void ProcessPair(VoiceFilter& left, VoiceFilter& right, float& l, float& r) {
        if (left.remaining_ == 0 && right.remaining_ == 0 && left.active_ == right.active_) {
            if (left.active_ == FilterResponse::Ladder)
                LadderFilter::ProcessPair(left.ladder_, right.ladder_, l, r);
            else
                StateVariableFilter::ProcessPair(left.svf_, right.svf_, l, r, static_cast<unsigned>(left.active_));
            return;
        }
        l = left.Process(l);
        r = right.Process(r);
    }

    bool Initialised() const { return initialised_; }
    FilterResponse ActiveResponse() const { return active_; }
    std::uint32_t CrossfadeLength() const { return crossfadeLength_; }
    std::uint32_t CrossfadeRemaining() const { return remaining_; }
    float Weight(FilterResponse response) const { return weights_[static_cast<int>(response)]; }
    const StateVariableFilter& Svf() const { return svf_; }
    // For a lane-parallel renderer of a steady response: it runs the filter's arithmetic itself
    // and writes the states back.
    StateVariableFilter& LaneSvf() { return svf_; }
    LadderFilter& LaneLadder() { return ladder_; }
    const LadderFilter& Ladder() const { return ladder_; }

private:
    static constexpr int kLadder = static_cast<int>(FilterResponse::Ladder);

    bool NeedsSvf() const { return active_ != FilterResponse::Ladder || weights_[kLadder] < 1.0f; }
    bool NeedsLadder() const { return active_ == FilterResponse::Ladder || weights_[kLadder] > 0.0f; }
    void MakeOneHot();
    // `twin` holds coefficients for this filter's rate, response and parameters.
    bool CanLend(const VoiceFilter* twin) const;
    // The coefficients of the parts in use for the parameters held, from `twin` where it can lend.
    void UpdateCoefficients(const VoiceFilter* twin);
    float ProcessCrossfade(float x);

    StateVariableFilter svf_;
    LadderFilter ladder_;
    double sampleRate_ = 48000.0;
    float weights_[kResponseCount] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float increments_[kResponseCount] = {};
    FilterResponse active_ = FilterResponse::LowPass;
    std::uint32_t crossfadeLength_ = 240;
    std::uint32_t remaining_ = 0;
    float cutoff_ = 0.0f;
    float resonance_ = 0.0f;
    float drive_ = 0.0f;
    bool initialised_ = false;
};

} // namespace kestrune::dsp
