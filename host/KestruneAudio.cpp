/*
 * Builds and tears down the host, returns its state to a known start when the rate or block size
 * changes, and hands patches to the engine and the rhythm sequencer. The standalone program enters
 * through the device callback, which takes queued patches, then the latch switch, then renders;
 * the plug-in prepares, passes its patch in directly and stops through its own calls. Both share
 * currentPatch_, the copy from which PrepareEngine refills engine and sequencer. Those two are fed
 * separately, so a new patch has to reach both.
 */
#include "host/KestruneAudio.h"

#include "engine/dsp/WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kestrune::desktop {

namespace {

// Until a device or host prepares it, the engine plays at this rate and block size.
constexpr double kConstructionSampleRate = 48000.0;
constexpr int kConstructionBlockSize = 512;

// The sound the host starts with until the first patch arrives.
dsp::Patch StartingPatch()
{
    dsp::Patch patch;
    patch.architecture = dsp::Architecture::Hybrid;
    patch.unison.voices = 5;
    patch.unison.detune = 8.0f;
    patch.unison.width = 0.82f;
    patch.fx.reverb_mix = 0.14f;
    return patch;
}

// The engine's rate rule (below 1 or NaN: 1), so every part of the host agrees on one rate.
double UsableSampleRate(double sampleRate) { return sampleRate >= 1.0 ? sampleRate : 1.0; }

double NowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

} // namespace

KestruneAudio::KestruneAudio(juce::MidiKeyboardState& keyboardState, bool hosted,
                             std::unique_ptr<MidiDevices> midiDevices)
    : keyboardState_(keyboardState), hosted_(hosted), currentPatch_(StartingPatch()),
      midiDevices_(midiDevices != nullptr ? std::move(midiDevices)
                                          : std::make_unique<DeviceManagerMidiDevices>(deviceManager_))
{
    if (!hosted_)
        LoadMidiSettings();
    for (std::atomic<int>& step : stepIndices_)
        step.store(-1, std::memory_order_relaxed);
    // The wavetable bank (about 13 MB of synthesis) and the engine's effect lines are built here,
    // on the constructing thread, so that no audio callback ever builds or sizes them.
    dsp::WavetableBank::Instance();
    engine_.Prepare(kConstructionSampleRate, kConstructionBlockSize, dsp::Quality::Factor2);
    engine_.SetPatch(currentPatch_);
    sequencer_.Prepare(kConstructionSampleRate);
    ApplyPatchToSequencer(currentPatch_);
    // No voices yet, only the limit: a limit of 8 packs to 8 << 10 = 8192.
    voiceStatus_.store(PackVoiceStatus(0, 0, static_cast<std::uint32_t>(engine_.VoiceLimit())));
    previousBlockSeconds_ = NowSeconds();
    // Registered last, so a key event can't call into a half-built host.
    keyboardState_.addListener(this);
}

KestruneAudio::~KestruneAudio()
{
    CloseAudio();
    // The keyboard state outlives this object and would keep a dangling listener otherwise.
    keyboardState_.removeListener(this);
}

// ---- Patch hand-over

void KestruneAudio::QueuePatch(const dsp::Patch& patch) { patchHandover_.Queue(patch); }

void KestruneAudio::ApplyPatchToSequencer(const dsp::Patch& patch)
{
    sequencer_.ApplyPatch(patch.performance, std::span<const dsp::RhythmLane, dsp::kRhythmLaneCount>(patch.rhythm));
}

void KestruneAudio::ApplyPendingPatches() KESTRUNE_NONBLOCKING
{
    // Both are read before TakePending, which overwrites currentPatch_.
    const bool rhythmBefore = IsRhythmActive();
    const dsp::VoiceMode modeBefore = currentPatch_.performance.voice_mode;
    if (!patchHandover_.TakePending(currentPatch_, [this](const dsp::Patch& patch) { ApplyPatchToSequencer(patch); }))
        return;
    // The callback feeds the sequencer while the queue is worked through; the engine gets just the
    // final patch.
    engine_.SetPatch(currentPatch_);
    // Held notes are reconciled only when the rule for what they sound has changed, so an ordinary
    // sound edit leaves them alone.
    if (IsRhythmActive() != rhythmBefore || currentPatch_.performance.voice_mode != modeBefore)
        ReconcileManualVoices();
}

// Skips the hand-over queue, since the caller is already on the audio thread, but reconciles under
// the same conditions as ApplyPendingPatches.
void KestruneAudio::SetHostedPatch(const dsp::Patch& patch) KESTRUNE_NONBLOCKING
{
    const bool rhythmBefore = IsRhythmActive();
    const dsp::VoiceMode modeBefore = currentPatch_.performance.voice_mode;
    currentPatch_ = patch;
    engine_.SetPatch(currentPatch_);
    ApplyPatchToSequencer(currentPatch_);
    if (IsRhythmActive() != rhythmBefore || currentPatch_.performance.voice_mode != modeBefore)
        ReconcileManualVoices();
}

// ---- Lifecycle

void KestruneAudio::Prepare(double sampleRate, int blockSize) { PrepareEngine(sampleRate, blockSize); }

// This also drops the user's bend range back to the ChannelState default, which is why
// HandlePendingRequests raises bendRangeChanged_ after the call.
void KestruneAudio::ResetChannelControllers()
{
    for (ChannelNotes& channel : channels_)
        channel.state = ChannelState{};
}

void KestruneAudio::PrepareEngine(double sampleRate, int blockSize)
{
    const double rate = UsableSampleRate(sampleRate);
    const int block = std::max(blockSize, 0);
    loadStats_.Reset(block);

    engine_.Reset();
    engine_.SetHostTempo(0.0f);
    hostPlaying_ = false;
    hostTempo_.store(0.0);

    sampleRate_.store(rate);
    previousBlockSeconds_ = NowSeconds();

    midiQueue_.Clear();
    midiQueue_.TakeLostChannels(); // old losses are forgotten
    // The cleared queue may have held on-screen key events. Counting them as seen keeps those keys
    // from looking newer than the next held-note snapshot.
    consumedKeyboardSequence_ = lastPushedKeyboardSequence_.load();

    for (ChannelNotes& channel : channels_)
        channel.newest.Clear();

    engine_.Prepare(rate, static_cast<std::uint64_t>(block), dsp::Quality::Factor2);
    engine_.SetPatch(currentPatch_);
    voiceStatus_.store(PackVoiceStatus(0, 0, static_cast<std::uint32_t>(engine_.VoiceLimit())));

    const int bendRange = defaultBendRange_.load();
    for (ChannelNotes& channel : channels_) {
        for (KeyState& key : channel.key)
            key = KeyState{};
        channel.sustainPedal = false;
        channel.expression = dsp::NoteExpression{};
        channel.state = ChannelState{};
        // The fresh ChannelState holds its own default, so the user's range is put back on top of
        // it.
        channel.state.bendRangeSemitones = bendRange;
    }
    // Taking the switch as it stands now keeps the reset from looking like a latch change.
    previousLatch_ = latch_.load();

    chord_ = ChordLatch{};
    ClearNoteMasks();
    latchToggles_.Drain();
    chords_.Drain();
    resetGeneration_.fetch_add(1);
    noteStamp_ = 0;

    sequencer_.Prepare(rate);
    ApplyPatchToSequencer(currentPatch_);
    // Also resets the sequencer, ends the sequence hold and sets the published steps to -1, so it
    // follows the sequencer's preparation.
    StopRhythmNotes();
    scope_.RestartDecimation();
    PublishVoiceStatus();
}

void KestruneAudio::Stop()
{
    loadStats_.Deactivate();
    ResetPlayingState();
    engine_.Reset();
    // With this cleared, a next block that isn't playing is not taken for a transport stop and
    // doesn't reset the notes again.
    hostPlaying_ = false;
    hostTempo_.store(0.0);
    PublishVoiceStatus();
}

// ---- Playing controls and settings

bool KestruneAudio::QueueLatchToggle(int note)
{
    // The range has to be checked before the narrowing below, where note 256 would become key 0.
    if (!latch_.load() || note < 0 || note > 127)
        return false;
    return latchToggles_.Push(static_cast<std::uint8_t>(note));
}

// ---- Device callbacks

void KestruneAudio::audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs, int numOutputs,
                                                     int numSamples, const juce::AudioIODeviceCallbackContext&) KESTRUNE_NONBLOCKING
{
    // Taken first, so the load figure includes the patch and latch work as well as the rendering.
    const std::int64_t startTicks = juce::Time::getHighResolutionTicks();
    const juce::ScopedNoDenormals noDenormals;
    numSamples = std::max(numSamples, 0);
    // RenderChunk adds to the outputs, so they must start at zero.
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::fill(outputs[c], outputs[c] + numSamples, 0.0f);
    // The patch goes in before the latch change and the events, so this block's notes already
    // start with the new sound.
    ApplyPendingPatches();
    ApplyLatchChange();
    RenderBlock(outputs, numOutputs, numSamples, nullptr);
    UpdateLoadStats(startTicks, numSamples);
}

void KestruneAudio::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    // A device that reports a buffer size of 0 is prepared with 1.
    if (device != nullptr)
        PrepareEngine(device->getCurrentSampleRate(), std::max(device->getCurrentBufferSizeSamples(), 1));
}

void KestruneAudio::audioDeviceStopped()
{
    loadStats_.Deactivate();
    ResetPlayingState();
    PublishVoiceStatus();
}

void KestruneAudio::audioDeviceError(const juce::String&) {}

} // namespace kestrune::desktop
