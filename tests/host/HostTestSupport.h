#pragma once
// Drives a hosted KestruneAudio through ProcessHostBlock with real JUCE MIDI buffers.
#include "host/KestruneAudio.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace kestrune::desktop::test {

inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 512;

// One sine per note (FM operator 1 alone, no drift, effects off) with an instant attack, full
// sustain and a release that is over within a block, so what sounds is easy to tell.
dsp::Patch SinePatch();

// One MIDI message at a sample position of the host block.
struct TimedMessage {
    int position = 0;
    juce::MidiMessage message;
};

inline TimedMessage NoteOn(int channel, int note, int velocity, int position = 0)
{
    return {position, juce::MidiMessage::noteOn(channel, note, static_cast<std::uint8_t>(velocity))};
}
inline TimedMessage NoteOff(int channel, int note, int position = 0)
{
    return {position, juce::MidiMessage::noteOff(channel, note)};
}
inline TimedMessage Controller(int channel, int controller, int value, int position = 0)
{
    return {position, juce::MidiMessage::controllerEvent(channel, controller, value)};
}
inline TimedMessage PitchWheel(int channel, int value, int position = 0)
{
    return {position, juce::MidiMessage::pitchWheel(channel, value)};
}
inline TimedMessage ChannelPressure(int channel, int value, int position = 0)
{
    return {position, juce::MidiMessage::channelPressureChange(channel, value)};
}

// One standalone device block, as the audio device would call it.
void DeviceBlock(KestruneAudio& audio, std::vector<float>& left, std::vector<float>& right);

juce::MidiBuffer MakeBuffer(const std::vector<TimedMessage>& messages);

// A hosted host prepared at 48000 Hz, rendering stereo blocks into its own buffers.
class HostedAudio {
public:
    explicit HostedAudio(const dsp::Patch& patch = SinePatch(), int maxBlock = kBlock);

    KestruneAudio& audio() { return *audio_; }
    juce::MidiKeyboardState& keyboard() { return keyboard_; }

    // One host block; channels beyond the first two are only cleared.
    void Block(const std::vector<TimedMessage>& messages = {}, int numSamples = kBlock, int numChannels = 2,
               const HostBlockInfo& info = {});
    void Blocks(int count);

    const std::vector<float>& Channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
    std::set<int> Sounding() const;  // notes of the engine's active voices
    std::set<int> KeysDown() const;  // keys held, latched, sustained or in the chord
    int ActiveVoices() const { return ActiveVoicesOf(audio_->GetVoiceStatus()); }
    int ReleasingVoices() const { return ReleasingVoicesOf(audio_->GetVoiceStatus()); }

private:
    juce::MidiKeyboardState keyboard_;
    std::unique_ptr<KestruneAudio> audio_;
    std::vector<std::vector<float>> channels_;
};

// Frequency of a signal from its upward zero crossings, interpolated between samples.
double MeasureFrequencyHz(const std::vector<float>& samples, double sampleRate);

std::set<int> NotesOf(const NoteMask& mask);

// The largest magnitude of samples [from, to).
float PeakOf(const std::vector<float>& samples, std::size_t from, std::size_t to);

} // namespace kestrune::desktop::test
