#include "engine/dsp/WavetableOscillator.h"

#include "engine/dsp/HeldRun.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace kestrune::dsp {

void WavetableOscillator::Prepare(double rate, double outputRate) {
    bank_ = &WavetableBank::Instance();
    cachedFrequency_ = std::numeric_limits<float>::quiet_NaN();
    rate_ = AtLeastOne(rate);
    outputRate_ = AtLeastOne(outputRate);
    silenceAbove_ = 0.45 * outputRate_;
    coefficient_ = static_cast<float>(1.0 - std::exp(-1.0 / (rate_ * 0.005)));
}

void WavetableOscillator::Reset(std::uint32_t table, float position) {
    phase_ = 0.0;
    cachedFrequency_ = std::numeric_limits<float>::quiet_NaN();
    position_ = GuardedClamp(position, 0.0f, 1.0f, 0.0f);
    selected_ = std::min(table, WavetableBank::kTableCount - 1);
    std::fill(std::begin(weights_), std::end(weights_), 0.0f);
    weights_[selected_] = 1.0f;
    fading_ = false;
}

namespace {

// Next's position step toward target.
float StepPosition(float position, float target, float coefficient) {
    float d = target - position;
    if (std::fabs(d) >= 1e-7f) d *= coefficient;
    return position + d;
}

// Samples from .. to-1 of a run read at one level.
void FillLevel(wavetable_reads::ReadPoints& points, std::uint32_t from, std::uint32_t to,
               WavetableBank::LevelSpot level) {
    const auto at = static_cast<std::int32_t>(level.at);
    for (std::uint32_t i = from; i < to; ++i) {
        points.level[i] = at;
        points.fl[i] = level.fl;
    }
}

} // namespace

static_assert(wavetable_reads::kNextLevel == WavetableBank::kLevelStride);
static_assert(wavetable_reads::kNextPosition == WavetableBank::kLevelCount * WavetableBank::kLevelStride);
static_assert(WavetableBank::kSampleCount < (std::size_t{1} << 31), "sample indices fit an int32");

void WavetableOscillator::Run(std::uint32_t table, float position, const float* frequencyHz, float* out,
                              std::uint32_t samples) {
    const float target = GuardedClamp(position, 0.0f, 1.0f, 0.0f);
    const std::uint32_t selected = table < WavetableBank::kTableCount ? table : WavetableBank::kTableCount - 1;
    std::uint32_t j = 0;
    while (j < samples) {
        if (!WeightHolds(selected)) {
            out[j] = Next(table, position, frequencyHz[j]);
            ++j;
            continue;
        }
        // Next's table choice and weight step change nothing from here on, and the table level
        // changes only with the frequency. The position and phase step sample by sample here, in
        // stretches over which the frequency holds; the reads of up to kRunSamples samples, each
        // placing its phase in the cycle and its position in the table, follow in one pass.
        const float w = weights_[selected];
        WavetableBank::LevelSpot level = WavetableBank::LocateLevel(selected, bandLevel_);
        wavetable_reads::ReadPoints points;
        bool stopped = false;
        while (j < samples && !stopped) {
            const std::uint32_t n = std::min(samples - j, wavetable_reads::kRunSamples);
            const float* hertz = frequencyHz + j;
            std::uint32_t k = 0;
            bool silenced = false;
            // Exact skip: a position whose step gives its own bits again stays for the whole run.
            const bool positionHolds = PositionHolds(target);
            bool levelHolds = false; // one stretch covers the run: its level is `level`
            // The state in locals: the compiler cannot tell the stores to `points` from the members.
            const float coefficient = coefficient_;
            float moving = position_;
            double phase = phase_;
            while (k < n) {
                const float f = hertz[k];
                if (!std::isfinite(f)) { // Next reads 0 and keeps its state
                    stopped = true;
                    break;
                }
                if (f != cachedFrequency_) {
                    SetFrequency(f);
                    level = WavetableBank::LocateLevel(selected, bandLevel_);
                }
                // The samples ahead that compare equal to this frequency: finite, no new
                // frequency, the same level and the same silence test as this one. When they are
                // the whole run, its level is `level` throughout.
                const std::uint32_t e = k + HeldRun(hertz + k, n - k);
                levelHolds = k == 0 && e == n;
                silenced = silenced || !(std::fabs(f) < silenceAbove_);
                const double increment = increment_;
                if (!levelHolds)
                    FillLevel(points, k, e, level);
                // Exact skip: with a step in (0, 1) and a phase in [0, 1) every sum lies in
                // (0, 2), where NextPhase subtracts 1 from a sum of 1 or more and keeps the rest.
                const bool plain = increment > 0.0 && increment < 1.0 && phase >= 0.0 && phase < 1.0;
                if (positionHolds && plain) {
                    for (; k < e; ++k) {
                        points.phase[k] = phase;
                        phase += increment;
                        phase = phase >= 1.0 ? phase - 1.0 : phase;
                    }
                } else if (plain) {
                    for (; k < e; ++k) {
                        moving = StepPosition(moving, target, coefficient);
                        points.position[k] = moving;
                        points.phase[k] = phase;
                        phase += increment;
                        phase = phase >= 1.0 ? phase - 1.0 : phase;
                    }
                } else {
                    for (; k < e; ++k) {
                        moving = StepPosition(moving, target, coefficient);
                        points.position[k] = moving;
                        points.phase[k] = phase;
                        phase = NextPhase(phase + increment);
                    }
                }
            }
            position_ = moving;
            phase_ = phase;
            if (k > 0) {
                // The lanes past the run read the bank's first sample.
                for (std::uint32_t pad = k; pad % 16 != 0; ++pad)
                    points.phase[pad] = 0.0;
                if (positionHolds && levelHolds) {
                    // One spot for every sample of the run.
                    const WavetableBank::PositionSpot spot = WavetableBank::LocatePosition(moving);
                    const auto at = static_cast<std::int32_t>(level.at + spot.index * wavetable_reads::kNextPosition);
                    heldReads_(bank_->Samples(), at, spot.fp, level.fl, points.phase, w, k, out + j);
                } else {
                    if (levelHolds)
                        FillLevel(points, 0, k, level);
                    if (positionHolds)
                        std::fill(points.position, points.position + k, moving);
                    for (std::uint32_t pad = k; pad % 16 != 0; ++pad) {
                        points.level[pad] = 0;
                        points.position[pad] = points.fl[pad] = 0.0f;
                    }
                    reads_(bank_->Samples(), points, w, k, out + j);
                }
                if (silenced) {
                    for (std::uint32_t i = 0; i < k; ++i)
                        if (!(std::fabs(hertz[i]) < silenceAbove_)) out[j + i] = 0.0f;
                }
            }
            j += k;
        }
        if (j < samples) {
            out[j] = Next(table, position, frequencyHz[j]);
            ++j;
        }
    }
}

float WavetableOscillator::CrossfadeTables() {
    float sum = 0.0f;
    bool othersSounding = false;
    for (std::uint32_t k = 0; k < WavetableBank::kTableCount; ++k) {
        const float target = k == selected_ ? 1.0f : 0.0f;
        float& w = weights_[k];
        w += (target - w) * coefficient_;
        if (w > 1e-7f) {
            sum += w * bank_->Read(k, position_, phase_, bandLevel_);
            othersSounding = othersSounding || k != selected_;
        } else if (k != selected_) {
            w = 0.0f;
        }
    }
    fading_ = othersSounding;
    return sum;
}

} // namespace kestrune::dsp
