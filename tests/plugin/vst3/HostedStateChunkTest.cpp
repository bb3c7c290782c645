// Component states a damaged or hostile project hands the built plug-in through a real VST3 host.
// JUCE's VST3 client reads its own trailer (eight zero bytes, private data, the data's size, then
// "JUCEPrivateData") off the end of the state before the instrument sees the rest: a size or a
// private part that does not fit must leave the instance as it was, never crash or hang the host.
#include "PluginHost.h"

#include "plugin/state/HostState.h"
#include "plugin/state/HostStateText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kestrune::plugin::test {
namespace {

constexpr std::string_view kTrailerId = "JUCEPrivateData";

std::string LittleEndian64(std::uint64_t value)
{
    std::string bytes(8, '\0');
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xffu);
    return bytes;
}

// What the client appends: eight zero bytes, the private data, its size and the identifier.
std::string WithTrailer(const std::string& state, const std::string& privateData)
{
    return state + LittleEndian64(0) + privateData + LittleEndian64(privateData.size()) + std::string(kTrailerId);
}

// A size field and the identifier alone, claiming `size` bytes of private data.
std::string WithSizeAndId(const std::string& state, std::uint64_t size)
{
    return state + LittleEndian64(size) + std::string(kTrailerId);
}

// A saved sound that differs from the first factory sound in its output gain.
std::string QuietState(const std::string& raw, float gain)
{
    auto state = std::make_unique<HostState>(ReadHostState(raw));
    state->patch.gain = gain;
    return WriteHostState(*state);
}

constexpr float kQuietGain = 0.11f;
constexpr std::uint64_t kClaimedSize = 0x7fffffffu; // the largest size the client reads as an int

struct ChunkCase {
    const char* name;
    std::string (*chunk)(const std::string& quiet);
    bool restores; // the quiet sound is taken; otherwise the instance keeps its sound
};

const ChunkCase kChunkCases[] = {
    {"SmallestChunkClaimingHugePrivateData", [](const std::string&) { return WithSizeAndId("", kClaimedSize); }, false},
    {"StateWithHugeSizeAppended", [](const std::string& quiet) { return WithSizeAndId(quiet, kClaimedSize); }, false},
    // The identifier and size fit, the leading eight zero bytes do not.
    {"PrivateDataOverlappingTheZeroBytes",
     [](const std::string& quiet) { return WithSizeAndId(quiet, quiet.size() - 7); }, false},
    {"SmallestChunkClaimingNoPrivateData", [](const std::string&) { return WithSizeAndId("", 0); }, false},
    // Well placed, but the private data claims 2^31 - 1 properties: the state itself still stands.
    {"PrivateDataWithAnEndlessCount",
     [](const std::string& quiet) {
         return WithTrailer(quiet, std::string(kTrailerId) + std::string("\0\x04\xff\xff\xff\x7f", 6));
     },
     true},
    {"PrivateDataOfRandomBytes",
     [](const std::string& quiet) { return WithTrailer(quiet, std::string("\x13\x07\xfe\x00\x80\x42\x05\x05", 8)); },
     true},
    {"PlainStateWithoutTrailer", [](const std::string& quiet) { return quiet; }, true},
};

class HostedStateChunk : public HostedPlugin, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(HostedStateChunk, DamagedTrailerLeavesTheInstanceAsItWas)
{
    const auto instance = Load(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    const std::string before = ReadPluginState(*instance);
    const std::string quiet = QuietState(before, kQuietGain);

    WritePluginState(*instance, GetParam().chunk(quiet));

    const std::string after = ReadPluginState(*instance);
    if (GetParam().restores)
        EXPECT_EQ(ReadHostState(after).patch.gain, kQuietGain);
    else
        EXPECT_EQ(after, before) << "the instance keeps its sound";

    // And it still plays.
    HostedRun run(*instance, 48000.0, 256);
    juce::MidiBuffer noteOn;
    noteOn.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    run.RenderBlock(noteOn);
    for (int block = 0; block < 20; ++block)
        run.RenderBlock();
    const SignalStats stats = run.Stats(0, run.SamplesRendered());
    EXPECT_EQ(stats.notFinite, 0u);
    EXPECT_GT(stats.peak[0], 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Chunks, HostedStateChunk, ::testing::ValuesIn(kChunkCases),
                         [](const ::testing::TestParamInfo<ChunkCase>& chunk) { return std::string(chunk.param.name); });

// A chunk as the host stored it, trailer and all, restores the sound and the host's bypass.
TEST_F(HostedPlugin, SavedChunkWithItsTrailerRestoresSoundAndBypass)
{
    const auto source = Load(48000.0, 256);
    const auto target = Load(48000.0, 256);
    ASSERT_TRUE(source && target);
    WritePluginState(*source, QuietState(ReadPluginState(*source), kQuietGain));
    juce::AudioProcessorParameter* sourceBypass = source->getBypassParameter();
    juce::AudioProcessorParameter* targetBypass = target->getBypassParameter();
    ASSERT_TRUE(sourceBypass != nullptr && targetBypass != nullptr);
    sourceBypass->setValue(1.0f);
    const std::string saved = ReadComponentState(*source);
    ASSERT_GT(saved.size(), kTrailerId.size());
    ASSERT_EQ(saved.substr(saved.size() - kTrailerId.size()), kTrailerId);

    WritePluginState(*target, saved);

    EXPECT_EQ(ReadHostState(ReadPluginState(*target)).patch.gain, kQuietGain);
    EXPECT_EQ(targetBypass->getValue(), 1.0f);
}

// The host automates the synced delay time and the tempo, saves, restores into a second
// instance and saves again: the same bytes, so the host never marks the project modified.
TEST_F(HostedPlugin, AutomatedStateRestoresToTheSameBytes)
{
    const auto first = Load(48000.0, 256);
    const auto second = Load(48000.0, 256);
    ASSERT_TRUE(first && second);
    juce::AudioProcessorParameter* delayTime = FindParameter(*first, "control_147");
    juce::AudioProcessorParameter* tempo = FindParameter(*first, "tempo");
    ASSERT_TRUE(delayTime != nullptr && tempo != nullptr);
    delayTime->setValue(0.193f);
    tempo->setValue(0.8f); // 246 BPM
    HostedRun(*first, 48000.0, 256).RenderBlock();

    const std::string saved = ReadPluginState(*first);
    WritePluginState(*second, saved);
    EXPECT_EQ(ReadPluginState(*second), saved);
    EXPECT_NEAR(ReadHostState(saved).patch.fx.delay_time, 0.1829f, 1e-4f) << "the 1/8 D the delay follows, at 246 BPM";
}

} // namespace
} // namespace kestrune::plugin::test
