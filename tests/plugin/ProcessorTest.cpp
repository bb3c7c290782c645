// The plug-in processor in process: what a new instance is, which layouts it takes, how it reads
// the host's play head, and how it renders blocks.
#include "ProcessorTestSupport.h"

#include "io/FactoryBank.h"
#include "io/PatchTextWriter.h"
#include "model/EnvelopeRules.h"
#include "plugin/ParameterTail.h"
#include "plugin/state/HostParameterValues.h"
#include "plugin/state/TailLength.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrune::plugin::test {
namespace {

constexpr std::uint8_t kQuarterNote = 17; // "1/4" in the tempo division table
constexpr dsp::ControlId kDelayTimeControl = 147;

// Lets two patches be compared as text. The document's other fields keep their defaults, so only
// the patch can make two results differ.
std::string PatchText(const dsp::Patch& patch)
{
    io::PatchDocument document;
    document.patch = patch;
    return io::WritePatchText(document);
}

// One note-on on channel 1 at velocity 100. The offset counts samples from the start of the block
// that the buffer is rendered with.
juce::MidiBuffer NoteOn(int note, int sampleOffset = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), sampleOffset);
    return midi;
}

// The largest absolute sample of all channels from `first` to the end of the buffer; `first` must
// not lie beyond the end.
float Peak(const juce::AudioBuffer<float>& buffer, int first = 0)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max(peak, buffer.getMagnitude(c, first, buffer.getNumSamples() - first));
    return peak;
}

using ProcessorConstruction = ProcessorFixture;

TEST_F(ProcessorConstruction, StartsFromTheFirstFactorySound)
{
    const io::PatchDocument& first = io::InitialFactoryPatch();
    ASSERT_EQ(first.name, "Morphed-unreal");
    const auto snapshot = Snapshot();
    const HostState& state = snapshot->state;
    EXPECT_EQ(state.name, "Morphed-unreal");
    EXPECT_EQ(state.tags, first.tags);
    EXPECT_EQ(state.view, 0) << "the perform view";
    EXPECT_EQ(state.width, 1280);
    EXPECT_EQ(state.height, 800);
    EXPECT_EQ(state.octave, 4);
    EXPECT_FALSE(state.keyboardShown);
    EXPECT_TRUE(state.hostTempoSync);
    EXPECT_FALSE(state.keyboardLatch);
    EXPECT_EQ(snapshot->revision, 1u);
    // A factory sound may come without A and B snapshots. Both sides must then hold its one patch,
    // with the morph resting fully at position 0.
    if (first.snapshots != nullptr) {
        EXPECT_EQ(PatchText(state.patchA), PatchText(first.snapshots->a));
        EXPECT_EQ(PatchText(state.patchB), PatchText(first.snapshots->b));
        EXPECT_EQ(state.morphPosition, first.snapshots->position);
    } else {
        EXPECT_EQ(PatchText(state.patchA), PatchText(first.patch));
        EXPECT_EQ(PatchText(state.patchB), PatchText(first.patch));
        EXPECT_EQ(state.morphPosition, 0.0f);
    }

    // Every parameter holds the factory sound's value, snapped as the host will see it.
    auto expected = std::make_unique<dsp::HostPatch>();
    // The expected values come from a copy, because EnsureReleaseStages changes the patch it is
    // given and the factory sound is const.
    expected->patch = first.patch;
    dsp::EnsureReleaseStages(expected->patch);
    for (std::size_t i = 0; i < kHostParameterCount; ++i)
        EXPECT_FLOAT_EQ(Parameter(i).getValue(), SnapHostValue(i, ReadHostParameter(*expected, i))) << "parameter " << i;
    // Only a lower bound: the processor reports the larger of this estimate and the one from its
    // parameters. A tempo of 0 stands for the patch's own.
    EXPECT_GE(processor->getTailLengthSeconds(), PatchTailSeconds(expected->patch, 0.0f));
}

TEST_F(ProcessorConstruction, IsAnInstrumentWithOneOutputAndOneProgram)
{
    EXPECT_EQ(processor->getName(), "Kestrune");
    EXPECT_EQ(processor->getParameters().size(), static_cast<int>(kHostParameterCount));
    EXPECT_EQ(processor->getLatencySamples(), 8);
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_FALSE(processor->supportsMPE());
    EXPECT_EQ(processor->getNumPrograms(), 1);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    // There is one fixed program, so choosing another or renaming it must change nothing. The name
    // is also the same for indices out of range, such as 1 and -1.
    processor->setCurrentProgram(3);
    processor->changeProgramName(0, "Renamed");
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    for (const int index : {0, 1, -1})
        EXPECT_EQ(processor->getProgramName(index), "Current patch");

    EXPECT_EQ(processor->getBusCount(true), 0);
    ASSERT_EQ(processor->getBusCount(false), 1);
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor->getBus(false, 0)->isEnabledByDefault());

    ASSERT_TRUE(processor->hasEditor());
    // createEditor hands over ownership. The editor is destroyed at the end of this scope, before
    // the fixture's processor, which a JUCE editor still refers to in its destructor.
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    EXPECT_NE(editor, nullptr);
}

TEST_F(ProcessorConstruction, EntryFunctionMakesANewInstance)
{
    // The entry function returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    const std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    ASSERT_NE(dynamic_cast<Processor*>(created.get()), nullptr);
    EXPECT_EQ(created->getName(), "Kestrune");
}

TEST_F(ProcessorFixture, TakesNoInputAndAMonoOrStereoOutput)
{
    using Set = juce::AudioChannelSet;
    struct Case {
        const char* what;
        std::vector<Set> inputs, outputs;
        bool supported;
    };
    // A disabled input bus counts as no input, but a disabled or absent output is refused. A mono
    // input is refused even though mono is accepted as an output.
    const Case cases[] = {
        {"stereo out", {}, {Set::stereo()}, true},
        {"mono out", {}, {Set::mono()}, true},
        {"disabled input, stereo out", {Set::disabled()}, {Set::stereo()}, true},
        {"mono in", {Set::mono()}, {Set::stereo()}, false},
        {"stereo in, stereo out", {Set::stereo()}, {Set::stereo()}, false},
        {"disabled output", {}, {Set::disabled()}, false},
        {"no output bus", {}, {}, false},
        {"three channels", {}, {Set::createLCR()}, false},
        {"5.1", {}, {Set::create5point1()}, false},
    };
    for (const Case& c : cases) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray(c.inputs.data(), static_cast<int>(c.inputs.size()));
        layout.outputBuses.addArray(c.outputs.data(), static_cast<int>(c.outputs.size()));
        EXPECT_EQ(processor->isBusesLayoutSupported(layout), c.supported) << c.what;
    }
}

// ---- The host's play head

class ProcessorPlayHead : public ProcessorFixture {
protected:
    // A sound whose tail depends on the tempo: a tempo-synced quarter-note delay with 66 echoes,
    // at 300 bpm of its own.
    void UseTempoSyncedDelay(bool hostTempoSync)
    {
        // The sound goes in as a host would restore it: the saved state is read, edited, written
        // as text and restored. The edited state lives on the heap because it holds whole patches.
        auto state = std::make_unique<HostState>(ReadHostState(SavedState()));
        dsp::Patch& patch = state->patch;
        // 0.9^66 is the first power below 0.001, which gives the 66 echoes. A quarter note at 300
        // bpm lasts 0.2 s, so they ring for 13.2 s; at a host tempo of 120 bpm each lasts 0.5 s
        // and they ring for 33 s.
        patch.fx.delay_feedback = 0.9f;
        // The free delay time and the reverb are kept short, 66 * 0.01 = 0.66 s and 2 * 0.1 = 0.2
        // s, so that neither hides the tail of the synced delay.
        patch.fx.delay_time = 0.01f;
        patch.tempo.control[kDelayTimeControl] = kQuarterNote;
        patch.fx.reverb_decay = 0.1f;
        patch.performance.bpm = 300.0f;
        state->hostTempoSync = hostTempoSync;
        Restore(WriteHostState(*state));
        // Taken from the processor after the restore, so the expected tail is computed from the
        // patch it really holds and not from the one written above.
        tailPatch = std::make_unique<dsp::Patch>(processor->GetSnapshot().state.patch);
    }

    std::unique_ptr<dsp::Patch> tailPatch;
};

TEST_F(ProcessorPlayHead, HostTempoReachesEngineAndTailOnlyWhenSyncedAndUsable)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    enum Head { None, NoPosition, Position };
    struct Case {
        const char* what;
        bool hostTempoSync;
        Head head;
        std::optional<double> bpm;
        float expectedBpm; // 0: the patch's own tempo
    };
    // The usable range is 1 to 1000 bpm with both ends included. Anything outside it, not finite
    // or absent gives 0, and so does a good tempo when sync is off.
    const Case cases[] = {
        {"no play head", true, None, {}, 0.0f},
        {"a play head without a position", true, NoPosition, {}, 0.0f},
        {"a position without a tempo", true, Position, {}, 0.0f},
        {"120 bpm", true, Position, 120.0, 120.0f},
        {"1 bpm", true, Position, 1.0, 1.0f},
        {"1000 bpm", true, Position, 1000.0, 1000.0f},
        {"0.5 bpm", true, Position, 0.5, 0.0f},
        {"1001 bpm", true, Position, 1001.0, 0.0f},
        {"not a number", true, Position, nan, 0.0f},
        {"infinite", true, Position, infinity, 0.0f},
        {"sync off", false, Position, 120.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new processor for each case, so that a tempo taken in an earlier case cannot pass for
        // one taken in this one.
        Renew();
        UseTempoSyncedDelay(c.hostTempoSync);
        processor->prepareToPlay(kSampleRate, kBlockSize);
        FixedPlayHead head;
        if (c.head == Position) {
            head.position.emplace();
            head.position->setIsPlaying(true);
            if (c.bpm)
                head.position->setBpm(*c.bpm);
            head.position->setPpqPosition(4.0);
        }
        // The processor keeps only the pointer, and `head` dies at the end of each pass, so the
        // pointer is cleared again before then.
        processor->setPlayHead(c.head == None ? nullptr : &head);
        Render(kBlockSize);
        // Zero is the engine's value for having no host tempo; the tail then follows the patch's
        // 300 bpm.
        EXPECT_EQ(processor->Audio().GetHostTempo(), static_cast<double>(c.expectedBpm));
        // The larger of the parameters' estimate and the sound's at the tempo it follows.
        std::array<HostParameter*, kHostParameterCount> parameters;
        for (std::size_t i = 0; i < kHostParameterCount; ++i)
            parameters[i] = &Parameter(i);
        // Both estimates are needed, as the processor reports the larger. Passing 0 as the tempo
        // makes PatchTailSeconds use the patch's own.
        const double expectedTail = std::max(ParameterTailSeconds(parameters), PatchTailSeconds(*tailPatch, c.expectedBpm));
        EXPECT_NEAR(processor->getTailLengthSeconds(), expectedTail, 1e-3);
        processor->setPlayHead(nullptr);
    }
}

// Every note is dropped when the transport stops, including when the play head goes away.
TEST_F(ProcessorPlayHead, TransportStopDropsEveryNote)
{
    processor->prepareToPlay(kSampleRate, kBlockSize);
    FixedPlayHead head;
    head.position.emplace();
    processor->setPlayHead(&head);
    struct Step {
        const char* what;
        std::optional<bool> playing; // none: no position
        bool drops;
    };
    // The steps run in order on one processor, and each outcome depends on the step before. Notes
    // drop only on the change from playing to not playing: "stopped" follows a playing step and
    // drops, "still stopped" does not. A position that disappears while playing counts as a stop.
    const Step steps[] = {
        {"playing", true, false},   {"still playing", true, false}, {"stopped", false, true},
        {"still stopped", false, false}, {"playing again", true, false}, {"position gone", std::nullopt, true},
    };
    for (const Step& step : steps) {
        if (step.playing) {
            // Emplacing again starts from a blank position, so nothing but the playing flag is
            // carried into the step.
            head.position.emplace();
            head.position->setIsPlaying(*step.playing);
        } else {
            head.position.reset();
        }
        // The generation is read before the block and compared after it, so a change means that
        // this very block caused the reset. Each block also brings a new note, and "still stopped"
        // shows that a note arriving while stopped causes no reset.
        const int before = processor->Audio().GetResetGeneration();
        Render(kBlockSize, NoteOn(60));
        EXPECT_EQ(processor->Audio().GetResetGeneration() != before, step.drops) << step.what;
    }
    processor->setPlayHead(nullptr);
}

TEST_F(ProcessorPlayHead, OfflineRenderingIsNotTimed)
{
    processor->prepareToPlay(kSampleRate, kBlockSize);
    processor->setNonRealtime(true);
    float peak = 0.0f;
    // The note goes into the first block only, and the later ones let it sound on: 20 * 512 =
    // 10240 samples, about 0.21 s at 48 kHz. The peak proves that blocks were really rendered,
    // without which inactive load statistics would mean nothing.
    for (int block = 0; block < 20; ++block)
        peak = std::max(peak, Peak(Render(kBlockSize, block == 0 ? NoteOn(60) : juce::MidiBuffer{})));
    EXPECT_GT(peak, 0.01f) << "offline blocks render the sound";
    EXPECT_FALSE(processor->Audio().GetLoadStats().active);
}

// ---- Blocks

using ProcessorBlocks = ProcessorFixture;

TEST_F(ProcessorBlocks, MidiBufferIsEmptyAfterEveryBlock)
{
    processor->prepareToPlay(kSampleRate, kBlockSize);
    // The buffer holds a mix of event kinds, spread over offsets 3 to 400 of a 512-sample block.
    // The first pass must consume them all; the next two start with an empty buffer and must leave
    // it empty.
    juce::MidiBuffer midi = NoteOn(60, 3);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 10);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 20);
    // The body only: createSysExMessage adds the leading 0xf0 and the closing 0xf7 itself.
    const juce::uint8 sysex[] = {0x7e, 0x7f, 0x06, 0x01};
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof sysex), 30);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 400);
    for (int block = 0; block < 3; ++block) {
        juce::AudioBuffer<float> buffer(2, kBlockSize);
        processor->processBlock(buffer, midi);
        EXPECT_TRUE(midi.isEmpty()) << "block " << block;
    }
}

TEST_F(ProcessorBlocks, FirstBlockAfterConstructionPlaysTheSoundWithoutPrepare)
{
    float peak = 0.0f;
    // No prepareToPlay comes before this loop, on purpose; the processor must be able to sound in
    // the state its constructor leaves.
    for (int block = 0; block < 10; ++block)
        peak = std::max(peak, Peak(Render(kBlockSize, block == 0 ? NoteOn(57) : juce::MidiBuffer{})));
    EXPECT_GT(peak, 0.01f);
}

// A host may send more samples than it prepared for: the block is rendered whole, and nothing is
// written outside the channels it was given.
TEST_F(ProcessorBlocks, BlockLargerThanPreparedRendersWholeAndStaysInsideItsChannels)
{
    // The block is 64 times the prepared size. The canary lies far outside the range of -1 to 1,
    // so it is also caught below if it remains in a sample that should have been rendered.
    constexpr int kPrepared = 64, kLarge = 4096, kGuard = 256;
    constexpr float kCanary = 12345.0f;
    processor->prepareToPlay(kSampleRate, kPrepared);

    std::vector<float> storage[2];
    float* channels[2];
    for (int c = 0; c < 2; ++c) {
        // Each channel has 256 guard samples on both sides, 4608 floats in all, and its audio
        // starts at index 256.
        storage[c].assign(kGuard + kLarge + kGuard, kCanary);
        channels[c] = storage[c].data() + kGuard;
    }
    // This buffer refers to the memory above and does not own it, so writes past either end of a
    // channel land in the guards.
    juce::AudioBuffer<float> buffer(channels, 2, kLarge);
    juce::MidiBuffer midi = NoteOn(57);
    processor->processBlock(buffer, midi);

    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kGuard; ++i) {
            ASSERT_EQ(storage[c][static_cast<std::size_t>(i)], kCanary) << "before channel " << c;
            ASSERT_EQ(storage[c][static_cast<std::size_t>(kGuard + kLarge + i)], kCanary) << "after channel " << c;
        }
        for (int i = 0; i < kLarge; ++i)
            ASSERT_TRUE(std::isfinite(channels[c][i]) && std::abs(channels[c][i]) <= 1.0f) << c << ", " << i;
    }
    // Looks at samples 3072 to 4095 only. A render that stopped after the prepared 64 samples and
    // left silence behind would pass the range check but fail here.
    EXPECT_GT(Peak(buffer, kLarge - 1024), 0.01f) << "the end of the block is rendered too";

    // The same block from an instance prepared for it sounds the same.
    const auto prepared = std::make_unique<Processor>();
    // The reference is a new instance playing its first block, just as the fixture's processor
    // did, so both start from the same sound with no earlier notes.
    prepared->prepareToPlay(kSampleRate, kLarge);
    juce::AudioBuffer<float> reference(2, kLarge);
    juce::MidiBuffer referenceMidi = NoteOn(57);
    prepared->processBlock(reference, referenceMidi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kLarge; ++i)
            ASSERT_NEAR(buffer.getSample(c, i), reference.getSample(c, i), 1e-6f) << c << ", " << i;
}

} // namespace
} // namespace kestrune::plugin::test
