/*
 * Passes playing state from the audio thread to the message thread, which polls for it. Small
 * values travel in atomics; larger records are filled in a slot, published, and later taken by the
 * reader. PublishVoiceStatus supplies the voice counts, note masks and held keys, and
 * SyncKeyboardState replays the held keys into the on-screen keyboard. Meters and visual snapshots
 * are requested by the same call that collects the latest one.
 */
#include "host/KestruneAudio.h"

#include "host/ChannelMessage.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {

namespace {

// Two 64-bit words cover the 128 notes: note 70 is bit 6 of word 1.
void SetNote(NoteMask& mask, int note) { mask.word[note / 64] |= std::uint64_t{1} << (note % 64); }

double TicksNowSeconds() { return juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks()); }

} // namespace

// ---- Audio thread

void KestruneAudio::PublishVoiceStatus()
{
    // The three counts are packed into one atomic value, so a reader gets them from the same
    // moment.
    voiceStatus_.store(PackVoiceStatus(static_cast<std::uint32_t>(engine_.CountActiveVoices()),
                                       static_cast<std::uint32_t>(engine_.CountReleasingVoices()),
                                       static_cast<std::uint32_t>(engine_.VoiceLimit())),
                       std::memory_order_relaxed);

    NoteMask keys;
    HeldNoteSnapshot& snapshot = heldNotes_.WriteSlot();
    for (int n = 0; n < kMidiNoteCount; ++n) {
        // The mask counts chord, latched and pedal-held notes as down, while the snapshot below
        // records just the keys that are physically held.
        bool down = chord_.member[n];
        for (int c = 0; c < kMidiChannelCount; ++c) {
            const KeyState& key = channels_[c].key[n];
            down = down || key.IsDown();
            // Zero stands for a key that is not held, so a held key is raised to at least 1. A
            // velocity of 0.5 gives 63.5, which rounds to 64.
            snapshot.velocity[c][n] =
                key.held ? static_cast<std::uint8_t>(std::clamp(std::lround(key.velocity * 127.0f), 1L, 127L)) : 0;
        }
        if (down)
            SetNote(keys, n);
    }
    // Tells the reader which on-screen key changes this snapshot already includes.
    snapshot.keyboardSequence = consumedKeyboardSequence_;
    heldNotes_.Publish();

    const dsp::SoundingNotes sounding = engine_.GetSoundingNotes();
    for (int w = 0; w < 2; ++w) {
        // The two words are stored separately, so a reader may briefly combine a new word with an
        // old one.
        keyMask_[w].store(keys.word[w], std::memory_order_relaxed);
        engineMask_[w].store(sounding.words[w], std::memory_order_relaxed);
    }
}

void KestruneAudio::ClearNoteMasks()
{
    for (int w = 0; w < 2; ++w) {
        keyMask_[w].store(0, std::memory_order_relaxed);
        engineMask_[w].store(0, std::memory_order_relaxed);
    }
}

void KestruneAudio::UpdateLoadStats(std::int64_t startTicks, int numSamples)
{
    // One clock reading serves as both the end of the measured time and the time stamp, so the two
    // agree.
    const std::int64_t now = juce::Time::getHighResolutionTicks();
    loadStats_.Update(juce::Time::highResolutionTicksToSeconds(now - startTicks), numSamples,
                      sampleRate_.load(std::memory_order_relaxed), juce::Time::highResolutionTicksToSeconds(now));
}

// Audio thread (host MIDI) and MIDI thread (devices) alike; the last writer's message wins.
void KestruneAudio::RecordMidiActivity(const std::uint8_t* bytes, int length)
{
    if (!IsChannelVoiceMessage(bytes, length))
        return;
    // The status is in the lowest byte, then the data bytes: 144, 60, 100 becomes 144 + 60 * 256 +
    // 100 * 65536 = 6569104.
    const int packed = bytes[0] + bytes[1] * 256 + (length >= 3 ? bytes[2] * 65536 : 0);
    midiActivityMessage_.store(packed, std::memory_order_relaxed);
    // Counting after the store lets a reader notice a repeat of an identical message.
    midiActivityCounter_.fetch_add(1);
}

// ---- Message thread

KeyMasks KestruneAudio::GetKeyMasks() const
{
    KeyMasks masks;
    for (int w = 0; w < 2; ++w) {
        masks.keys.word[w] = keyMask_[w].load(std::memory_order_relaxed);
        masks.sounding.word[w] = engineMask_[w].load(std::memory_order_relaxed);
    }
    masks.latch = latch_.load();
    return masks;
}

void KestruneAudio::SyncKeyboardState()
{
    if (!heldNotes_.Take())
        return;
    const HeldNoteSnapshot& snapshot = heldNotes_.Latest();
    const bool guard = echoGuard_;
    // The keyboard notifies its listeners from within noteOn and noteOff, so the guard must be up
    // before the loop. Its former value is restored afterwards, which keeps an outer guard in
    // force.
    echoGuard_ = true;
    for (int c = 0; c < kMidiChannelCount; ++c) {
        for (int n = 0; n < kMidiNoteCount; ++n) {
            // A key changed on screen after the snapshot waits for a snapshot that has seen it.
            if (lastScreenChange_[c][n] > snapshot.keyboardSequence)
                continue;
            const std::uint8_t velocity = snapshot.velocity[c][n];
            // Keys that already match are left alone, so the listeners hear about real changes.
            // The keyboard counts channels from 1.
            if ((velocity != 0) == keyboardState_.isNoteOn(c + 1, n))
                continue;
            if (velocity != 0)
                keyboardState_.noteOn(c + 1, n, static_cast<float>(velocity) / 127.0f);
            else
                keyboardState_.noteOff(c + 1, n, 0.0f);
        }
    }
    echoGuard_ = guard;
}

std::array<int, kStepIndexCount> KestruneAudio::GetStepIndices() const
{
    std::array<int, kStepIndexCount> steps{};
    for (int i = 0; i < kStepIndexCount; ++i)
        steps[static_cast<std::size_t>(i)] = stepIndices_[i].load(std::memory_order_relaxed);
    return steps;
}

LearnedController KestruneAudio::GetLearnedController() const
{
    LearnedController learned;
    // Read in the reverse order of the writer. A change in between pairs a newer controller with
    // the old counter, and the next poll still sees the counter move.
    learned.counter = learnedCounter_.load();
    learned.controller = learnedController_.load();
    return learned;
}

MidiActivity KestruneAudio::GetMidiActivity() const
{
    MidiActivity activity;
    activity.counter = midiActivityCounter_.load();
    activity.message = midiActivityMessage_.load(std::memory_order_relaxed);
    return activity;
}

AudioLoadStats KestruneAudio::GetLoadStats() const
{
    return loadStats_.Read(sampleRate_.load(std::memory_order_relaxed), TicksNowSeconds());
}

bool KestruneAudio::TakeMeters(MeterValues& out)
{
    // The request asks for fresh values for a later poll; this call returns what is already
    // published. On false, out is untouched.
    metersRequest_.store(true);
    if (!meters_.Take())
        return false;
    out = meters_.Latest();
    return true;
}

bool KestruneAudio::TakeVisualSnapshot(dsp::VisualSnapshot& out)
{
    snapshotRequest_.store(true);
    if (!snapshots_.Take())
        return false;
    out = snapshots_.Latest();
    return true;
}

std::uint64_t KestruneAudio::RequestArpCapture(int lane)
{
    // Zero reports a lane out of range and cannot be a real id, because the low bits hold the lane
    // plus one.
    if (lane < 0 || lane >= dsp::kRhythmLaneCount)
        return 0;
    ++arpRequestCounter_;
    // The first request, for lane 2, gives 1 * 64 + 3 = 67. The lane plus one must fit in six
    // bits, or it would run into the counter.
    const std::uint64_t id = arpRequestCounter_ << 6 | static_cast<std::uint64_t>(lane + 1);
    // There is one request slot, so a newer request replaces one that has not been picked up yet.
    arpRequest_.store(id);
    return id;
}

bool KestruneAudio::TakeArpCapture(ArpCaptureSlot& out)
{
    if (!arpCaptures_.Take())
        return false;
    out = arpCaptures_.Latest();
    return true;
}

juce::String KestruneAudio::GetOutputName() const
{
    if (hosted_)
        return "DAW output";
    if (deviceOpen_.load()) {
        // The manager can be without a device even while the open flag is set; the text below
        // covers that case too.
        if (juce::AudioIODevice* device = deviceManager_.getCurrentAudioDevice())
            return device->getName();
    }
    return "No audio output";
}

juce::String KestruneAudio::GetAudioDeviceType() const
{
    return hosted_ ? juce::String() : deviceManager_.getCurrentAudioDeviceType();
}

} // namespace kestrune::desktop
