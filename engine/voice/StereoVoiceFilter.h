#pragma once
#include "engine/dsp/VoiceFilter.h"

namespace kestrune::dsp {

// A voice's left and right VoiceFilter with the right one as the left one's twin. Parameters that
// equal the last ones are not passed on again (the filters would ignore them anyway), and the
// pair runs side by side whenever both channels are steady in the same response.
class StereoVoiceFilter {
public:
    void Prepare(double sampleRate)
    {
        left_.Prepare(sampleRate);
        right_.Prepare(sampleRate);
        known_ = false;
    }

    void Reset(FilterModel model, FilterMode mode)
    {
        left_.Reset(model, mode);
        right_.Reset(model, mode);
        known_ = false;
    }

    // `donor`, another pair of the same rate, lends its coefficients when its parameters are the
    // same (they are then the very values these would compute).
    void SetParams(float cutoffHz, float resonance, float drive, FilterModel model, FilterMode mode,
                   const StereoVoiceFilter* donor = nullptr)
    {
        if (Holds(cutoffHz, resonance, drive, model, mode))
            return;
        const VoiceFilter* twin = donor != nullptr ? &donor->left_ : nullptr;
        if (!VoiceFilter::SetSteadyPair(left_, right_, cutoffHz, resonance, drive, ResponseOf(model, mode), twin)) {
            left_.SetParams(cutoffHz, resonance, drive, model, mode, twin);
            right_.SetParams(cutoffHz, resonance, drive, model, mode, &left_);
        }
        Remember(cutoffHz, resonance, drive, model, mode);
    }

    // Whether SetParams with these would change nothing.
    bool Holds(float cutoffHz, float resonance, float drive, FilterModel model, FilterMode mode) const
    {
        return known_ && cutoffHz == cutoff_ && resonance == resonance_ && drive == drive_ && model == model_ &&
               mode == mode_;
    }

    // SetParams of a steady state-variable pair, with `coefficients` the ones it would compute
    // (computed ahead across voices).
    void AdoptSteadySvf(float cutoffHz, float resonance, float drive, FilterModel model, FilterMode mode,
                        const StateVariableFilter::Coefficients& coefficients)
    {
        left_.AdoptSteadySvf(cutoffHz, resonance, drive, coefficients);
        right_.AdoptSteadySvf(cutoffHz, resonance, drive, coefficients);
        Remember(cutoffHz, resonance, drive, model, mode);
    }

    // The same for a steady ladder pair.
    void AdoptSteadyLadder(float cutoffHz, float resonance, float drive, FilterModel model, FilterMode mode,
                           const LadderFilter::Coefficients& coefficients)
    {
        left_.AdoptSteadyLadder(cutoffHz, resonance, drive, coefficients);
        right_.AdoptSteadyLadder(cutoffHz, resonance, drive, coefficients);
        Remember(cutoffHz, resonance, drive, model, mode);
    }

    void Process(float& left, float& right) { VoiceFilter::ProcessPair(left_, right_, left, right); }

    const VoiceFilter& Left() const { return left_; }
    const VoiceFilter& Right() const { return right_; }
    VoiceFilter& LaneLeft() { return left_; }
    VoiceFilter& LaneRight() { return right_; }

private:
    void Remember(float cutoffHz, float resonance, float drive, FilterModel model, FilterMode mode)
    {
        cutoff_ = cutoffHz;
        resonance_ = resonance;
        drive_ = drive;
        model_ = model;
        mode_ = mode;
        known_ = true;
    }

    VoiceFilter left_;
    VoiceFilter right_;
    float cutoff_ = 0.0f;
    float resonance_ = 0.0f;
    float drive_ = 0.0f;
    FilterModel model_ = FilterModel::Multimode;
    FilterMode mode_ = FilterMode::LowPass;
    bool known_ = false; // the filters hold the parameters above
};

} // namespace kestrune::dsp
