/*
 * Presents one control to the host as a normalised 0..1 parameter, with the conversion to and from
 * plain units chosen by its index. Host writes are snapped and stored atomically, and a real
 * change raises the counter shared with the processor. While a note division is followed, reads
 * bypass the stored value and are computed from the tempo parameter, and writes are dropped. Text,
 * range and default use the same index-based conversions, so they agree with each other.
 */
#include "plugin/HostParameter.h"

#include "model/TempoSync.h"
#include "plugin/state/HostParameterValues.h"

#include <cmath>

namespace kestrune::plugin {
namespace {

juce::String Utf8(const std::string& text) { return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())); }

juce::AudioProcessorParameterWithIDAttributes Attributes(const HostParameterInfo& info)
{
    return juce::AudioProcessorParameterWithIDAttributes()
        .withLabel(Utf8(info.label))
        .withAutomatable(info.automatable)
        .withCategory(juce::AudioProcessorParameter::genericParameter)
        .withMeta(false)
        .withInverted(false);
}

// The range converts and snaps exactly as the parameter itself does.
juce::NormalisableRange<float> ParameterRange(std::size_t index, const HostParameterInfo& info)
{
    // The lambdas ignore the limits passed to them and convert by the captured index, so a curve
    // need not be linear.
    return juce::NormalisableRange<float>(
        info.minimum, info.maximum,
        [index](float, float, float normalized) { return NormalizedToHostValue(index, normalized); },
        [index](float, float, float plain) { return HostValueToNormalized(index, plain); },
        [index](float, float, float plain) {
            return NormalizedToHostValue(index, HostValueToNormalized(index, plain));
        });
}

// Digits after the point that keep a value readable without hiding small changes.
int TextDecimals(const HostParameterInfo& info, float plain)
{
    if (info.discrete)
        return 0; // whole numbers, printed without a point
    // The sign is ignored: -250 gets one decimal like 250, while 0.0042 gets four because two
    // would show it as zero.
    const float magnitude = std::abs(plain);
    if (magnitude >= 100.0f)
        return 1;
    if (magnitude < 0.01f)
        return 4;
    return 2;
}

} // namespace

HostParameter::HostParameter(std::uint64_t index, std::atomic<std::uint64_t>& changeCounter)
    : HostParameter(index, DescribeHostParameter(static_cast<std::size_t>(index)), changeCounter)
{
}

// Members initialise in declaration order: info_ takes over the description after the base has
// read it, so value_ and range_ must use info_, not the moved-from argument.
HostParameter::HostParameter(std::uint64_t index, HostParameterInfo info, std::atomic<std::uint64_t>& changeCounter)
    : juce::RangedAudioParameter(juce::ParameterID(Utf8(info.id), info.versionHint), Utf8(info.name), Attributes(info)),
      index_(index),
      info_(std::move(info)),
      changeCounter_(changeCounter),
      value_(HostValueToNormalized(static_cast<std::size_t>(index), info_.defaultValue)),
      range_(ParameterRange(static_cast<std::size_t>(index), info_))
{
}

HostParameter::~HostParameter() = default;

float HostParameter::getValue() const
{
    // Loaded once, so the test and the computation see the same division even if another thread
    // changes it in between.
    const std::uint8_t division = division_.load();
    return division != dsp::kTempoFree && tempo_ != nullptr ? SyncedValue(division) : value_.load();
}

// The same value the sound's repair gives the control at the tempo the parameters hold.
float HostParameter::SyncedValue(std::uint8_t division) const
{
    const auto index = static_cast<std::size_t>(index_);
    const std::optional<dsp::ControlId> id = HostParameterControlId(index);
    if (!id)
        return value_.load();
    // Computed on each read and never stored, so a tempo change shows at the next read without a
    // write here.
    const float bpm = NormalizedToHostValue(kTempoParameter, tempo_->getValue());
    return HostValueToNormalized(index, dsp::SyncedControlValue(*id, division, bpm));
}

void HostParameter::setValue(float newValue)
{
    if (division_.load() != dsp::kTempoFree)
        return; // the division plays: the host's value snaps back to it
    const float snapped = SnapHostValue(static_cast<std::size_t>(index_), newValue);
    // The exchange returns exactly the value this write replaced, so concurrent writers each
    // compare against the right one.
    const float old = value_.exchange(snapped);
    if (old != snapped || std::isnan(old) || std::isnan(snapped))
        changeCounter_.fetch_add(1);
}

float HostParameter::getDefaultValue() const
{
    return HostValueToNormalized(static_cast<std::size_t>(index_), info_.defaultValue);
}

int HostParameter::getNumSteps() const
{
    // Both ends count: a range of 0 to 3 has 4 steps.
    if (info_.discrete)
        return static_cast<int>(info_.maximum - info_.minimum) + 1;
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool HostParameter::isDiscrete() const { return info_.discrete; }

bool HostParameter::isBoolean() const { return info_.discrete && info_.maximum - info_.minimum == 1.0f; }

juce::String HostParameter::getText(float normalizedValue, int maximumLength) const
{
    const float plain = NormalizedToHostValue(static_cast<std::size_t>(index_), normalizedValue);
    juce::String text(plain, TextDecimals(info_, plain));
    // A limit of zero or less leaves the text whole.
    if (maximumLength > 0)
        text = text.substring(0, maximumLength);
    return text;
}

float HostParameter::getValueForText(const juce::String& text) const
{
    // Parsing reads the leading number, so "12 ms" gives 12, and text without a number counts as
    // 0.
    return HostValueToNormalized(static_cast<std::size_t>(index_), text.getFloatValue());
}

const juce::NormalisableRange<float>& HostParameter::getNormalisableRange() const { return range_; }

} // namespace kestrune::plugin
