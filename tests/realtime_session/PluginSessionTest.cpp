// The plug-in processor through a whole session: the host's audio thread calls processBlock with
// host MIDI and a moving transport while the message thread plays every factory sound through
// the editor's edits, moves host parameters as automation does, and saves and restores the host
// state. Any allocation, lock or blocking call inside processBlock ends the program with a
// sanitizer report.
#include "SessionScript.h"

#include "engine/MidiEventQueue.h"
#include "io/FactoryBank.h"
#include "plugin/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace kestrune::plugin {
namespace {

using desktop::test::kSessionBlock;
using desktop::test::kSessionRate;
using desktop::test::SessionScript;

// Keys the message thread presses, reaching the processor as host MIDI at the next block.
class HostKeys {
public:
    // Message thread.
    void Press(int channel, int key, bool down)
    {
        const juce::MidiMessage message =
            down ? juce::MidiMessage::noteOn(channel, key, std::uint8_t{100}) : juce::MidiMessage::noteOff(channel, key);
        dsp::MidiEvent event;
        std::copy(message.getRawData(), message.getRawData() + message.getRawDataSize(), event.message);
        event.length = static_cast<std::uint8_t>(message.getRawDataSize());
        queue_.Push(event);
    }

    // Audio thread: the pressed keys at the start of the block.
    void AddTo(juce::MidiBuffer& buffer)
    {
        const std::uint64_t count = queue_.Drain(events_);
        for (std::uint64_t i = 0; i < count; ++i)
            buffer.addEvent(events_[i].message, events_[i].length, 0);
    }

private:
    dsp::MidiEventQueue queue_;
    dsp::MidiEvent events_[256];
};

// The host's transport, moved by the audio thread itself before each block.
class SessionPlayHead final : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

class PluginSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        sounds_ = io::CollectFactorySounds();
        ASSERT_FALSE(sounds_.empty());
        processor_ = std::make_unique<Processor>();
        processor_->prepareToPlay(kSessionRate, kSessionBlock);
        processor_->setPlayHead(&playHead_);
        midi_.ensureSize(8192);
    }

    void TearDown() override
    {
        if (processor_ != nullptr) {
            processor_->releaseResources();
            processor_->setPlayHead(nullptr);
        }
    }

    // Audio thread: one host block of `index`'s size, transport and MIDI.
    void RenderBlock(std::uint64_t index)
    {
        constexpr int kBlockSizes[] = {kSessionBlock, 128, 31, kSessionBlock, 1};
        const int samples = kBlockSizes[index % std::size(kBlockSizes)];
        buffer_.setSize(2, samples, false, false, true);
        const double bpm = 90.0 + static_cast<double>(index % 5) * 20.0;
        playHead_.position.setIsPlaying(index % 200 < 170); // a stop now and then ends every note
        playHead_.position.setBpm(bpm);
        ppq_ += samples / kSessionRate * bpm / 60.0;
        playHead_.position.setPpqPosition(ppq_);
        processor_->setNonRealtime(index % 97 == 0);

        midi_.clear();
        keys_->AddTo(midi_);
        if (index % 16 == 5) {
            midi_.addEvent(juce::MidiMessage::pitchWheel(3, static_cast<int>(index * 37 % 16384)), 3);
            midi_.addEvent(juce::MidiMessage::controllerEvent(3, 1, static_cast<int>(index % 128)), 9);
            midi_.addEvent(juce::MidiMessage::noteOn(3, 36 + static_cast<int>(index % 48), std::uint8_t{90}), 0);
        }
        if (index % 16 == 13)
            midi_.addEvent(juce::MidiMessage::allNotesOff(3), 0);
        processor_->processBlock(buffer_, midi_);
    }

    // Message thread: the editor replaces the sound with factory sound `index`.
    void EditToSound(std::size_t index)
    {
        const auto from = std::make_unique<HostSnapshot>(processor_->GetSnapshot());
        auto edit = std::make_unique<HostState>(from->state);
        edit->patch = sounds_[index].patch;
        edit->name = sounds_[index].name;
        EXPECT_TRUE(processor_->ApplyEdit(*edit, from->state, from->revision).applied) << sounds_[index].name;
        savedState_.reset(); // a restore brings back this sound, not the previous one
    }

    // Message thread: what the host and the editor do between blocks besides playing.
    void HostTick(std::uint64_t tick)
    {
        std::uniform_int_distribution<std::size_t> parameterIndex(0, kHostParameterCount - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto& parameters = processor_->getParameters();
        switch (tick % 4) {
        case 0: { // automation; the architecture stays the factory sound's own
            const std::size_t index = parameterIndex(random_);
            if (index != kArchitectureParameter)
                parameters[static_cast<int>(index)]->setValue(unit(random_));
            break;
        }
        case 1: // the host saves the project, and now and then reloads it
            if (savedState_ == nullptr) {
                savedState_ = std::make_unique<juce::MemoryBlock>();
                processor_->getStateInformation(*savedState_);
            } else if (tick % 3 == 0) {
                processor_->setStateInformation(savedState_->getData(), static_cast<int>(savedState_->getSize()));
            }
            break;
        case 2: { // a drag on an editor control: one gesture over several edits
            processor_->BeginGesture();
            for (int step = 0; step < 3; ++step) {
                const auto from = std::make_unique<HostSnapshot>(processor_->GetSnapshot());
                auto edit = std::make_unique<HostState>(from->state);
                edit->patch.filter.cutoff = 200.0f + 4000.0f * unit(random_);
                processor_->ApplyEdit(*edit, from->state, from->revision);
            }
            processor_->EndGestures();
            break;
        }
        default: // what the editor and the host read
            (void)processor_->GetHostChangeCount();
            (void)processor_->getTailLengthSeconds();
            (void)processor_->getLatencySamples();
            break;
        }
    }

    const juce::ScopedJuceInitialiser_GUI juce_;
    std::vector<io::FactorySound> sounds_;
    std::unique_ptr<Processor> processor_;
    SessionPlayHead playHead_;
    double ppq_ = 0.0;
    juce::AudioBuffer<float> buffer_{2, kSessionBlock};
    juce::MidiBuffer midi_;
    std::unique_ptr<HostKeys> keys_ = std::make_unique<HostKeys>();
    std::unique_ptr<juce::MemoryBlock> savedState_;
    std::mt19937 random_{99};
};

TEST_F(PluginSession, ProcessBlockPlaysEveryFactorySoundWhileTheHostSavesRestoresAndAutomates)
{
    SessionScript script(processor_->Audio(),
                         [this](int channel, int key, bool down) { keys_->Press(channel, key, down); });
    script.Start([this](std::uint64_t index) { RenderBlock(index); });

    const std::vector<std::string> silent = script.PlayEverySound(
        sounds_, [this](std::size_t index) { EditToSound(index); }, [this](std::uint64_t tick) { HostTick(tick); });
    script.Stop();

    EXPECT_TRUE(silent.empty()) << "no voice held under " << ::testing::PrintToString(silent);
}

} // namespace
} // namespace kestrune::plugin
