#pragma once
#include "plugin/state/HostParameterInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace kestrune::plugin {

// One of the 251 host parameters. Its value is the normalised 0..1 position, always snapped to
// a value the parameter can hold; the processor shares one change counter among all of them.
class HostParameter final : public juce::RangedAudioParameter {
public:
    HostParameter(std::uint64_t index, std::atomic<std::uint64_t>& changeCounter);
    ~HostParameter() override;

    float getValue() const override;
    // Any host thread: stores the snapped value and counts a change when it differs.
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText(float normalizedValue, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    std::uint64_t Index() const { return index_; }
    const HostParameterInfo& Info() const { return info_; }

    // A control that follows a note division plays the division's value at the tempo of
    // `tempo` (the "Manual Tempo" parameter), whatever the host writes: while it follows one it
    // reads that value and a host write snaps back to it. 0 ("FREE") ends that. The processor
    // sets both under its state lock; any thread reads them.
    void SetTempoSource(const HostParameter* tempo) { tempo_ = tempo; }
    void FollowDivision(std::uint8_t division) { division_.store(division); }
    std::uint8_t Division() const { return division_.load(); }

private:
    HostParameter(std::uint64_t index, HostParameterInfo info, std::atomic<std::uint64_t>& changeCounter);
    float SyncedValue(std::uint8_t division) const;

    const std::uint64_t index_;
    const HostParameterInfo info_;
    std::atomic<std::uint64_t>& changeCounter_;
    std::atomic<float> value_;
    const juce::NormalisableRange<float> range_;
    std::atomic<std::uint8_t> division_{0};
    const HostParameter* tempo_ = nullptr;
};

} // namespace kestrune::plugin
