#include "plugin/ParameterTail.h"

#include "plugin/state/HostParameterValues.h"
#include "plugin/state/TailLength.h"

#include <algorithm>
#include <cstddef>

namespace kestrune::plugin {
namespace {

// Parameter indices the estimate reads.
constexpr std::size_t kReleaseParameters[] = {
    17,  // ENVELOPE / RELEASE
    88,  // Sub / AMP ADSR / RELEASE
    99,  // FM / AMP ADSR / RELEASE
    110, // Add / AMP ADSR / RELEASE
    236, // control 211: the wavetable layer's AMP ADSR / RELEASE
};
constexpr std::size_t kDelayTimeParameter = 147;
constexpr std::size_t kDelayFeedbackParameter = 148;
constexpr std::size_t kReverbDecayParameter = 151;

double PlainValue(std::span<HostParameter* const> parameters, std::size_t index)
{
    const float normalized = index < parameters.size() && parameters[index] != nullptr ? parameters[index]->getValue() : 0.0f;
    return NormalizedToHostValue(index, normalized);
}

} // namespace

double ParameterTailSeconds(std::span<HostParameter* const> parameters)
{
    double release = 0.0;
    for (const std::size_t index : kReleaseParameters)
        release = std::max(release, PlainValue(parameters, index));
    return TailSeconds(release, PlainValue(parameters, kDelayFeedbackParameter),
                       PlainValue(parameters, kDelayTimeParameter), PlainValue(parameters, kReverbDecayParameter));
}

} // namespace kestrune::plugin
