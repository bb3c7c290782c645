#pragma once

#include "engine/dsp/WavetableBank.h"
#include "engine/dsp/WavetableReads.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrune::dsp {

// A voice's reader of the shared wavetable bank: smooths the morph position, picks the band level
// from the frequency so that no harmonic reaches 0.45 of the output rate, and crossfades between
// tables over 5 ms when the table changes.
class WavetableOscillator {
public:
    // rate: where the oscillator runs (the voice's oversampled rate); outputRate sets the band
    // limit. The first preparation in the process builds the bank.
    void Prepare(double rate, double outputRate);
    // At note start: phase 0, position set at once, only the given table sounding.
    void Reset(std::uint32_t table, float position);

    float Next(std::uint32_t table, float position, float frequencyHz) {
        if (bank_ == nullptr || !std::isfinite(frequencyHz)) return 0.0f;

        const float target = GuardedClamp(position, 0.0f, 1.0f, 0.0f);
        float d = target - position_;
        if (std::fabs(d) >= 1e-7f) d *= coefficient_;
        position_ += d;

        if (frequencyHz != cachedFrequency_) SetFrequency(frequencyHz);

        const std::uint32_t selected = table < WavetableBank::kTableCount ? table : WavetableBank::kTableCount - 1;
        if (selected != selected_) {
            selected_ = selected;
            fading_ = true;
        }
        float sum = 0.0f;
        if (!fading_) {
            // Only the selected table has weight: the crossfade loop reduces to this one read.
            float& w = weights_[selected];
            w += (1.0f - w) * coefficient_;
            if (w > 1e-7f) sum += w * bank_->Read(selected, position_, phase_, bandLevel_);
        } else {
            sum = CrossfadeTables();
        }

        phase_ = NextPhase(phase_ + increment_);
        return std::fabs(frequencyHz) < silenceAbove_ ? sum : 0.0f;
    }

    // Next over a run of frequencies with one table and position, out[j] for frequencyHz[j], the
    // same samples bit for bit. While one table sounds at a weight that holds, the table spot is
    // worked out again only when the position or the frequency moves.
    void Run(std::uint32_t table, float position, const float* frequencyHz, float* out, std::uint32_t samples);

    // False reads runs with the plain build even where vector code runs (tests, and voices kept
    // off the vector paths).
    void UseVectors(bool on) {
        reads_ = wavetable_reads::ChooseRuns(on);
        heldReads_ = wavetable_reads::ChooseHeldRuns(on);
    }

    double Phase() const { return phase_; }
    float Position() const { return position_; }
    float BandLevel() const { return bandLevel_; }
    float TableWeight(std::uint32_t table) const { return weights_[table]; }

private:
    float CrossfadeTables();
    void SetFrequency(float frequencyHz) {
        cachedFrequency_ = frequencyHz;
        increment_ = static_cast<double>(frequencyHz) / rate_;
        const double harmonicsAtLimit = std::fabs(frequencyHz) * 128.0 / (0.45 * outputRate_);
        bandLevel_ = static_cast<float>(std::clamp(std::log2(std::max(harmonicsAtLimit, 1e-12)) + 1.0, 0.0, 7.0));
    }
    // Whether Next with this table leaves the weights as they are: one table sounding, its weight
    // stuck where the smoothing step rounds back to the same value.
    bool WeightHolds(std::uint32_t selected) const {
        if (bank_ == nullptr || fading_ || selected != selected_) return false;
        const float w = weights_[selected];
        return std::bit_cast<std::uint32_t>(w + (1.0f - w) * coefficient_) == std::bit_cast<std::uint32_t>(w) &&
               w > 1e-7f;
    }

    // Whether Next's position step toward target gives position_ again, bit for bit: then every
    // step after it does too.
    bool PositionHolds(float target) const {
        float d = target - position_;
        if (std::fabs(d) >= 1e-7f) d *= coefficient_;
        return std::bit_cast<std::uint32_t>(position_ + d) == std::bit_cast<std::uint32_t>(position_);
    }

    // p - floor(p), folded to 0 when that rounds up to 1. The usual steps (p in (0, 2)) need no
    // floor and give the same bits: p - 0 is p, and p - 1 is what p - floor(p) subtracts.
    static double NextPhase(double p) {
        if (p > 0.0 && p < 1.0) return p;
        if (p >= 1.0 && p < 2.0) return p - 1.0;
        const double phase = p - std::floor(p);
        return phase >= 1.0 ? 0.0 : phase;
    }

    const WavetableBank* bank_ = nullptr;
    double rate_ = 48000.0;
    double outputRate_ = 48000.0;
    double silenceAbove_ = 0.45 * 48000.0; // 0.45 of the output rate
    double phase_ = 0.0;
    float position_ = 0.0f;
    float coefficient_ = 0.0f;
    float cachedFrequency_ = std::numeric_limits<float>::quiet_NaN();
    double increment_ = 0.0; // cachedFrequency_ / rate_
    float bandLevel_ = 0.0f;
    float weights_[WavetableBank::kTableCount] = {1.0f};
    std::uint32_t selected_ = 0;
    bool fading_ = false; // some table other than the selected one still has weight
    wavetable_reads::RunFunction reads_ = wavetable_reads::ChooseRuns(true);
    wavetable_reads::HeldRunFunction heldReads_ = wavetable_reads::ChooseHeldRuns(true);
};

} // namespace kestrune::dsp
