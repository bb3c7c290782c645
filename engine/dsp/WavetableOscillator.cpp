#include "engine/dsp/WavetableOscillator.h"

#include <algorithm>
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
