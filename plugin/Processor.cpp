#include "plugin/Processor.h"

#include "host/HostBlockInfo.h"
#include "io/FactoryBank.h"
#include "model/EnvelopeRules.h"
#include "model/SanitizePatch.h"
#include "model/TempoSync.h"
#include "plugin/ParameterTail.h"
#include "plugin/state/HostParameterValues.h"
#include "plugin/state/TailLength.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace kestrune::plugin {
namespace {

constexpr const char* kPluginName = "Kestrune";
constexpr const char* kProgramName = "Current patch";
constexpr const char* kOutputBusName = "Output";
constexpr float kNoLastValue = -1.0f; // never a normalised value: the first sync takes everything
constexpr double kMinHostTempoBpm = 1.0, kMaxHostTempoBpm = 1000.0;

// The tempo the tail estimate follows: the host's while the sound follows it and reports a
// usable one, else 0 (the patch's own).
float TailTempoBpm(const desktop::HostBlockInfo& info)
{
    if (!info.hostTempoSync || !std::isfinite(info.bpm) || info.bpm < kMinHostTempoBpm || info.bpm > kMaxHostTempoBpm)
        return 0.0f;
    return static_cast<float>(info.bpm);
}

} // namespace

Processor::Processor()
    : juce::AudioProcessor(BusesProperties().withOutput(kOutputBusName, juce::AudioChannelSet::stereo(), true)),
      audio_(keyboardState_, true)
{
    // The first factory sound, with its morph pair when it has one.
    const io::PatchDocument& initial = io::InitialFactoryPatch();
    state_.patch = initial.patch;
    dsp::EnsureReleaseStages(state_.patch);
    state_.name = initial.name;
    state_.tags = initial.tags;
    if (initial.snapshots != nullptr) {
        state_.patchA = initial.snapshots->a;
        state_.patchB = initial.snapshots->b;
        state_.morphPosition = initial.snapshots->position;
    } else {
        state_.patchA = initial.patch;
        state_.patchB = initial.patch;
        state_.morphPosition = 0.0f;
    }
    state_.view = 0; // the perform view

    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        auto parameter = std::make_unique<HostParameter>(i, hostChangeCount_);
        parameter->setValue(SnapHostValue(i, ReadHostParameter(state_, i)));
        parameters_[i] = parameter.get();
        addParameter(parameter.release()); // owned by the base from here
    }

    for (HostParameter* parameter : parameters_)
        parameter->SetTempoSource(parameters_[kTempoParameter]);

    std::lock_guard lock(stateLock_);
    FollowStateDivisions();
    PublishState();
    lastValues_.fill(kNoLastValue);
    setLatencySamples(kLatencySamples);
    cachedTailSeconds_.store(PatchTailSeconds(state_.patch, 0.0f), std::memory_order_relaxed);
}

// The engine host goes first (it listens to the keyboard state), then the keyboard state and the
// rest; the AudioProcessor base deletes the parameters last.
Processor::~Processor() = default;

const juce::String Processor::getName() const { return kPluginName; }

void Processor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    audio_.Prepare(sampleRate, maximumExpectedSamplesPerBlock);
    SyncParametersToEngine(true);
}

void Processor::releaseResources() { audio_.Stop(); }

void Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) KESTRUNE_NONBLOCKING
{
    const int numSamples = buffer.getNumSamples();
    desktop::HostBlockInfo info;
    info.offline = isNonRealtime();
    info.startTicks = !info.offline && numSamples > 0 ? juce::Time::getHighResolutionTicks() : 0;
    const juce::ScopedNoDenormals noDenormals;

    SyncParametersToEngine(false);

    info.hostTempoSync = enginePatch_.hostTempoSync;
    if (juce::AudioPlayHead* hostPlayHead = getPlayHead()) {
        if (const auto position = hostPlayHead->getPosition()) {
            info.playing = position->getIsPlaying();
            if (const auto bpm = position->getBpm())
                info.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition()) {
                info.hasPpqPosition = true;
                info.ppqPosition = *ppq;
            }
        }
    }

    const float tempo = TailTempoBpm(info);
    if (dsp::TempoDiffers(tailTempoBpm_, tempo)) {
        tailTempoBpm_ = tempo;
        cachedTailSeconds_.store(PatchTailSeconds(enginePatch_.patch, tempo, tailScratch_), std::memory_order_relaxed);
    }

    audio_.ProcessHostBlock(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples, &midiMessages, info);
    midiMessages.clear(); // the instrument sends no MIDI
}

// A seqlock read: the values and the taken sound count only when no writer was active before
// or during the read; otherwise the block keeps the previous engine patch and the next retries.
void Processor::SyncParametersToEngine(bool force)
{
    const std::uint64_t sequence = sequence_.load();
    if ((sequence & 1u) != 0)
        return;

    std::array<float, kHostParameterCount> values;
    bool changed = force;
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        values[i] = parameters_[i]->getValue();
        if (!(values[i] == lastValues_[i])) // a NaN counts as a change
            changed = true;
    }

    if (published_.Take())
        pending_ = true;
    if (sequence_.load() != sequence)
        return;
    if (!changed && !pending_)
        return;

    // Built in place: nothing can fail between here and handing it to the engine.
    enginePatch_ = published_.Latest();
    for (std::size_t i = 0; i < kHostParameterCount; ++i)
        WriteHostParameter(enginePatch_, i, values[i]);
    dsp::SanitizePatch(enginePatch_.patch);
    lastValues_ = values;
    pending_ = false;

    audio_.SetLatch(enginePatch_.keyboardLatch);
    audio_.SetHostedPatch(enginePatch_.patch);
    cachedTailSeconds_.store(PatchTailSeconds(enginePatch_.patch, tailTempoBpm_, tailScratch_), std::memory_order_relaxed);
}

void Processor::PublishState() { published_.Publish(state_); }

double Processor::getTailLengthSeconds() const
{
    return std::max(ParameterTailSeconds(parameters_), cachedTailSeconds_.load(std::memory_order_relaxed));
}

bool Processor::acceptsMidi() const { return true; }
bool Processor::producesMidi() const { return false; }
bool Processor::supportsMPE() const { return false; }
bool Processor::isMidiEffect() const { return false; }

// JUCE's generic parameter editor stands in for the instrument's own editor.
juce::AudioProcessorEditor* Processor::createEditor() { return new juce::GenericAudioProcessorEditor(*this); }
bool Processor::hasEditor() const { return true; }

int Processor::getNumPrograms() { return 1; }
int Processor::getCurrentProgram() { return 0; }
void Processor::setCurrentProgram(int) {}
const juce::String Processor::getProgramName(int) { return kProgramName; }
void Processor::changeProgramName(int, const juce::String&) {}

// No input at all, and one mono or stereo output.
bool Processor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const juce::AudioChannelSet input =
        layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainInputChannelSet();
    if (input.size() != 0)
        return false;
    const juce::AudioChannelSet output =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

} // namespace kestrune::plugin

// The entry point JUCE's VST3 client calls for every new instance; null when it cannot be built.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    try {
        return new kestrune::plugin::Processor();
    } catch (const std::exception&) {
        return nullptr;
    }
}
