/*
 * Derives the blocker's feedback weight from its corner: 10 Hz at 48 kHz gives about 0.9987.
 */
#include "engine/dsp/DcBlocker.h"

#include <cmath>

namespace kestrune::dsp {

void DcBlocker::Prepare(double sampleRate, double cornerHz) {
    const double r = AtLeastOne(sampleRate);
    r_ = static_cast<float>(std::exp(-kTwoPi * SafeClamp(cornerHz, 0.1, 0.1 * r) / r));
    Reset();
}

} // namespace kestrune::dsp
