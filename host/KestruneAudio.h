#pragma once
#include "engine/MidiEvent.h"
#include "engine/Nonblocking.h"
#include "engine/MidiEventQueue.h"
#include "engine/RhythmSequencer.h"
#include "engine/synth/SynthEngine.h"
#include "engine/synth/VisualSnapshot.h"
#include "host/AudioLoadStats.h"
#include "host/HostBlockInfo.h"
#include "host/HostStatus.h"
#include "host/LatchToggleRing.h"
#include "host/MidiDevices.h"
#include "host/NoteState.h"
#include "host/OutputScope.h"
#include "host/PatchHandover.h"
#include "host/TripleBuffer.h"
#include "model/ChordKeyboard.h"
#include "model/Patch.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

namespace kestrune::desktop {

inline constexpr int kStepIndexCount = dsp::kRhythmClockCount; // 32 lanes, then the sequence

// The audio and MIDI host of the engine in both programs. It owns the engine and the rhythm
// sequencer and feeds them from three threads: the audio thread (device callback or the
// plug-in's block call), the MIDI input thread and the message thread. The audio thread never
// locks, allocates or waits here: every buffer is a fixed member and every hand-over a triple
// buffer, a single-producer ring, an atomic or a sequence counter. Its entry points are marked
// KESTRUNE_NONBLOCKING.
//
// Standalone (hosted false): the main window drives it through an audio device. Hosted (the
// plug-in): no device, no MIDI inputs, no settings file and no timer; the host's thread calls
// Prepare, ProcessHostBlock and Stop, and patches arrive through SetHostedPatch.
//
// Large (the engine, 64 patch slots, event and note tables): keep it in heap storage.
class KestruneAudio : public juce::AudioIODeviceCallback,
                      public juce::MidiInputCallback,
                      public juce::MidiKeyboardState::Listener,
                      public juce::Timer {
public:
    static constexpr int kBlockEventCapacity = 4096;
    static constexpr int kRenderPieceSamples = 16384;

    // Message thread. The keyboard state must outlive this object. Builds the shared wavetable
    // bank and prepares the engine at 48000 Hz here, so no render call ever builds or sizes them.
    // Standalone, the MIDI settings file is read here. `midiDevices` replaces the device
    // manager's MIDI inputs (tests script them); null uses the device manager's.
    KestruneAudio(juce::MidiKeyboardState& keyboardState, bool hosted,
                  std::unique_ptr<MidiDevices> midiDevices = nullptr);
    ~KestruneAudio() override;
    KestruneAudio(const KestruneAudio&) = delete;
    KestruneAudio& operator=(const KestruneAudio&) = delete;

    // ---- Patch hand-over
    // Message thread (standalone): the patch reaches the engine before the next device block.
    void QueuePatch(const dsp::Patch& patch);
    // Audio thread, at the start of a device block: applies the queued patches in order with at
    // most one engine SetPatch; none when nothing is queued.
    void ApplyPendingPatches() KESTRUNE_NONBLOCKING;
    // Audio thread of the plug-in: the patch the processor built for this block.
    void SetHostedPatch(const dsp::Patch& patch) KESTRUNE_NONBLOCKING;

    // ---- Host lifecycle (plug-in, host's audio thread)
    // Clears all playing state and prepares the engine for the rate and block size. May size
    // the engine's effect lines: call it from the host's prepare, never inside a block.
    void Prepare(double sampleRate, int blockSize);
    void Stop();
    // Renders one host block into every non-null channel (stereo, mono or more; channels past
    // the second stay silent), merging the host's MIDI (may be null) with the device and
    // keyboard queue sample-accurately.
    void ProcessHostBlock(float* const* channels, int numChannels, int numSamples, const juce::MidiBuffer* midi,
                          const HostBlockInfo& info) KESTRUNE_NONBLOCKING;

    // ---- Playing controls (message thread)
    void SetLatch(bool on) { latch_.store(on); }
    bool GetLatch() const { return latch_.load(); }
    // Toggles a key's latch on channel 1 (or a chord note in chord mode) at the next block.
    // False when latch is off, the note is outside 0..127 or the toggle ring is full.
    bool QueueLatchToggle(int note);
    // Latches a chord from the chord keyboard; an empty chord ends chord mode.
    void SendChord(const dsp::KeyboardChord& chord) { chords_.Publish(chord); }
    void SetSequenceHold(bool on) { sequenceHold_.store(on); }
    bool GetSequenceHold() const { return sequenceHold_.load(); }

    // ---- Audio device (message thread, standalone; nothing when hosted)
    // Opens the default output with 2 channels, else 1, listens to the enabled MIDI inputs and
    // starts the 1 s MIDI refresh. Empty on success (or when already open), else the error of the
    // last attempt; a machine with no device at all counts as an error too.
    juce::String OpenAudio();
    void CloseAudio();
    bool IsAudioOpen() const { return deviceOpen_.load(); }
    // The device type can be chosen here before OpenAudio (the audio settings panel, tests).
    juce::AudioDeviceManager& GetDeviceManager() { return deviceManager_; }
    // Picks up new, reconnected and lost MIDI inputs; the timer calls it every second.
    void RefreshMidiInputs();

    // ---- MIDI settings (message thread; standalone changes are saved to the settings file)
    // 0 = all channels, else only that channel 1..16. A change releases every note.
    void SetMidiChannel(int channel);
    int GetMidiChannel() const { return receiveChannel_.load(); }
    // Default pitch-bend range 0..96 semitones; every channel takes it at the next block.
    void SetPitchBendRange(int semitones);
    int GetPitchBendRange() const { return defaultBendRange_.load(); }
    // Disabling an input releases every note. Hosted: nothing.
    void SetMidiInputEnabled(const juce::String& identifier, bool enabled);
    bool IsMidiInputEnabled(const juce::String& identifier) const;
    // The MIDI inputs present now, in the system's order; none when hosted.
    juce::Array<juce::MidiDeviceInfo> GetMidiInputs() const;
    // Every sounding note is released at the next block (the panel's ALL NOTES OFF).
    void RequestAllNotesOff() { allNotesOffRequest_.store(true); }
    // Newly seen inputs without a stored choice are enabled automatically while this is on.
    void SetAutoEnableMidiInputs(bool on);
    bool GetAutoEnableMidiInputs() const { return autoEnable_; }
    // Following the system's output device is not available on this platform.
    bool CanFollowSystemOutput() const { return false; }
    void SetFollowSystemOutput(bool) {}
    bool IsFollowingSystemOutput() const { return false; }

    // ---- Status (message thread)
    std::uint32_t GetVoiceStatus() const { return voiceStatus_.load(std::memory_order_relaxed); }
    KeyMasks GetKeyMasks() const;
    // Echoes the newest held keys into the keyboard state, leaving keys the user changed on
    // screen since that snapshot alone. Call first in the main window's timer tick.
    void SyncKeyboardState();
    // The keyboard state this host was constructed on (the on-screen keyboard plays into it).
    juce::MidiKeyboardState& GetKeyboardState() const { return keyboardState_; }
    std::array<int, kStepIndexCount> GetStepIndices() const;
    // Moves whenever the audio side dropped every note (prepare, reset, transport stop).
    int GetResetGeneration() const { return resetGeneration_.load(); }
    LearnedController GetLearnedController() const;
    MidiActivity GetMidiActivity() const;
    AudioLoadStats GetLoadStats() const;
    // Each asks the audio thread for a new record at the end of its next block and copies the
    // newest record published so far into `out`; false (and `out` untouched) when there is none.
    bool TakeMeters(MeterValues& out);
    bool TakeVisualSnapshot(dsp::VisualSnapshot& out);
    // Asks for a capture of lane 0..31 at the end of the next block; returns its request id
    // (0 and nothing asked for lane 32 and above). Compare the taken slot's id with it.
    std::uint64_t RequestArpCapture(int lane);
    bool TakeArpCapture(ArpCaptureSlot& out);
    // The newest scope entries, oldest first; the rest of each buffer is zeroed.
    void ReadScope(float* left, int leftCount, float* right, int rightCount) const { scope_.Read(left, leftCount, right, rightCount); }
    juce::String GetOutputName() const;
    // The device manager's current device type ("JACK", "ALSA", ...); empty when hosted or none was chosen yet.
    juce::String GetAudioDeviceType() const;
    double GetSampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    double GetHostTempo() const { return hostTempo_.load(std::memory_order_relaxed); }

    // ---- Framework callbacks
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) KESTRUNE_NONBLOCKING override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError(const juce::String& errorMessage) override;
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handleNoteOn(juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;
    void timerCallback() override;

private:
    // What one RenderBlock call works on.
    struct BlockState {
        float* const* channels = nullptr;
        int numChannels = 0;
        int numSamples = 0;
        int position = 0;       // rendered up to here
        int eventCount = 0;     // drained queue events in blockEvents_
        int nextEvent = 0;      // the first queued event not yet dispatched
        int receiveChannel = 0; // as read at the block start
        bool reset = false;     // an all-notes-off or device-lost request was taken: ignore all MIDI
        std::uint16_t lostChannels = 0; // channels whose events are ignored this block

        bool Drops(std::uint8_t status) const { return reset || (lostChannels >> (status & 0x0F) & 1u) != 0; }
    };
    class RhythmNotes; // the rhythm clock driver's view of this host

    // Device and MIDI settings (KestruneAudioDevice.cpp)
    juce::String TryOpenDevice(int outputChannels);
    void LoadMidiSettings();
    void SaveMidiSettings();

    // Lifecycle and hand-over (KestruneAudio.cpp)
    void PrepareEngine(double sampleRate, int blockSize);
    void ApplyPatchToSequencer(const dsp::Patch& patch);
    void ResetChannelControllers();

    // Block rendering (KestruneAudioBlock.cpp)
    void RenderBlock(float* const* channels, int numChannels, int numSamples, const juce::MidiBuffer* hostMidi);
    void ApplyChordHandover();
    void ApplyLatchToggles();
    void DispatchQueuedUpTo(int limit, bool inclusive);
    void RenderUpTo(int target);
    void RenderSequenced(int count);
    void RenderChunk(int outputOffset, int count);
    void StopRhythmNotes();
    bool HandlePendingRequests();
    void PushKeyboardEvent(const juce::MidiMessage& message);
    void PublishBlockRequests();

    // MIDI messages and note state (KestruneAudioNotes.cpp)
    void HandleMidiMessage(const std::uint8_t* bytes, int length);
    void HandleNoteOn(int channel, int note, float velocity);
    void HandleNoteOff(int channel, int note);
    void HandleControlChange(int channel, int controller, int value);
    void UpdateHeldNotes();
    void ReconcileManualVoices();
    void ApplyChannelExpression(int channel); // 1..16
    void ReleaseSustainedNotes(int channel);  // 0..15
    void ReleaseLostChannels(std::uint16_t mask);
    void ApplyLatchChange();
    void ResetPlayingState();
    void ReleaseAllKeys();
    bool IsSolo() const;
    // The step sequence or a note-playing rhythm lane decides which notes sound.
    bool IsRhythmActive() const;
    std::uint32_t StartManualNote(int channel, int note, float velocity);

    // Status (KestruneAudioStatus.cpp)
    void PublishVoiceStatus();
    void UpdateLoadStats(std::int64_t startTicks, int numSamples);
    void RecordMidiActivity(const std::uint8_t* bytes, int length);
    void ClearNoteMasks();

    // ---- Engine (audio thread)
    dsp::SynthEngine engine_;
    dsp::RhythmSequencer sequencer_;

    // ---- Mode
    juce::MidiKeyboardState& keyboardState_;
    const bool hosted_;

    // ---- The patch the engine was last given (audio thread)
    dsp::Patch currentPatch_;
    PatchHandover patchHandover_;

    // ---- MIDI intake
    dsp::MidiEventQueue midiQueue_;
    dsp::MidiEvent blockEvents_[kBlockEventCapacity] = {};
    double previousBlockSeconds_ = 0.0;
    BlockState block_;

    // ---- Note state (audio thread)
    ChannelNotes channels_[kMidiChannelCount] = {};
    ChordLatch chord_;
    std::uint64_t noteStamp_ = 0;

    // ---- Keyboard hand-over
    std::uint64_t keyboardSequence_ = 0;                      // message thread
    std::atomic<std::uint64_t> lastPushedKeyboardSequence_{0}; // message thread writes
    std::uint64_t consumedKeyboardSequence_ = 0;              // audio thread
    std::uint64_t lastScreenChange_[kMidiChannelCount][kMidiNoteCount] = {}; // message thread
    TripleBuffer<HeldNoteSnapshot> heldNotes_;
    bool echoGuard_ = false; // message thread

    // ---- Latch and chord
    std::atomic<bool> latch_{false};
    bool previousLatch_ = false; // audio thread
    LatchToggleRing latchToggles_;
    TripleBuffer<dsp::KeyboardChord> chords_;

    // ---- Rhythm support
    std::atomic<bool> sequenceHold_{false};
    std::uint32_t rhythmNoteIds_[dsp::kRhythmClockCount][dsp::kMaxHeldNotes] = {};
    std::atomic<int> stepIndices_[kStepIndexCount] = {};

    // ---- Requests, taken by the audio thread at the start of a block
    std::atomic<bool> allNotesOffRequest_{false};
    std::atomic<bool> deviceLostRequest_{false};
    std::atomic<bool> bendRangeChanged_{false};

    // ---- Settings
    std::atomic<int> receiveChannel_{0};
    std::atomic<int> defaultBendRange_{2};

    // ---- Device (message thread)
    juce::AudioDeviceManager deviceManager_;
    std::atomic<bool> deviceOpen_{false};
    std::unique_ptr<MidiDevices> midiDevices_;
    bool autoEnable_ = true;
    std::map<juce::String, bool> midiInputsEnabled_; // the user's choice, kept for absent devices
    juce::StringArray knownMidiInputs_;             // present at the previous refresh

    // ---- Status
    std::atomic<std::uint32_t> voiceStatus_{PackVoiceStatus(0, 0, 8)};
    std::atomic<std::uint64_t> keyMask_[2] = {};
    std::atomic<std::uint64_t> engineMask_[2] = {};
    std::atomic<int> resetGeneration_{0};
    std::atomic<int> learnedController_{0};
    std::atomic<std::uint64_t> learnedCounter_{0};
    std::atomic<int> midiActivityMessage_{0};
    std::atomic<std::uint64_t> midiActivityCounter_{0};
    LoadStatistics loadStats_;
    MeterValues meterAccumulator_; // audio thread, cleared at each block start
    TripleBuffer<MeterValues> meters_;
    std::atomic<bool> metersRequest_{false};
    TripleBuffer<dsp::VisualSnapshot> snapshots_;
    std::atomic<bool> snapshotRequest_{false};
    TripleBuffer<ArpCaptureSlot> arpCaptures_;
    std::atomic<std::uint64_t> arpRequest_{0};
    std::uint64_t arpRequestCounter_ = 0; // message thread
    OutputScope scope_;
    std::atomic<double> sampleRate_{48000.0};
    std::atomic<double> hostTempo_{0.0};
    bool hostPlaying_ = false; // audio thread

    // ---- Engine render buffers (audio thread)
    float renderLeft_[kRenderPieceSamples] = {};
    float renderRight_[kRenderPieceSamples] = {};
};

} // namespace kestrune::desktop
