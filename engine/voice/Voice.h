#pragma once
#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/BlepOscillator.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/dsp/PanLaw.h"
#include "engine/dsp/Smoothers.h"
#include "engine/dsp/SoftDrive.h"
#include "engine/dsp/StageEnvelope.h"
#include "engine/dsp/StereoSample.h"
#include "engine/dsp/WavetableOscillator.h"
#include "engine/synth/NoteExpression.h"
#include "engine/synth/RoutePlan.h"
#include "engine/synth/RouteTrigger.h"
#include "engine/synth/SynthEnginePatchChanges.h"
#include "engine/voice/PartialAmplitudes.h"
#include "engine/voice/PartialBank.h"
#include "engine/voice/StereoVoiceFilter.h"
#include "engine/voice/VoiceDecimators.h"
#include "engine/voice/VoiceMix.h"
#include "engine/voice/VoiceRenderContext.h"
#include "model/Patch.h"

#include <cstdint>
#include <memory>

namespace kestrune::dsp {

inline constexpr int kUnisonMax = 8;
inline constexpr int kPartialMax = 48;
inline constexpr int kAudioSourceCount = 4; // subtractive, fm, additive, wavetable
inline constexpr std::uint32_t kVoiceTailSamples = 47;

struct UnisonShape;
struct UnisonStacks;
struct UnisonStackCache;

// One of the engine's 16 voices: a note's oscillators, envelopes, filters and source layers at
// the oversampled rate, its own modulated copy of the working patch, and the decimators that
// bring it back to the output rate. Touched only by its engine's thread.
class Voice {
public:
    Voice();

    // Fixes the rates and rate-dependent coefficients, then resets. The envelopes take their runs
    // of stage powers through `powers` (an engine's, shared by its voices: the notes of a chord
    // start together and ask for the same runs), or through the voice's own cache.
    void Prepare(double sampleRate, std::uint32_t oversampling, StagePowerCache* powers = nullptr);
    // Back to silence; keeps the prepared rates, coefficients and the random state.
    void Reset();

    void StartNote(std::uint8_t note, float frequencyHz, float velocity, const Patch& working, std::uint64_t age,
                   std::uint64_t generation, std::uint32_t noteId, const NoteExpression& expression);
    // Note-off: envelopes into their release, held levels for release stages that are off.
    void Release();
    // Ends the voice at once behind a declick fade of its last output and sends.
    void Kill();
    // New smoother targets for the note's expression (clamped).
    void SetExpression(const NoteExpression& expression);

    // Brings the voice up to a new working patch; nothing when the generation is the same. With
    // the engine's history of changes, only what changed since the voice's generation is copied.
    void AdoptPatch(const Patch& working, std::uint64_t generation, const PatchChangeHistory* history = nullptr);
    void UpdatePartialTable(const Patch& patch, bool seeded);
    void UpdateClassicTuning(const Patch& patch);

    // The voice's control tick: modulation routes, typed control routes and rhythm routes into the
    // patch copy, then the derived values whose controls changed.
    void UpdateModulation(const VoiceRenderContext& context, float amplitudeLevel);

    // One output sample; the four sends are left in Sends().
    template <Architecture A>
    StereoSample RenderSample(const VoiceRenderContext& context);
    // `count` output samples (at most VoiceMix::kMaxSamples) added into the mix, with the fade of a
    // voice that stops on the way; a voice that is neither active nor fading adds nothing.
    // `first` > 0 continues a stretch whose first samples were rendered elsewhere.
    template <Architecture A>
    void RenderInto(const VoiceRenderContext& context, std::uint32_t count, VoiceMix& mix, std::uint32_t first = 0);
    // Declick crossfade and level follower of one output sample.
    StereoSample FinishOutput(StereoSample in);
    // A voice that is no longer rendered but still fading: silence through the crossfade.
    StereoSample FinishFade();
    void ClearMeters();

    bool IsSounding() const;
    bool IsActive() const { return !killed_ && (tailCounter_ > 0 || IsSounding()); }

    // Source renderers of one oversampled sample, on the voice's own patch copy.
    StereoSample RenderClassicOscillators(const Patch& patch);
    // Unison voices 0 .. count-1 of RenderClassicOscillators four to an AVX2 register, with the
    // same results; only when unisonLanes_.
    void RenderUnisonLanes(const Patch& patch, double pitch, float& left, float& right);
    // The same over a run of samples with each sample's pitch, pan offset and voice pan gains
    // (VoiceUnisonLanes.cpp); only for two or more voices and unisonLanes_.
    void RenderUnisonRun(const Patch& patch, const double* pitch, const float* panOffset, const float* noiseLeft,
                         const float* noiseRight, std::uint32_t samples, float* left, float* right);
    // Retunes and repans the unison voices where the key says they moved; returns which moved,
    // and kUnisonUnheld where the key took a NaN, which then never holds.
    static constexpr unsigned kUnisonRetuned = 1, kUnisonRepanned = 2, kUnisonUnheld = 4;
    unsigned RetuneUnison(const Patch& patch, double pitch, float panOffset);
    void ShapeUnison(const Patch& patch, UnisonShape& shape) const;
    // RenderUnisonRun left to the lane group's stacks (VoiceLanes::RenderUnisonStacks), which
    // render several voices' unison voices together: taken when the tuning and pans hold over the
    // run, which then waits in unisonStash_. Load and Store move member m's lanes of the stacks.
    bool StackUnisonRun(const Patch& patch, const double* pitch, const float* panOffset, const float* noiseLeft,
                        const float* noiseRight, std::uint32_t samples);
    // Load reloads only the phases and integrators where the cache says member m's lanes hold
    // this voice's steps, widths, gains and pans for its stamp and shape, and keeps it up to date.
    void LoadUnisonStack(const Patch& patch, UnisonStackCache& cache, std::uint32_t m);
    void StoreUnisonStack(const Patch& patch, const UnisonStacks& stacks, std::uint32_t m);
    // The run's noise and unison level over the summed voices, as the one-sample renderer adds them.
    void FinishUnison(const Patch& patch, const float* noiseLeft, const float* noiseRight, std::uint32_t samples,
                      float* left, float* right);
    StereoSample ClassicFilterStage(const Patch& patch, StereoSample in, float env);
    float RenderFmOperators(const Patch& patch);
    float RenderAdditivePartials(const Patch& patch);
    // The same at a given fundamental (the voice's frequency times the additive slot's vibrato
    // ratio, as a float), and its run form: `samples` samples with sample j at fundamentalHz[j],
    // the same outputs bit for bit as that many calls. A run holds no control tick (the partial
    // table and the patch stay as they are); a fundamental that moves ends a stretch of steps.
    float RenderAdditivePartials(const Patch& patch, float fundamentalHz);
    void RenderAdditivePartials(const Patch& patch, const float* fundamentalHz, float* out, std::uint32_t samples);
    float RenderWavetableSource(const Patch& patch);
    // The same for a voice frequency (the voice's frequency times the wavetable slot's vibrato
    // ratio), and its run form over voiceHz[0 .. samples-1], bit for bit that many calls; a run
    // holds no control tick.
    float RenderWavetableSource(const Patch& patch, float voiceHz);
    void RenderWavetableSource(const Patch& patch, const float* voiceHz, float* out, std::uint32_t samples);
    StereoSample RenderSourceLayer(const Patch& patch, int slot, StereoSample in);
    StereoSample RenderHybridMix(const Patch& patch, float env);
    // RenderHybridMix with everything it calls inline compiled for AVX2 (the same operations, so
    // the same results); only when sourceAvx2_.
    StereoSample RenderHybridMixAvx2(const Patch& patch, float env);
    StereoSample RenderSlotOnce(const Patch& patch, int slot);
    StereoSample MixRoutedSources(const Patch& patch, float env, int primarySlot);
    void ApplyEngineControlRoutes(const Patch& working, Patch& copy);

    // For tests: false runs the scalar code in place of the vector paths chosen for the processor.
    void UseVectorPaths(bool on);

    // Read access for the engine, the allocator and the status queries.
    std::uint8_t Note() const { return note_; }
    std::uint32_t NoteId() const { return noteId_; }
    float Velocity() const { return velocity_; }
    float BaseFrequency() const { return baseFrequency_; }
    float Frequency() const { return frequency_; }
    float Pressure() const { return pressure_; }
    float Timbre() const { return timbre_; }
    float PanOffset() const { return panOffset_; }
    std::uint64_t Age() const { return age_; }
    bool IsReleased() const { return released_; }
    bool IsKilled() const { return killed_; }
    float LevelFollower() const { return levelFollower_; }
    std::uint32_t TailCounter() const { return tailCounter_; }
    std::uint32_t FadeLength() const { return fadeLength_; }
    std::uint32_t FadeRemaining() const { return fadeRemaining_; }
    std::uint64_t PatchGeneration() const { return patchGeneration_; }
    float AmplitudeLevel() const { return amplitudeLevel_; }
    const float* Sends() const { return sends_; }
    const float* Meters() const { return meters_; }
    StereoSample LastOutput() const { return {lastOutput_[0], lastOutput_[1]}; }
    double OversampledRate() const { return oversampledRate_; }
    std::uint32_t Oversampling() const { return oversampling_; }
    double Seconds() const { return seconds_; }
    double Beats() const { return beats_; }
    double BeatsPerSecond() const { return beatsPerSecond_; }
    void SetBeatsPerSecond(double beatsPerSecond) { beatsPerSecond_ = beatsPerSecond; }
    float LfoPhase(int lfo) const { return lfoPhases_[lfo]; }
    const float* RouteOutputs() const { return plan_.routeOutputs; }
    const RouteTrigger* RouteTriggers() const { return routeTriggers_; }
    std::uint32_t UnisonCount() const { return unisonCount_; }
    const Patch& PatchCopy() const { return patch_; }

private:
    friend class VoiceLanes; // renders qualifying voices side by side, on this state

    // Control ticks run (and the LFOs and the route clock move) while the voice has routes of its
    // own or the rhythm lanes route onto any control.
    bool ControlWork(const RhythmModulation& rhythm) const { return hasControlWork_ || rhythm.destination_count > 0; }

    // Route lists and per-route state of the control tick, built at adoption.
    struct ModulationPlan {
        float routeOutputs[kModulationRouteCount] = {};
        float slewStates[kModulationRouteCount] = {};
        float slewCoefficients[kModulationRouteCount] = {};
        std::uint64_t routes[kModulationRouteCount] = {};
        std::uint64_t routeCount = 0;
        std::uint8_t lfoUse = 0; // bit 1: LFO 1, bit 2: LFO 2
        float engineRouteCoefficients[kEngineRouteCount] = {};
        float engineRouteSlewStates[kEngineRouteCount] = {};
        float sampleHold[kEngineRouteCount] = {};
        std::uint64_t engineRoutes[kEngineRouteCount] = {};
        std::uint64_t engineRouteCount = 0;
        // Each listed typed route's destination mapping and its adapter with Auto resolved.
        const ControlMapping* engineRouteMappings[kEngineRouteCount] = {};
        EngineRouteAdapter engineRouteAdapters[kEngineRouteCount] = {};
        bool pitchRoute = false;
    };

    // Frequency ratios, amplitudes and running magnitude sums of the additive partials, kept
    // until their inputs change.
    struct PartialTable {
        double ratios[kPartialMax] = {};
        // Each partial's amplitude, rounded to float and held in double for the double-precision
        // sum; weighed on demand, for partials 0 .. weighedCount-1 (a multiple of 8).
        alignas(32) double wideAmplitudes[kPartialMax] = {};
        std::uint32_t weighedCount = kPartialMax;
        // What they are weighed from besides the slope powers and the variation's sines.
        bool weighVaried = false;
        double weighShimmer = 0.0;
        double oddWeight = 1.0;
        double evenWeight = 1.0;
        double slopePowers[kPartialMax] = {};
        double sums[kPartialMax + 1] = {};
        partial_amplitudes::Function weigh = partial_amplitudes::Choose(true); // amplitudes
        std::uint32_t sumCount = kPartialMax + 1; // sums[0 .. sumCount-1] hold
        float cachedSlope = 0.0f;
        float cachedStretch = 0.0f;
        float cachedOddEven = 0.0f;
        float cachedShimmer = 0.0f;     // and, for a seeded table, the variation it was drawn with
        std::uint64_t cachedAgeSeed = 0;
        // sin(seed + k * 12.9898) of each partial k, for the seed they were drawn with.
        double variationSines[kPartialMax] = {};
        std::uint64_t variationSeed = 0;
        bool variationSinesValid = false;
        bool valid = false;
        bool seeded = false;
        // The renderer's normaliser for the number of partials below the band limit.
        std::uint32_t renderedCount = 0;
        double normaliser = 0.0;
        bool normaliserValid = false;
    };

    struct ClassicTuning {
        float osc1Ratio = 1.0f;
        float osc2Ratio = 1.0f;
        float osc1Tune = 0.0f, osc1Fine = 0.0f, osc2Tune = 0.0f, osc2Fine = 0.0f;
        bool valid = false;
    };

    void DeriveToneValues(const Patch& patch, bool limitDetune);
    // AdoptPatch's part from the modulation and engine routes: shape starts, the route plans and
    // the chunks the routes write.
    void AdoptRoutes(const Patch& working);
    void SetUnison(const Patch& patch, bool limitDetune);
    void SetSourceEnvelopeParams(const Patch& patch, int slot);
    void SetOperatorEnvelopeParams(const Patch& patch, int op);
    void UpdateVibrato(const Patch& patch);
    StereoSample SubtractiveChain(const Patch& patch, float env);
    StereoSample FmChain(const Patch& patch);
    StereoSample AdditiveChain(const Patch& patch);
    // FmChain and AdditiveChain built for AVX2 as RenderHybridMixAvx2 is; only when sourceAvx2_.
    StereoSample FmChainAvx2(const Patch& patch);
    StereoSample AdditiveChainAvx2(const Patch& patch);
    // The bank's tuning and the normaliser for a sample at this fundamental; the partials to sum.
    std::uint32_t TuneAdditivePartials(const Patch& patch, float fundamentalHz);
    StereoSample WavetableChain(const Patch& patch);
    template <Architecture A>
    StereoSample SourceStep(const Patch& patch, float env);

    // Rates
    double sampleRate_ = 48000.0;
    double oversampledRate_ = 96000.0;
    std::uint32_t oversampling_ = 2;

    // Note
    std::uint8_t note_ = 0;
    std::uint32_t noteId_ = 0;
    float velocity_ = 0.0f;
    float baseFrequency_ = 440.0f;
    float frequency_ = 440.0f;
    float timbre_ = 0.0f;
    float panOffset_ = 0.0f;
    float pressure_ = 0.0f;
    float cachedBend_ = 0.0f;
    float bendRatio_ = 1.0f;
    PanLaw voicePan_;
    PanLaw unisonPans_[kUnisonMax];
    SoftDrive classicDrive_;
    SoftDrive layerDrives_[kSourceSlotCount];
    float layerToneCoefficient_ = 0.0f;
    std::uint8_t sourceMask_ = 0;
    std::uint32_t tailCounter_ = 0;
    std::uint64_t age_ = 0;
    bool released_ = false;
    bool killed_ = false;

    // Output follower and declick
    float levelFollower_ = 0.0f;
    float levelFollowerDecay_ = 0.0f;
    std::uint32_t fadeLength_ = 1;
    std::uint32_t fadeRemaining_ = 0;
    float lastOutput_[2] = {};
    float heldOutput_[2] = {};
    float heldSends_[kVoiceSendCount] = {};

    // Patch adoption and control cadence
    std::uint64_t patchGeneration_ = 0;
    std::uint32_t filterUpdateCounter_ = 0;
    std::uint32_t controlCounter_ = 0;
    // The voice lanes stopped on this sample after its control tick (it changed what they fix for
    // a stretch: the sources that run, the unison count or the wavetable strip): the next sample
    // rendered here starts after the tick.
    bool resumeAfterTick_ = false;
    bool hasControlWork_ = false;
    bool timeRunning_ = false;
    double seconds_ = 0.0;
    double beats_ = 0.0;
    double beatsPerSecond_ = 0.0;
    RouteTrigger routeTriggers_[kModulationRouteCount] = {};
    bool layered_ = false;
    float sourceFollowerCoefficient_ = 0.0f;
    float amplitudeLevel_ = 0.0f;
    float releaseLevels_[1 + kSourceSlotCount] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};

    // Derived tone values
    float waveformNormaliser_ = 1.0f;
    float velocityGain_ = 1.0f;
    float keytrack_ = 0.0f;
    std::uint32_t unisonCount_ = 1;
    float unisonLevel_ = 1.0f;
    float unisonDetune_[kUnisonMax] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float unisonSpread_[kUnisonMax] = {};

    // Smoothers
    RetainSmoother cutoff_, resonance_, drive_, bend_, pressureSmoother_, timbreSmoother_, panSmoother_;

    // Wavetable source
    WavetableOscillator wavetable_;
    RetainSmoother wavetablePitch_;
    float wavetablePitchSemitones_ = 0.0f;
    float wavetablePitchRatio_ = 1.0f;

    NoiseSource random_;

    // Envelopes
    std::unique_ptr<StagePowerCache> ownPowers_; // a voice prepared without the engine's cache
    StageEnvelope ampEnvelope_;
    StageEnvelope operatorEnvelopes_[kFmOperatorCount];
    StageEnvelope layerAmpEnvelopes_[kSourceSlotCount];
    StageEnvelope layerFilterEnvelopes_[kSourceSlotCount];

    // Left, right, delay left, delay right, reverb left, reverb right.
    VoiceDecimators decimators_;

    // Classic oscillators
    BlepOscillator osc2_[kUnisonMax];
    ClassicTuning tuning_;
    bool unisonLanes_ = false; // the processor runs the AVX2 unison renderer
    bool sourceAvx2_ = KESTRUNE_AVX2_TARGET && CpuHasAvx2(); // ... and the AVX2 builds of the source chains
    // What the unison renderer last tuned and panned its voices for.
    struct UnisonLaneKey {
        double pitch = 0.0;
        double ratio1 = 0.0, ratio2 = 0.0;
        float width1 = 0.0f, width2 = 0.0f;
        float pan = 0.0f;
        bool tuned = false;
        bool panned = false;
    };
    UnisonLaneKey unisonLaneKey_;
    // Moves on whenever RetuneUnison retunes or repans; unique to this voice from the start, so a
    // cached stack (UnisonStackCache) of another voice never takes it for its own.
    static std::uint64_t NewUnisonStamp();
    std::uint64_t unisonStamp_ = NewUnisonStamp();
    // A run left to the stacks: its length and, with noise, each sample's voice pan gains.
    struct UnisonStash {
        bool pending = false;
        std::uint32_t samples = 0;
        float noiseLeft[64], noiseRight[64];
    };
    UnisonStash unisonStash_;
    BlepOscillator osc1_[kUnisonMax];
    double osc1Hertz_[kUnisonMax] = {};
    double osc2Hertz_[kUnisonMax] = {};

    // Filters: the classic filter pair and one pair per source slot.
    StereoVoiceFilter mainFilter_;
    StereoVoiceFilter layerFilters_[kSourceSlotCount];
    int lastLayerSlot_ = -1; // the layer filter set last, or none yet
    float cutoffExponent_ = 0.0f; // the classic target's last exponent and its power of two
    float cutoffPower_ = 1.0f;
    float layerCutoffExponent_[kSourceSlotCount] = {};
    float layerCutoffPower_[kSourceSlotCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    // FM operators
    double operatorPhases_[kFmOperatorCount] = {};
    float operatorOutputs_[kFmOperatorCount] = {};
    float operatorHertz_[kFmOperatorCount] = {}; // last frequency of each operator and its increment
    double operatorIncrements_[kFmOperatorCount] = {};

    PartialTable partials_;
    PartialBank partialBank_;

    float lfoPhases_[kLfoCount] = {};
    // Per-sample phase increments of the LFOs and the rates they were divided from (NaN: none).
    float lfoSteps_[kLfoCount] = {};
    float lfoStepFor_[kLfoCount] = {};
    float lfoStepRate_ = 0.0f;

    // Vibrato per source slot
    double vibratoPhases_[kSourceSlotCount] = {};
    float vibratoDepths_[kSourceSlotCount] = {};
    float vibratoRatios_[kSourceSlotCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t vibratoCounter_ = 0;
    float vibratoCoefficient_ = 0.0f;

    ModulationPlan plan_;
    RoutePlan routePlan_; // plan_.routes resolved against the adopted patch
    // The derived values the routes of the control tick refresh, known for the patch of this
    // generation (0: none yet).
    std::uint32_t refreshMask_ = 0;
    std::uint64_t refreshGeneration_ = 0;
    // ... and those the rhythm routes add, for the engine's rhythm destination lists of `layout`.
    std::uint32_t rhythmRefreshMask_ = 0;
    std::uint64_t rhythmRefreshLayout_ = 0;
    // The inputs the unison detunes and spreads were last set from (bits), so a control tick
    // that leaves them as they were sets nothing; and the note's keytrack octaves, kept with the
    // bits of the base frequency they came from.
    struct UnisonInputs {
        std::uint32_t voices = 0, detune = 0, width = 0; // the count, the detune and width as applied
        bool valid = false;
    } unisonInputs_;
    std::uint32_t keytrackFrequency_ = 0;
    float keytrackOctaves_ = 0.0f;
    bool keytrackKnown_ = false;

    // Meters, followers, tone states and sends
    float sourceMono_[kAudioSourceCount] = {};
    float sourceFollowers_[kAudioSourceCount] = {};
    float meters_[kSourceSlotCount] = {};
    float layerToneLow_[kSourceSlotCount][2] = {};
    float sendAccumulators_[kVoiceSendCount] = {};
    float sends_[kVoiceSendCount] = {};

    // Per-sample scratch of the routed source mix.
    StereoSample slotSamples_[kSourceSlotCount] = {};
    std::uint8_t slotsDone_ = 0;

    Patch patch_;
    // The chunks where patch_ may differ from the working patch of patchGeneration_: what the
    // routes of that generation and the rhythm routes write.
    PatchChunkMask writtenChunks_;
};

} // namespace kestrune::dsp
