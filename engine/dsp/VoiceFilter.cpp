/*
 * Runs a state-variable filter and a ladder filter behind one set of parameters and mixes their
 * outputs with one weight per response. A change of response starts a linear crossfade, which
 * ProcessCrossfade advances sample by sample until a single weight is left. Coefficients are
 * recomputed when a setting changes, or copied from a twin filter with identical settings. Prepare
 * comes first, since the fade length and the coefficients depend on the sample rate.
 */
#include "engine/dsp/VoiceFilter.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace kestrune::dsp {

void VoiceFilter::Prepare(double sampleRate) {
    sampleRate_ = AtLeastOne(sampleRate);
    svf_.Prepare(sampleRate_);
    ladder_.Prepare(sampleRate_);
    // 5 ms, so 240 samples at 48 kHz; the lower bound of 1 keeps the division by the length in
    // SetParams valid.
    crossfadeLength_ = static_cast<std::uint32_t>(std::clamp(0.005 * sampleRate_, 1.0, 100000.0));
    // Makes the next SetParams compute coefficients even if its values equal the stored ones.
    initialised_ = false;
    active_ = FilterResponse::LowPass;
    MakeOneHot();
}

void VoiceFilter::Reset(FilterModel model, FilterMode mode) {
    svf_.Reset();
    ladder_.Reset();
    initialised_ = false;
    active_ = ResponseOf(model, mode);
    MakeOneHot();
}

// Ends any fade by writing exact weights instead of the sums of rounded steps; SetParams compares
// the ladder weight with exactly 0 and 1.
void VoiceFilter::MakeOneHot() {
    std::fill(std::begin(weights_), std::end(weights_), 0.0f);
    std::fill(std::begin(increments_), std::end(increments_), 0.0f);
    weights_[static_cast<int>(active_)] = 1.0f;
    remaining_ = 0;
}

void VoiceFilter::SetParams(float cutoffHz, float resonance, float drive, FilterModel model, FilterMode mode,
                            const VoiceFilter* twin) {
    const FilterResponse response = ResponseOf(model, mode);
    if (initialised_ && response == active_ && cutoffHz == cutoff_ && resonance == resonance_ && drive == drive_)
        return;
    cutoff_ = cutoffHz;
    resonance_ = resonance;
    drive_ = drive;
    initialised_ = true;

    if (response != active_) {
        // A part that was silent starts from cleared states.
        if (response == FilterResponse::Ladder && weights_[kLadder] == 0.0f) ladder_.Reset();
        // A ladder weight of 1 means the other four weights are 0. In the middle of a fade neither
        // test holds, so both parts keep their states.
        if (response != FilterResponse::Ladder && weights_[kLadder] == 1.0f) svf_.Reset();
        active_ = response;
        remaining_ = crossfadeLength_;
        const float length = static_cast<float>(crossfadeLength_);
        for (int i = 0; i < kResponseCount; ++i) {
            const float target = i == static_cast<int>(active_) ? 1.0f : 0.0f;
            // Starts from the present weight, so a change during a fade causes no jump: a weight
            // of 0.25 heading for 1 over 240 samples gains 0.75 / 240 per sample.
            increments_[i] = (target - weights_[i]) / length;
        }
    }

    // Comes last because CanLend compares the twin with the settings and response stored above.
    UpdateCoefficients(twin);
}

// Covers every input of the coefficients, so a twin not yet given the new settings fails the match
// and the values are computed here instead.
bool VoiceFilter::CanLend(const VoiceFilter* twin) const {
    return twin != nullptr && twin != this && twin->initialised_ && twin->sampleRate_ == sampleRate_ &&
           twin->active_ == active_ && twin->cutoff_ == cutoff_ && twin->resonance_ == resonance_ &&
           twin->drive_ == drive_;
}

void VoiceFilter::UpdateCoefficients(const VoiceFilter* twin) {
    const bool twinUsable = CanLend(twin);
    if (NeedsSvf()) {
        // Equal settings are not enough: this filter may still be fading while the twin has
        // finished, and the twin's unused part may hold older coefficients.
        if (twinUsable && twin->NeedsSvf())
            svf_.CopyCoefficients(twin->svf_.GetCoefficients());
        else
            svf_.SetCoefficients(cutoff_, resonance_);
    }
    if (NeedsLadder()) {
        if (twinUsable && twin->NeedsLadder())
            ladder_.c_ = twin->ladder_.c_;
        else
            ladder_.SetCoefficients(cutoff_, resonance_, drive_);
    }
}

// Updates a stereo pair that is not fading, computing coefficients at most once for both. Returns
// false with neither filter changed if one is uninitialised, fading, in another response or at a
// different sample rate from the other.
bool VoiceFilter::SetSteadyPair(VoiceFilter& left, VoiceFilter& right, float cutoffHz, float resonance, float drive,
                                FilterResponse response, const VoiceFilter* twin) {
    if (!left.initialised_ || !right.initialised_ || left.remaining_ != 0 || right.remaining_ != 0 ||
        left.active_ != response || right.active_ != response || left.sampleRate_ != right.sampleRate_)
        return false;
    // Steady: only the active part is in use, and a twin in the same response uses it as well.
    const bool ladder = response == FilterResponse::Ladder;
    if (!(cutoffHz == left.cutoff_ && resonance == left.resonance_ && drive == left.drive_)) {
        left.cutoff_ = cutoffHz;
        left.resonance_ = resonance;
        left.drive_ = drive;
        // The new settings must already be stored in left, as CanLend compares them with the
        // twin's.
        const bool lend = twin != nullptr && left.CanLend(twin); // most pairs have no twin: no call
        if (ladder) {
            if (lend)
                left.ladder_.c_ = twin->ladder_.c_;
            else
                left.ladder_.SetCoefficients(cutoffHz, resonance, drive);
        } else {
            if (lend)
                left.svf_.CopyCoefficients(twin->svf_.GetCoefficients());
            else
                left.svf_.SetCoefficients(cutoffHz, resonance);
        }
    }
    // Tested apart from left, which may already have had these settings. By now left holds them
    // either way, and the equal sample rates make its coefficients valid for right.
    if (!(cutoffHz == right.cutoff_ && resonance == right.resonance_ && drive == right.drive_)) {
        right.cutoff_ = cutoffHz;
        right.resonance_ = resonance;
        right.drive_ = drive;
        if (ladder)
            right.ladder_.c_ = left.ladder_.c_;
        else
            right.svf_.CopyCoefficients(left.svf_.GetCoefficients());
    }
    return true;
}

// Expects remaining_ above 0, since it is decremented before the test for 0. The part that is not
// needed is skipped and adds zeros to the mix.
float VoiceFilter::ProcessCrossfade(float x) {
    SvfOutputs s{};
    float ladder = 0.0f;
    if (NeedsSvf()) s = svf_.Process(x);
    if (NeedsLadder()) ladder = ladder_.Process(x);
    const float y = weights_[0] * s.low + weights_[1] * s.band + weights_[2] * s.high + weights_[3] * s.notch +
                    weights_[4] * ladder;
    // The weights move after the output is mixed: in a 240-sample fade the first sample still has
    // the old mix, the last is 239 steps along, and then the weights snap to their targets.
    if (--remaining_ == 0) {
        MakeOneHot();
    } else {
        for (int i = 0; i < kResponseCount; ++i) weights_[i] = std::clamp(weights_[i] + increments_[i], 0.0f, 1.0f);
    }
    return y;
}

} // namespace kestrune::dsp
