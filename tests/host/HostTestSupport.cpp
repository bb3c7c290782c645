/*
 * Builds the plain patch and MIDI buffers that the host tests share, runs audio blocks and
 * measures the result. HostedAudio prepares the audio object once, then each Block call renders
 * timed messages into channels_, where the samples stay until the next call replaces them. PeakOf
 * and MeasureFrequencyHz work on such sample vectors, and Sounding and KeysDown turn key masks
 * into sets that tests can compare. DeviceBlock goes through the standalone device callback
 * instead.
 */
#include "HostTestSupport.h"

#include "model/PatchEnums.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop::test {

dsp::Patch SinePatch()
{
    dsp::Patch patch;
    patch.architecture = dsp::Architecture::Fm;
    for (float& cell : patch.fm.matrix)
        cell = 0.0f;
    patch.fm.op[0].env = dsp::NeutralEnvelope();
    patch.env = dsp::NeutralEnvelope();
    patch.osc.drift_cents = 0.0f;
    patch.fx.saturation_enabled = false;
    patch.fx.tone_enabled = false;
    patch.fx.chorus_enabled = false;
    patch.fx.delay_enabled = false;
    patch.fx.reverb_enabled = false;
    return patch;
}

juce::MidiBuffer MakeBuffer(const std::vector<TimedMessage>& messages)
{
    juce::MidiBuffer buffer;
    for (const TimedMessage& m : messages)
        buffer.addEvent(m.message, m.position);
    return buffer;
}

HostedAudio::HostedAudio(const dsp::Patch& patch, int maxBlock)
    : audio_(std::make_unique<KestruneAudio>(keyboard_, true))
{
    audio_->Prepare(kRate, maxBlock);
    audio_->SetHostedPatch(patch);
}

void HostedAudio::Block(const std::vector<TimedMessage>& messages, int numSamples, int numChannels,
                        const HostBlockInfo& info)
{
    // The fill of 7 marks samples that were never written, which zeros would let pass for silence.
    channels_.assign(static_cast<std::size_t>(numChannels), std::vector<float>(static_cast<std::size_t>(numSamples), 7.0f));
    std::vector<float*> pointers;
    for (std::vector<float>& channel : channels_)
        pointers.push_back(channel.data());
    const juce::MidiBuffer buffer = MakeBuffer(messages);
    audio_->ProcessHostBlock(pointers.data(), numChannels, numSamples, &buffer, info);
}

void HostedAudio::Blocks(int count)
{
    for (int i = 0; i < count; ++i)
        Block();
}

std::set<int> NotesOf(const NoteMask& mask)
{
    std::set<int> notes;
    for (int n = 0; n < 128; ++n)
        if (mask.Has(n))
            notes.insert(n);
    return notes;
}

std::set<int> HostedAudio::Sounding() const { return NotesOf(audio_->GetKeyMasks().sounding); }
std::set<int> HostedAudio::KeysDown() const { return NotesOf(audio_->GetKeyMasks().keys); }

float PeakOf(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

double MeasureFrequencyHz(const std::vector<float>& samples, double sampleRate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const float a = samples[i - 1];
        const float b = samples[i];
        if (a < 0.0f && b >= 0.0f) {
            // Linear interpolation between the two samples: a = -0.25 and b = 0.75 put the
            // crossing 0.25 of a sample after i - 1.
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // A number of crossings encloses one period fewer: 4 crossings spread over 480 samples at
    // 48000 Hz give 3 * 48000 / 480 = 300 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

void DeviceBlock(KestruneAudio& audio, std::vector<float>& left, std::vector<float>& right)
{
    left.assign(kBlock, 1.0f);
    right.assign(kBlock, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    audio.audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, kBlock, juce::AudioIODeviceCallbackContext{});
}

} // namespace kestrune::desktop::test
