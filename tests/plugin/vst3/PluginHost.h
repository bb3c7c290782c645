#pragma once
// A small VST3 host on JUCE's own VST3 hosting: it loads the built "Kestrune.vst3" bundle by path,
// the way a host loads it, and drives it block by block with MIDI and a transport.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::plugin::test {

// The bundle folder and the module binary inside it.
std::string BundlePath();
std::string ModuleBinaryPath();

// The one plug-in the bundle describes; fails the calling test when there is not exactly one.
juce::PluginDescription DescribeBundle();

// A new instance of the bundle's plug-in, or null with the host's error text.
std::unique_ptr<juce::AudioPluginInstance> LoadPlugin(double sampleRate, int blockSize, std::string& error);

// The hosted parameter whose VST3 ID belongs to the plug-in's string parameter ID.
juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& instance, const std::string& parameterId);

// The plug-in's own state bytes, as its processor wrote them (without the host's wrapping and
// the VST3 client's private trailer), and the way back in: the bytes become the component state
// the host restores, as they are (a trailer in them reaches the VST3 client).
std::string ReadPluginState(juce::AudioPluginInstance& instance);
void WritePluginState(juce::AudioPluginInstance& instance, std::string_view bytes);
// The component state whole, with the VST3 client's trailer, as a host stores it in a project.
std::string ReadComponentState(juce::AudioPluginInstance& instance);

// The plug-in's program list as its VST3 unit information reports it.
std::vector<std::string> ProgramNames(juce::AudioPluginInstance& instance);

// A host transport: playing or stopped at a fixed tempo, moving on with every rendered block.
class TransportPlayHead final : public juce::AudioPlayHead {
public:
    TransportPlayHead(double sampleRate, double bpm) : sampleRate_(sampleRate), bpm_(bpm) {}

    juce::Optional<PositionInfo> getPosition() const override;
    void Advance(int numSamples);
    void SetPlaying(bool playing) { playing_ = playing; }

private:
    double sampleRate_;
    double bpm_;
    bool playing_ = true;
    std::int64_t samplePosition_ = 0;
};

// The JUCE runtime for a suite, and instances of the bundle loaded and prepared.
class HostedPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juce_.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> Load(double sampleRate, int blockSize)
    {
        std::string error;
        auto instance = LoadPlugin(sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay(sampleRate, blockSize);
        return instance;
    }

private:
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

// The largest magnitude a sample may reach: the limiter's -1 dBFS ceiling.
inline constexpr float kOutputCeiling = 0.89125094f;

// What a stretch of output looked like.
struct SignalStats {
    std::size_t samples = 0;
    std::size_t notFinite = 0;
    std::size_t subnormal = 0;
    std::size_t overCeiling = 0;
    float peak[2] = {};
    double sumSquares[2] = {};

    void Add(float left, float right);
    float Rms(int channel) const;
};

// Renders one instance block by block, keeping every output sample.
class HostedRun {
public:
    HostedRun(juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

    // One block of blockSize samples with these MIDI events (sample offsets within the block).
    void RenderBlock(const juce::MidiBuffer& midi = {});
    int BlocksRendered() const { return blocks_; }
    std::size_t SamplesRendered() const { return left_.size(); }
    TransportPlayHead& Transport() { return transport_; }

    // Channel 0 or 1 of everything rendered so far.
    const std::vector<float>& Output(int channel) const { return channel == 0 ? left_ : right_; }
    // Statistics over samples [first, last).
    SignalStats Stats(std::size_t first, std::size_t last) const;

private:
    juce::AudioPluginInstance& instance_;
    TransportPlayHead transport_;
    juce::AudioBuffer<float> buffer_;
    std::vector<float> left_, right_;
    int blockSize_;
    int blocks_ = 0;
};

} // namespace kestrune::plugin::test
