#pragma once
// Shared pieces of the processor and bridge tests: the JUCE runtime, a processor on the heap, a
// listener that records what the host is told, and a play head with a chosen position.
#include "plugin/Processor.h"
#include "plugin/state/HostStateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::plugin::test {

// What a host hears from a processor, in order.
struct HostNotification {
    enum Kind { GestureBegin, Value, GestureEnd, StateChanged };
    Kind kind;
    int index = -1;    // parameter index, -1 for StateChanged
    float value = 0.0f;

    bool operator==(const HostNotification&) const = default;
};

class RecordingListener : public juce::AudioProcessorListener {
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        events.push_back({HostNotification::Value, index, value});
        if (onValue)
            onValue(index, value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged && !details.parameterInfoChanged && !details.programChanged &&
            !details.latencyChanged)
            events.push_back({HostNotification::StateChanged});
        else
            events.push_back({HostNotification::StateChanged, -2}); // anything else is a fault
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back({HostNotification::GestureBegin, index});
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({HostNotification::GestureEnd, index});
    }

    std::size_t Count(HostNotification::Kind kind) const
    {
        std::size_t n = 0;
        for (const HostNotification& e : events)
            n += e.kind == kind ? 1u : 0u;
        return n;
    }

    std::vector<HostNotification> events;
    std::function<void(int, float)> onValue; // answers a value notification, as a host may
};

// A host play head that reports `position`, or no position at all.
class FixedPlayHead final : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!position)
            return {};
        return *position;
    }
    std::optional<PositionInfo> position;
};

// The JUCE runtime and one processor per test.
class ProcessorFixture : public ::testing::Test {
protected:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;

    static void SetUpTestSuite() { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juce_.reset(); }

    void SetUp() override
    {
        processor = std::make_unique<Processor>();
        processor->addListener(&host);
    }
    void TearDown() override
    {
        if (processor)
            processor->removeListener(&host);
    }

    // A new processor in place of the current one.
    void Renew()
    {
        TearDown();
        SetUp();
    }

    // Renders one block of `samples` samples (stereo) with `midi`.
    juce::AudioBuffer<float> Render(int samples, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer(2, samples);
        processor->processBlock(buffer, midi);
        return buffer;
    }

    // A snapshot on the heap: each holds three whole sounds.
    std::unique_ptr<HostSnapshot> Snapshot() { return std::make_unique<HostSnapshot>(processor->GetSnapshot()); }

    std::string SavedState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation(block);
        return std::string(static_cast<const char*>(block.getData()), block.getSize());
    }
    void Restore(const std::string& text) { processor->setStateInformation(text.data(), static_cast<int>(text.size())); }

    // Submits `edit` to the state it was made from.
    desktop::ApplyEditResult Submit(const HostSnapshot& from, const HostState& edit)
    {
        return processor->ApplyEdit(edit, from.state, from.revision);
    }

    HostParameter& Parameter(std::size_t index)
    {
        return *static_cast<HostParameter*>(processor->getParameters()[static_cast<int>(index)]);
    }

    std::unique_ptr<Processor> processor;
    RecordingListener host;

private:
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

} // namespace kestrune::plugin::test
