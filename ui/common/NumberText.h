#pragma once
#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// `value` rounded to a whole number, halves away from zero ("3", "-12"; never "-0"). JUCE 7's
// String(double, 0) prints the general format instead ("1.23457e+06").
juce::String WholeNumberText(double value);
// `value` with exactly `places` (1 or more) decimals in the classic locale; 0 places rounds as above.
juce::String DecimalText(double value, int places);

} // namespace kestrune::desktop
