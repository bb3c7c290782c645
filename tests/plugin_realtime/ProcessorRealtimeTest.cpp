// The processor's block call on the host's audio thread allocates nothing, whatever reaches it
// between blocks: host automation, a sound published by the editor, tempo changes, notes. This
// executable replaces the global allocation functions to count, so it stands apart.
#include "plugin/Processor.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kestrune::plugin {
namespace {

class TempoPlayHead final : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying(playing);
        position.setBpm(bpm);
        position.setPpqPosition(ppq);
        return position;
    }
    bool playing = true;
    double bpm = 120.0;
    double ppq = 0.0;
};

TEST(ProcessorRealtime, BlocksAllocateNothingWhileTheSoundAndTheHostChange)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto processor = std::make_unique<Processor>();
    constexpr int kBlockSize = 256;
    processor->prepareToPlay(48000.0, kBlockSize);
    TempoPlayHead head;
    processor->setPlayHead(&head);
    juce::AudioBuffer<float> buffer(2, kBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);
    auto& parameters = processor->getParameters();

    std::uint64_t allocations = 0;
    for (int block = 0; block < 400; ++block) {
        // Between blocks, as the host and the editor would: automation, a new sound, the transport.
        if (block % 7 == 3)
            parameters[block % parameters.size()]->setValue(static_cast<float>(block % 11) / 10.0f);
        if (block % 50 == 10) {
            const HostSnapshot from = processor->GetSnapshot();
            auto edit = std::make_unique<HostState>(from.state);
            edit->patch.gain = 0.1f + static_cast<float>(block % 5) * 0.1f;
            edit->patch.architecture = static_cast<dsp::Architecture>(block / 50 % 3);
            ASSERT_TRUE(processor->ApplyEdit(*edit, from.state, from.revision).applied);
        }
        head.bpm = block % 100 < 50 ? 120.0 : 93.0;
        head.playing = block % 150 < 140;
        head.ppq += 0.01;
        midi.clear();
        if (block % 20 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 48 + block % 24, static_cast<juce::uint8>(100)), 5);
        if (block % 20 == 12)
            midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);

        const std::uint64_t before = test::CountedAllocations();
        {
            const test::CountAllocationsOnThisThread counting;
            processor->processBlock(buffer, midi);
        }
        allocations += test::CountedAllocations() - before;
    }
    processor->setPlayHead(nullptr);
    EXPECT_EQ(allocations, 0u);
}

} // namespace
} // namespace kestrune::plugin
