#pragma once
#include "engine/Nonblocking.h"
#include "host/KestruneAudio.h"
#include "host/TripleBuffer.h"
#include "model/HostPatch.h"
#include "model/Patch.h"
#include "plugin/HostParameter.h"
#include "plugin/state/HostParameterInfo.h"
#include "plugin/state/HostState.h"
#include "plugin/state/HostedBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kestrune::plugin {

// The instrument as a VST3 host sees it: one instance's sound, host parameters, saved state and
// engine host. The message side (editor, bridge, state save and restore) works under the state
// lock and hands each new sound to the audio side through a triple buffer; the host's audio
// thread never locks and rebuilds its engine patch only when a parameter or the sound changed.
//
// Large (about half a megabyte with its engine host): always create it on the heap.
class Processor final : public juce::AudioProcessor, public desktop::HostedBridge {
public:
    static constexpr int kLatencySamples = 8;

    Processor();
    ~Processor() override;
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    // ---- juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) KESTRUNE_NONBLOCKING override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // ---- desktop::HostedBridge (message thread)
    HostSnapshot GetSnapshot() override;
    std::uint64_t GetHostChangeCount() const override;
    desktop::ApplyEditResult ApplyEdit(const HostState& edited, const HostState& previous,
                                       std::uint64_t expectedRevision) override;
    void BeginGesture() override;
    void EndGestures() override;

    // The engine host, which the editor shares.
    desktop::KestruneAudio& Audio() { return audio_; }

private:
    // Audio thread: turns the newest published sound plus the host's parameter values into the
    // engine patch when either changed (always when forced).
    void SyncParametersToEngine(bool force);
    // Message side, under the state lock: the state's sound becomes the newest for the audio side.
    void PublishState();
    // Under the state lock: the state with every parameter's current value written into it.
    void FillSnapshot(HostSnapshot& snapshot);
    // Writes into `state` each parameter whose value differs from what the state's sound gives,
    // then repairs the sound as the engine's does: the state then holds what plays.
    void WriteParametersInto(HostState& state) const;
    // Under the state lock: each control parameter follows its control's note division in the
    // state's sound.
    void FollowStateDivisions();

    // ---- Message side, guarded by stateLock_
    mutable std::recursive_mutex stateLock_;
    HostState state_;
    std::uint64_t revision_ = 1;
    std::atomic<std::uint64_t> hostChangeCount_{1};
    // Odd while a writer changes parameter values and publishes a sound.
    std::atomic<std::uint64_t> sequence_{0};

    // ---- Tail estimate (audio thread writes, any thread reads)
    std::atomic<double> cachedTailSeconds_{0.0};
    float tailTempoBpm_ = 0.0f; // 0: the patch's own tempo

    // ---- Host parameters, owned by the AudioProcessor base
    std::array<HostParameter*, kHostParameterCount> parameters_{};
    std::array<float, kHostParameterCount> lastValues_{}; // audio thread

    // ---- Sound hand-over; the reader side's newest record is the received patch
    desktop::TripleBuffer<dsp::HostPatch> published_;
    dsp::HostPatch enginePatch_; // audio thread: the patch the engine was last given
    dsp::Patch tailScratch_;     // audio thread: the tail estimate's working copy
    bool pending_ = true;        // audio thread: a taken patch is not yet in the engine patch

    // ---- Change gestures the bridge keeps open (message side, under stateLock_)
    bool gestureMode_ = false;
    std::array<bool, kHostParameterCount> gestureOpen_{};

    // The newest state text handed to or taken from the host (under stateLock_): saved in place
    // of a state that can no longer be written, so a project never stores an empty one.
    std::string lastGoodState_;

    juce::MidiKeyboardState keyboardState_;
    desktop::KestruneAudio audio_; // listens to keyboardState_: declared after it
};

} // namespace kestrune::plugin
