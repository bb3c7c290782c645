// The built Kestrune.vst3 loaded through a real VST3 host (JUCE's own hosting) out of the test's
// own code: what a host reads from the module, and how the instrument plays, restores and follows
// automation at the common sample rates and block sizes.
#include "PluginHost.h"

#include "plugin/state/HostState.h"
#include "plugin/state/HostStateText.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

namespace kestrune::plugin::test {
namespace {

// The instrument's own parameters take host indices 0 to 250, the last of which ends the table in
// ParametersAsTheHostSeesThem. That test wants the host's list to be strictly longer than this.
constexpr int kOwnParameterCount = 251;

TEST_F(HostedPlugin, ModuleExportsTheVst3EntryPoints)
{
    // RTLD_NOW resolves every symbol at once, so a library the module fails to link shows up here
    // with its dlerror text rather than later in a host. RTLD_LOCAL keeps the module's symbols out
    // of the test program's own lookups.
    void* module = dlopen(ModuleBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // The factory, and the module entry and exit a Linux host calls around it.
    for (const char* symbol : {"GetPluginFactory", "ModuleEntry", "ModuleExit"})
        EXPECT_NE(dlsym(module, symbol), nullptr) << symbol;
    dlclose(module);
}

TEST_F(HostedPlugin, DescribesAnInstrument)
{
    const juce::PluginDescription description = DescribeBundle();
    EXPECT_EQ(description.name, "Kestrune");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_EQ(description.category, "Instrument|Synth");
    EXPECT_TRUE(description.isInstrument);
    EXPECT_EQ(description.manufacturerName, "Kestrune Audio");
    EXPECT_EQ(description.numInputChannels, 0);
    EXPECT_EQ(description.numOutputChannels, 2);
}

TEST_F(HostedPlugin, InstanceReportsLatencyBusesProgramAndState)
{
    const auto instance = Load(48000.0, 512);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getName(), "Kestrune");
    EXPECT_EQ(instance->getLatencySamples(), 8);
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
    EXPECT_GT(instance->getTailLengthSeconds(), 0.0);

    EXPECT_EQ(instance->getBusCount(true), 0);
    // This has to stop the test when there is no output bus, since the next two lines dereference
    // bus 0.
    ASSERT_EQ(instance->getBusCount(false), 1);
    EXPECT_EQ(instance->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(instance->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ(ProgramNames(*instance), std::vector<std::string>{"Current patch"});

    const std::string state = ReadPluginState(*instance);
    // The extra character takes in the line break after the header, so a longer first line that
    // merely begins with the header does not pass.
    EXPECT_EQ(state.substr(0, kHostStateHeader.size() + 1), std::string(kHostStateHeader) + "\n");
    EXPECT_NO_THROW(ReadHostState(state)) << "the raw state is a complete host state text";
}

// What a host shows for a parameter, by its VST3 ID and in its frozen place.
TEST_F(HostedPlugin, ParametersAsTheHostSeesThem)
{
    const auto instance = Load(48000.0, 512);
    ASSERT_NE(instance, nullptr);
    // JUCE reports this step count for a parameter without discrete steps, so the rows use it to
    // mean continuous.
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    // Both defaults sit on a logarithmic scale, log(value / lowest) / log(highest / lowest). For
    // the cutoff that is log(260) / log(1200), about 0.784; for the attack log(80) / log(100000),
    // about 0.381.
    const float cutoffDefault = std::log(5200.0f / 20.0f) / std::log(24000.0f / 20.0f);
    const float attackDefault = std::log(0.008f / 0.0001f) / std::log(10.0f / 0.0001f);
    struct Row {
        int index;
        const char* id;
        const char* title;
        const char* units;
        int steps;
        float defaultValue; // normalised
        bool automatable;
    };
    const Row rows[] = {
        {0, "control_0", "OUTPUT / GAIN", "", continuous, 0.24f, true},
        {9, "control_9", "FILTER / CUTOFF", " Hz", continuous, cutoffDefault, true},
        {13, "control_13", "FILTER / ENV→FILTER", "", continuous, 0.64f, true},
        {14, "control_14", "ENVELOPE / ATTACK", " s", continuous, attackDefault, true},
        {166, "control_166", "Retired parameter", " oct", continuous, 0.0f, false},
        {176, "architecture", "Architecture", "", 5, 0.0f, true},
        {182, "grain_filter", "Retired parameter", "", 5, 0.0f, false},
        {183, "sub_on", "Sub Enabled", "", 2, 1.0f, true},
        {196, "tempo", "Manual Tempo", " BPM", continuous, 1.0f / 3.0f, true},
        {199, "seq_bars", "Sequence Bars (1/2/4/8)", "", 4, 0.0f, true},
        {249, "control_224", "WAVETABLE / FILTER TYPE", "", 6, 0.2f, true},
        {250, "control_225", "WAVETABLE / PITCH", " st", continuous, 0.5f, true},
    };
    const auto& parameters = instance->getParameters();
    ASSERT_GT(parameters.size(), kOwnParameterCount);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The lookup goes by the hashed ID and not by position, so the index check below is an
        // independent one: it fails if a parameter keeps its ID but moves in the list.
        juce::AudioProcessorParameter* parameter = FindParameter(*instance, row.id);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterIndex(), row.index);
        // The titles hold UTF-8 text such as the arrow in control_13, which a plain conversion
        // from char* would not decode.
        EXPECT_EQ(parameter->getName(128), juce::String::fromUTF8(row.title));
        EXPECT_EQ(parameter->getLabel(), row.units);
        EXPECT_EQ(parameter->getNumSteps(), row.steps);
        // For a stepped parameter, choice n of a total of s has the normalised value n / (s - 1).
        // The 0.2 of control_224 with 6 steps is therefore choice 1, the second one.
        EXPECT_NEAR(parameter->getDefaultValue(), row.defaultValue, 1e-6);
        EXPECT_EQ(parameter->isAutomatable(), row.automatable);
    }
}

// ---- Playing at the common rates and block sizes

struct RenderCase {
    double sampleRate;
    int blockSize;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RenderCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.sampleRate << " Hz, blocks of " << c.blockSize; }

// Test names may hold only letters, digits and underscores and must differ within the suite. The
// cast to int drops the decimal point: 44100.0 and 64 give "44100Hz_64".
std::string CaseName(const ::testing::TestParamInfo<RenderCase>& info)
{
    return std::to_string(static_cast<int>(info.param.sampleRate)) + "Hz_" + std::to_string(info.param.blockSize);
}

// The first sound without its long tails (release, reverb, echoes), so that a released note
// falls silent within a fraction of a second, and with the given output gain.
std::string ShortTailState(const std::string& raw, float gain)
{
    // The raw text is parsed, edited and written again, so two results from the same text differ
    // only in gain. The release is set in three places, the main envelope, the mix layers and the
    // FM operators, because one long release left over would keep the note sounding.
    auto state = std::make_unique<HostState>(ReadHostState(raw));
    dsp::Patch& patch = state->patch;
    patch.gain = gain;
    patch.env.release = 0.02f;
    for (dsp::SourceLayer& layer : patch.mix.engine)
        layer.amp_env.release = 0.02f;
    for (dsp::FmOperator& op : patch.fm.op)
        op.env.release = 0.02f;
    patch.fx.reverb_enabled = false;
    patch.fx.delay_enabled = false;
    return WriteHostState(*state);
}

// Compares both channels over the half-open range from first to last; 0 means equal samples. A NaN
// difference does not raise the result, because std::max keeps its first argument then, so samples
// that are not finite are left to ExpectClean.
float MaxDifference(const HostedRun& a, const HostedRun& b, std::size_t first, std::size_t last)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = first; i < last; ++i)
            largest = std::max(largest, std::abs(a.Output(c)[i] - b.Output(c)[i]));
    return largest;
}

void ExpectClean(const SignalStats& stats, const char* what)
{
    EXPECT_EQ(stats.notFinite, 0u) << what;
    EXPECT_EQ(stats.subnormal, 0u) << what;
    EXPECT_EQ(stats.overCeiling, 0u) << what << ": peaks " << stats.peak[0] << ", " << stats.peak[1];
}

class HostedRender : public HostedPlugin, public ::testing::WithParamInterface<RenderCase> {};

// Three instances play the same held note. One is restored from a state with a lower gain, one
// has its architecture automated, and the reference alone then hears its transport stop.
TEST_P(HostedRender, NoteStateRestoreAutomationAndTransportStop)
{
    const auto [sampleRate, blockSize] = GetParam();
    constexpr int kLargestBlock = 2048; // a VST3 host prepares for the largest block it sends
    // All three are prepared for 2048 samples whatever the case, so the smaller cases play blocks
    // shorter than the prepared size.
    const auto reference = Load(sampleRate, kLargestBlock);
    const auto restored = Load(sampleRate, kLargestBlock);
    const auto automated = Load(sampleRate, kLargestBlock);
    ASSERT_TRUE(reference && restored && automated);

    // Read once, before anything plays, so that the loud and quiet states share every setting but
    // the gain.
    const std::string raw = ReadPluginState(*reference);
    const std::string loud = ShortTailState(raw, 0.2f);
    const std::string quiet = ShortTailState(raw, 0.05f);
    for (juce::AudioPluginInstance* instance : {reference.get(), restored.get(), automated.get()})
        WritePluginState(*instance, loud);
    juce::AudioProcessorParameter* gain = FindParameter(*restored, "control_0");
    juce::AudioProcessorParameter* architecture = FindParameter(*automated, "architecture");
    ASSERT_TRUE(gain != nullptr && architecture != nullptr);
    EXPECT_NEAR(gain->getValue(), 0.2f, 1e-6);
    // 1.0 is the last of the parameter's 5 steps, so setting it to 0 later is a real change.
    // Without this check the automated instance could already be where the automation sends it.
    ASSERT_EQ(architecture->getValue(), 1.0f) << "the first sound is a hybrid";

    // The runs are built in place in the array, as each one gives its instance the address of its
    // own transport.
    HostedRun runs[] = {{*reference, sampleRate, blockSize}, {*restored, sampleRate, blockSize},
                        {*automated, sampleRate, blockSize}};
    auto& [referenceRun, restoredRun, automatedRun] = runs;
    // Rounds up to whole blocks, since changes can only fall between blocks. At 44100 Hz with
    // blocks of 2048, 0.1 s is 2.15 blocks and becomes 3, 0.25 s becomes 6 and 0.4 s becomes 9,
    // which sampleOf turns into samples 6144, 12288 and 18432.
    const auto blockAt = [&](double seconds) { return static_cast<int>(std::ceil(seconds * sampleRate / blockSize)); };
    const int changeBlock = blockAt(0.1), stopBlock = blockAt(0.25), endBlock = blockAt(0.4);
    const auto sampleOf = [&](int block) { return static_cast<std::size_t>(block) * static_cast<std::size_t>(blockSize); };

    juce::MidiBuffer noteOn;
    noteOn.addEvent(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 0);
    for (int block = 0; block < endBlock; ++block) {
        // The changes come before the block is rendered, so every sample ahead of this block is
        // still untouched and can be compared for exact equality below.
        if (block == changeBlock) {
            WritePluginState(*restored, quiet);
            architecture->setValue(0.0f); // subtractive
        }
        if (block == stopBlock)
            referenceRun.Transport().SetPlaying(false);
        // The note-on goes out in block 0 only and no note-off ever follows. Whatever ends the
        // reference's note must therefore come from the stopped transport.
        for (HostedRun& run : runs)
            run.RenderBlock(block == 0 ? noteOn : juce::MidiBuffer{});
    }
    EXPECT_NEAR(gain->getValue(), 0.05f, 1e-6) << "the restored state set the gain parameter";

    for (const HostedRun& run : runs)
        ExpectClean(run.Stats(0, run.SamplesRendered()), "every sample");

    const std::size_t change = sampleOf(changeBlock), stop = sampleOf(stopBlock), end = sampleOf(endBlock);
    EXPECT_EQ(MaxDifference(referenceRun, restoredRun, 0, change), 0.0f) << "identical instances play alike";
    EXPECT_EQ(MaxDifference(referenceRun, automatedRun, 0, change), 0.0f);

    const SignalStats held = referenceRun.Stats(0, change);
    EXPECT_GT(held.peak[0], 0.01f) << "a held note sounds on the left";
    EXPECT_GT(held.peak[1], 0.01f) << "and on the right";

    // The new architecture is heard from the first block after the automation.
    EXPECT_GT(MaxDifference(referenceRun, automatedRun, change, change + blockSize), 1e-6f);
    // Skips 0.1 s after the change so that the level is measured once the new gain has settled. In
    // the 44100 Hz case with blocks of 2048 the window runs from 6144 + 4410 = 10554 to 12288.
    const std::size_t settled = change + static_cast<std::size_t>(0.1 * sampleRate);
    const SignalStats referenceLevel = referenceRun.Stats(settled, stop);
    const SignalStats restoredLevel = restoredRun.Stats(settled, stop);
    // The expected ratio is 0.05 / 0.2 = 0.25, and the limit of 0.5 leaves room for the level of
    // the held note to move. A silent reference fails too, as 0 is not less than 0.
    for (int c = 0; c < 2; ++c)
        EXPECT_LT(restoredLevel.Rms(c), 0.5f * referenceLevel.Rms(c)) << "a quarter of the gain, channel " << c;

    // Stopped, the reference releases its note; the restored instance still plays its own.
    const std::size_t lastWindow = end - static_cast<std::size_t>(0.05 * sampleRate);
    // The last 50 ms lie well past the 20 ms release. At 44100 Hz with blocks of 2048 they start
    // at sample 16227, about 89 ms after the stop at 12288.
    const SignalStats released = referenceRun.Stats(lastWindow, end);
    const SignalStats stillHeld = restoredRun.Stats(lastWindow, end);
    EXPECT_LT(std::max(released.peak[0], released.peak[1]), 1e-3f);
    // Shows that the silence above comes from the stop and not from a sound that dies away by
    // itself: this instance got the same note and its transport was left alone.
    EXPECT_GT(std::max(stillHeld.peak[0], stillHeld.peak[1]), 5e-3f);
}

// Three sample rates, each with blocks of 1, 64, 512 and 2048 samples. Blocks of one sample show
// up work wrongly tied to the block length, and 2048 is the full prepared size.
INSTANTIATE_TEST_SUITE_P(RatesAndBlockSizes, HostedRender,
                         ::testing::Values(RenderCase{44100.0, 1}, RenderCase{44100.0, 64}, RenderCase{44100.0, 512},
                                           RenderCase{44100.0, 2048}, RenderCase{48000.0, 1}, RenderCase{48000.0, 64},
                                           RenderCase{48000.0, 512}, RenderCase{48000.0, 2048}, RenderCase{96000.0, 1},
                                           RenderCase{96000.0, 64}, RenderCase{96000.0, 512}, RenderCase{96000.0, 2048}),
                         CaseName);

} // namespace
} // namespace kestrune::plugin::test
