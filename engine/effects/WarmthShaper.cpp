/*
 * Derives both filter coefficients from the sample rate; a NaN rate also falls back to 1000.
 */
#include "engine/effects/WarmthShaper.h"

#include "engine/dsp/Smoothers.h"


namespace kestrune::dsp {

void WarmthShaper::Prepare(double sampleRate) {
    const double h = sampleRate >= 1000.0 ? sampleRate : 1000.0;
    a180_ = StepCoefficientForCorner(180.0, h);
    a4800_ = StepCoefficientForCorner(4800.0, h);
    Reset();
}

} // namespace kestrune::dsp
