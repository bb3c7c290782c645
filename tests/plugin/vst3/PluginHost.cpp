/*
 * Loads the built bundle through JUCE's VST3 hosting and gives the tests plain functions to
 * inspect, restore and play it. State travels as component bytes inside the base64 XML that JUCE's
 * host side saves, and reading and writing use the same element names, so bytes read from one
 * instance can be written to another. For sound, a run hands the instance its own transport,
 * renders block by block, keeps all output and measures any range of it afterwards.
 */
#include "PluginHost.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kestrune::plugin::test {
namespace {

// What JUCE's VST3 client appends to a processor's state: 8 zero bytes, its private data, the
// private data's size as 8 bytes, then this identifier.
constexpr std::string_view kClientTrailerIdentifier = "JUCEPrivateData";

// The length is passed along because a string_view need not end in a zero byte.
juce::String Utf8(std::string_view text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

// The component's state inside the host's saved state of an instance.
constexpr const char* kHostStateRoot = "VST3PluginState";
constexpr const char* kComponentStateElement = "IComponent";

// Returns the bytes unchanged when they are too short for a trailer or do not end in the
// identifier, so a plain state passes through as it is.
std::string WithoutClientTrailer(std::string bytes)
{
    const std::size_t idSize = kClientTrailerIdentifier.size();
    if (bytes.size() < idSize + 2 * sizeof(std::uint64_t) ||
        std::string_view(bytes).substr(bytes.size() - idSize) != kClientTrailerIdentifier)
        return bytes;
    std::uint64_t privateSize = 0;
    // The size field can lie at any offset, so it is copied out rather than read through a cast
    // pointer.
    std::memcpy(&privateSize, bytes.data() + bytes.size() - idSize - sizeof privateSize, sizeof privateSize);
    // Identifier, size field, zero bytes and private data together. With 20 private bytes that is
    // 15 + 16 + 20 = 51, so a buffer of 151 bytes is cut to a state of 100.
    const std::uint64_t trailer = idSize + 2 * sizeof(std::uint64_t) + privateSize;
    if (trailer > bytes.size())
        return bytes;
    bytes.resize(bytes.size() - trailer);
    return bytes;
}

// Returns null when the instance does not present itself as a VST3 client. No reference is added
// here, so callers must not release the pointer.
Steinberg::Vst::IComponent* ComponentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.component;
}

// The text must end in a zero, as no length is passed; ProgramNames clears its buffer before each
// call.
std::string ToUtf8(const Steinberg::Vst::String128 text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)))
        .toStdString();
}

} // namespace

std::string BundlePath() { return KESTRUNE_VST3_BUNDLE; }

std::string ModuleBinaryPath()
{
    const juce::File bundle(BundlePath());
    // Follows the VST3 bundle layout on Linux: Kestrune.vst3 holds
    // Contents/x86_64-linux/Kestrune.so.
    return bundle.getChildFile("Contents/x86_64-linux").getChildFile(bundle.getFileNameWithoutExtension() + ".so")
        .getFullPathName()
        .toStdString();
}

juce::PluginDescription DescribeBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, BundlePath());
    EXPECT_EQ(types.size(), 1) << BundlePath();
    // The array owns the descriptions and frees them on return, hence the copy. With none found
    // the failure is recorded above and an empty description goes back.
    return types.isEmpty() ? juce::PluginDescription{} : *types[0];
}

// Returns null on failure, with JUCE's message in error.
std::unique_ptr<juce::AudioPluginInstance> LoadPlugin(double sampleRate, int blockSize, std::string& error)
{
    juce::VST3PluginFormat format;
    juce::String message;
    auto instance = format.createInstanceFromDescription(DescribeBundle(), sampleRate, blockSize, message);
    error = message.toStdString();
    return instance;
}

juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& instance, const std::string& parameterId)
{
    // JUCE's VST3 client hashes a string ID and clears the sign bit.
    const auto vstId = static_cast<std::uint32_t>(Utf8(parameterId).hashCode()) & 0x7fffffffu;
    // JUCE gives a hosted parameter's ID as decimal text, so the hash is compared in that form. A
    // hash of -2, for example, becomes 2147483646.
    const juce::String wanted(vstId);
    for (juce::AudioProcessorParameter* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == wanted)
                return parameter;
    return nullptr;
}

// Keeps the client's trailer, which tests of a complete saved chunk need. An empty string stands
// for a missing element or undecodable text as well as for an empty state.
std::string ReadComponentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    if (xml == nullptr || xml->getChildByName(kComponentStateElement) == nullptr)
        return {};
    juce::MemoryBlock component;
    if (!component.fromBase64Encoding(xml->getChildByName(kComponentStateElement)->getAllSubText()))
        return {};
    return std::string(static_cast<const char*>(component.getData()), component.getSize());
}

std::string ReadPluginState(juce::AudioPluginInstance& instance)
{
    return WithoutClientTrailer(ReadComponentState(instance));
}

// The bytes go in as they are, with or without a trailer, so tests can pass damaged chunks too.
// The base64 form is JUCE's own, which ReadComponentState decodes again.
void WritePluginState(juce::AudioPluginInstance& instance, std::string_view bytes)
{
    juce::XmlElement xml(kHostStateRoot);
    xml.createNewChildElement(kComponentStateElement)
        ->addTextElement(juce::MemoryBlock(bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary(xml, saved);
    instance.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
}

std::vector<std::string> ProgramNames(juce::AudioPluginInstance& instance)
{
    std::vector<std::string> names;
    Steinberg::Vst::IComponent* component = ComponentOf(instance);
    if (component == nullptr)
        return names;
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // The interface is asked of the component itself, so the list stays empty if only a separate
    // controller offers it. Success adds a reference, which the release at the end gives back.
    if (component->queryInterface(Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**>(&units)) != Steinberg::kResultOk ||
        units == nullptr)
        return names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list) {
        Steinberg::Vst::ProgramListInfo info{};
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program) {
            Steinberg::Vst::String128 name{};
            if (units->getProgramName(info.id, program, name) == Steinberg::kResultOk)
                names.push_back(ToUtf8(name));
        }
    }
    units->release();
    return names;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    PositionInfo position;
    position.setIsPlaying(playing_);
    position.setBpm(bpm_);
    position.setTimeInSamples(samplePosition_);
    position.setTimeInSeconds(static_cast<double>(samplePosition_) / sampleRate_);
    // Quarter notes since the start: 48000 samples at 48000 Hz and 120 BPM are 1 s, or 2.0.
    position.setPpqPosition(static_cast<double>(samplePosition_) / sampleRate_ * bpm_ / 60.0);
    position.setTimeSignature(TimeSignature{4, 4});
    return position;
}

void TransportPlayHead::Advance(int numSamples)
{
    // A stopped transport holds its position, while getPosition still reports it with playing set
    // to false.
    if (playing_)
        samplePosition_ += numSamples;
}

void SignalStats::Add(float left, float right)
{
    const float values[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        const float v = values[c];
        if (!std::isfinite(v)) {
            ++notFinite;
            // Leaves the value out of peak and sum, as one NaN or infinity would spoil them for
            // the whole range. The frame still counts in samples.
            continue;
        }
        if (std::fpclassify(v) == FP_SUBNORMAL)
            ++subnormal;
        if (std::abs(v) > kOutputCeiling)
            ++overCeiling;
        peak[c] = std::max(peak[c], std::abs(v));
        sumSquares[c] += static_cast<double>(v) * v;
    }
    ++samples;
}

float SignalStats::Rms(int channel) const
{
    return samples == 0 ? 0.0f : static_cast<float>(std::sqrt(sumSquares[channel] / static_cast<double>(samples)));
}

HostedRun::HostedRun(juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
    : instance_(instance), transport_(sampleRate, 120.0), buffer_(2, blockSize), blockSize_(blockSize)
{
    // The instance keeps this pointer, so the run must stay where it was built while the instance
    // plays.
    instance_.setPlayHead(&transport_);
}

void HostedRun::RenderBlock(const juce::MidiBuffer& midi)
{
    // processBlock may change the buffer it gets, so it works on a copy and the caller's events
    // stay intact.
    juce::MidiBuffer events(midi);
    buffer_.clear();
    instance_.processBlock(buffer_, events);
    const float* left = buffer_.getReadPointer(0);
    const float* right = buffer_.getReadPointer(1);
    left_.insert(left_.end(), left, left + blockSize_);
    right_.insert(right_.end(), right, right + blockSize_);
    // Advances only after rendering, so that the instance sees the position of the block's first
    // sample.
    transport_.Advance(blockSize_);
    ++blocks_;
}

SignalStats HostedRun::Stats(std::size_t first, std::size_t last) const
{
    SignalStats stats;
    // A range past the end is cut to what was rendered; an empty one gives zero counts and an RMS
    // of 0.
    last = std::min(last, left_.size());
    for (std::size_t i = first; i < last; ++i)
        stats.Add(left_[i], right_[i]);
    return stats;
}

} // namespace kestrune::plugin::test
