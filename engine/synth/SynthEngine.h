#pragma once
#include "engine/Nonblocking.h"
#include "engine/RhythmLaneValues.h"
#include "engine/effects/MasterEffects.h"
#include "engine/synth/BlockMeters.h"
#include "engine/synth/GlobalModulation.h"
#include "engine/synth/NoteExpression.h"
#include "engine/synth/OutputLimiter.h"
#include "engine/synth/RenderTarget.h"
#include "engine/synth/RhythmRoutePlan.h"
#include "engine/synth/SynthEnginePatchChanges.h"
#include "engine/synth/VisualSnapshot.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"
#include "model/Patch.h"

#include <cstdint>
#include <memory>

namespace kestrune::dsp {

inline constexpr int kVoiceCount = 16;

// The 128-note set of sounding notes: bit (n % 64) of word n / 64 is note n.
struct SoundingNotes {
    std::uint64_t words[2] = {};
    bool Contains(std::uint8_t note) const { return note < 128 && ((words[note / 64] >> (note % 64)) & 1u) != 0; }
};

// The synthesizer: 16 voices over a working patch derived from the patch it is given, engine-level
// modulation of the master bus, master effects, output gain and a limiter at -1 dBFS.
//
// One thread at a time calls it (the audio thread, or the worker that owns a private engine).
// All storage exists from construction; only Prepare allocates (the effect lines). After
// Prepare nothing here allocates, locks or waits: the functions the audio thread calls are
// marked KESTRUNE_NONBLOCKING.
//
// Calling order: construct, Prepare, SetPatch, then any mix of note, controller and Render calls;
// Prepare again whenever the sample rate or block size changes.
class SynthEngine {
public:
    SynthEngine();
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Rate below 1 or NaN plays at 1 Hz, block size 0 as 1; quality 0, 1, 2 oversample 1x, 2x, 4x,
    // any other quality keeps the previous factor.
    void Prepare(double sampleRate, std::uint64_t maxBlockSize, Quality quality);
    // Silence: voices, effects and modulation back to their start. Keeps the patch, the prepared
    // rates, the voice limit and the controllers.
    void Reset() KESTRUNE_NONBLOCKING;
    // Controller inputs 0..1 by MIDI controller number (below 128).
    void SetController(std::uint8_t controller, float value) KESTRUNE_NONBLOCKING;
    // Renders min(left, right length) samples and adds them into both buffers, by the working
    // patch's architecture; architecture 3 writes silence over both full lengths and an unknown
    // architecture leaves the buffers untouched.
    void Render(const RenderTarget& target) KESTRUNE_NONBLOCKING;

    // Adopts a sound: the working patch gets release stages, tempo sync and relative macros.
    void SetPatch(const Patch& patch) KESTRUNE_NONBLOCKING;
    // Beats per minute from the host, 1..1000; 0 or anything invalid plays at the patch's tempo.
    void SetHostTempo(float bpm) KESTRUNE_NONBLOCKING;
    // Current rhythm-lane values from the rhythm sequencer.
    void SetRhythmValues(const RhythmLaneValues& values) KESTRUNE_NONBLOCKING;

    // Notes are addressed by the id a note start returns (1, 2, 3 ..., never 0).
    std::uint32_t NoteOn(std::uint8_t note, float velocity, const NoteExpression& expression = {}) KESTRUNE_NONBLOCKING;
    void NoteOnFrequency(float frequencyHz, float velocity) KESTRUNE_NONBLOCKING;
    void NoteOff(std::uint32_t noteId) KESTRUNE_NONBLOCKING;
    void KillNote(std::uint32_t noteId) KESTRUNE_NONBLOCKING;
    void ReleaseAll() KESTRUNE_NONBLOCKING;
    void SetNoteExpression(std::uint32_t noteId, const NoteExpression& expression) KESTRUNE_NONBLOCKING;

    SoundingNotes GetSoundingNotes() const KESTRUNE_NONBLOCKING;
    std::uint64_t CountActiveVoices() const KESTRUNE_NONBLOCKING;
    std::uint64_t CountReleasingVoices() const KESTRUNE_NONBLOCKING;
    // Seconds a released note may still sound, at least 0.004.
    float LongestRelease() const KESTRUNE_NONBLOCKING;
    // Fills the caller's record with every control's patch and live value and the live inputs.
    VisualSnapshot& CaptureVisualSnapshot(VisualSnapshot& out) const KESTRUNE_NONBLOCKING;

    std::uint64_t VoiceLimit() const { return voiceLimit_; }
    const BlockMeters& Meters() const { return meters_; }

    const Patch& WorkingPatch() const { return patches_->working; }
    const Patch& SourcePatch() const { return patches_->source; }
    double SampleRate() const { return sampleRate_; }
    std::uint64_t MaxBlockSize() const { return maxBlockSize_; }
    std::uint32_t Oversampling() const { return oversampling_; }
    float HostTempo() const { return hostTempo_; }
    std::uint64_t PatchGeneration() const { return patchGeneration_; }
    double LimiterGain() const { return limiter_.Gain(); }
    float Controller(std::uint8_t controller) const { return controller < 128 ? controllers_[controller] : 0.0f; }
    const Voice& VoiceAt(int index) const { return voices_[index]; }
    // Whether qualifying voices render side by side in vector lanes (the default, on every
    // processor); off, every voice runs its own renderer. Same output either way.
    void SetVoiceLanes(bool enabled);
    bool VoiceLanesEnabled() const { return voiceLanesOn_; }
    // The voice samples the lanes have rendered since the engine was made.
    std::uint64_t LaneSamples() const { return laneSamples_; }
    // Whether the master bus runs stage by stage over each stretch, skipping the work of stages
    // that leave the signal unchanged (the default); off, it runs sample by sample through every
    // stage. Same output and state either way.
    void SetLeanMasterBus(bool enabled) { leanMasterBus_ = enabled; }
    bool LeanMasterBusEnabled() const { return leanMasterBus_; }

private:
    struct Patches {
        Patch global;  // working patch with master-bus modulation written at every engine tick
        Patch rhythm;  // global patch with rhythm-lane modulation of the master-bus controls
        Patch working; // the sound the voices play
        Patch source;  // the patch exactly as given
        Patch derived; // the last derivation of source: the next working patch, before it is compared
        PatchChangeHistory changes; // what each new working patch changed, for the voices' copies
        // Where derived may differ from source: what the last derivation wrote (all, before the first).
        PatchChunkMask derivedWrites = PatchChunkMask::Every();
        // Where working may differ from derived other than by a derivation: what Prepare wrote.
        PatchChunkMask strayWorking;
        PatchChunkMask masterBus; // where the master-bus copies may differ from the working patch
    };

    template <Architecture A>
    void RenderArchitecture(const RenderTarget& target);
    // sourceChanged: the chunks of the source patch that changed since the last derivation.
    void DeriveWorkingPatch(const PatchChunkMask& sourceChanged);
    void RebuildGlobalModulation(bool reset);
    void RebuildRhythmRoutes();
    void UpdateGlobalModulation();
    void ApplyRhythmRoutes();
    void FinishOutput(const VoiceMix& mix, std::uint32_t count, float* outLeft, float* outRight);
    void FinishOutputLean(const VoiceMix& mix, std::uint32_t count, float* outLeft, float* outRight);
    std::uint32_t StartVoice(std::uint8_t note, float frequencyHz, float velocity, const NoteExpression& expression);
    float PlayingTempo() const;
    const Voice* NewestVoice() const;

    std::unique_ptr<Patches> patches_;
    GlobalModulationState global_;
    RhythmRoutePlan rhythmRoutes_;
    RhythmLaneValues rhythmValues_;
    double sampleRate_ = 48000.0;
    std::uint64_t maxBlockSize_ = 0;
    std::uint32_t oversampling_ = 2;
    float hostTempo_ = 0.0f;
    std::unique_ptr<Voice[]> voices_;
    RouteShare routeShare_; // the voices' route ticks share it
    std::unique_ptr<StagePowerCache> stagePowers_; // the voices' envelopes share it
    std::unique_ptr<VoiceMix> mix_;
    std::unique_ptr<VoiceLanes> lanes_;
    bool voiceLanesOn_ = false;
    std::uint64_t laneSamples_ = 0;
    bool leanMasterBus_ = true;
    std::uint64_t voiceLimit_ = 8;
    MasterEffects effects_;
    std::uint64_t ageCounter_ = 0;
    std::uint64_t patchGeneration_ = 1;
    std::uint32_t nextNoteId_ = 1;
    OutputLimiter limiter_;
    float outputGain_ = 0.0f;
    float outputGainTarget_ = 0.0f;
    float outputGainCoefficient_ = 0.0f;
    float controllers_[kControllerCount] = {};
    BlockMeters meters_;
};

} // namespace kestrune::dsp
