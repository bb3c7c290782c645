/*
 * Turns a double into display text; any request for zero or fewer decimals takes the whole-number
 * path.
 */
#include "ui/common/NumberText.h"

#include <cmath>

namespace kestrune::desktop {

juce::String WholeNumberText(double value)
{
    // NaN and the infinities have no integer value, so they must leave before the cast below.
    if (!std::isfinite(value))
        return juce::String(value);
    const double rounded = std::round(value); // halves away from zero
    return juce::String(static_cast<juce::int64>(rounded == 0.0 ? 0.0 : rounded));
}

juce::String DecimalText(double value, int places)
{
    if (places <= 0)
        return WholeNumberText(value);
    return juce::String(value, places);
}

} // namespace kestrune::desktop
