/*
 * Carries one voice through its life: set-up for a sample rate, note start, release, hard stop and
 * the last step of each output sample. Prepare has to run first, since the fade length and
 * smoothing coefficients come from it, and it ends in Reset. StartNote loads envelopes, filters
 * and smoothers from the working patch before adopting that patch as the voice's own copy, which
 * Release later reads. StartNote and Kill store the last output as a held level, and FinishOutput
 * fades from that level to the new signal one sample per call.
 */
#include "engine/voice/Voice.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/DspMath.h"
#include "model/EnvelopeRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune::dsp {

namespace {

// Seeded once in the constructor; Prepare and Reset leave the generator running, so drift goes on
// along one sequence from note to note.
constexpr std::uint32_t kVoiceSeed = 0x51F15EEDu;
// Marks a cached frequency as stale: it compares unequal to every frequency.
constexpr double kUnknownHertz = std::numeric_limits<double>::quiet_NaN();

// Note expression arrives from hosts and controllers: a value that is not a number centres.
float ClampExpression(float value, float lo, float hi) { return GuardedClamp(value, lo, hi, 0.0f); }

// One shared instance, built on the first call, so Reset copies a finished patch instead of
// constructing one each time.
const Patch& DefaultPatch()
{
    static const Patch patch{};
    return patch;
}

} // namespace

// The wide lanes need both a build that contains them and a processor that runs them; the build
// constant comes first, so a plain build skips the processor check.
Voice::Voice() : unisonLanes_(KESTRUNE_AVX2_TARGET && CpuHasAvx2()) { random_.Seed(kVoiceSeed); }

// Works out everything that depends on the rate. The fade and the level follower step once per
// output sample and use sampleRate_; the envelopes, filters and parameter smoothers use the
// oversampled rate. A note that is sounding is lost, because Reset runs at the end.
void Voice::Prepare(double sampleRate, std::uint32_t oversampling, StagePowerCache* powers)
{
    // The rates are settled first because every time constant below is derived from them; an
    // oversampling of 0 counts as 1.
    sampleRate_ = AtLeastOne(sampleRate);
    oversampling_ = std::max<std::uint32_t>(oversampling, 1);
    oversampledRate_ = static_cast<double>(oversampling_) * sampleRate_;
    const double osr = oversampledRate_;

    // Four milliseconds rounded up to whole samples: 44100 Hz gives 176.4, so 177. The minimum of
    // 1 matters because FinishOutput divides by this length.
    fadeLength_ = static_cast<std::uint32_t>(std::max(std::ceil(0.004 * sampleRate_), 1.0));
    // Per-sample factor that lets the follower fall to 1/e of its level in 20 ms.
    levelFollowerDecay_ = static_cast<float>(std::exp(-1.0 / (0.02 * sampleRate_)));
    layerToneCoefficient_ = StepCoefficientForCorner(2200.0, osr);

    for (int u = 0; u < kUnisonMax; ++u) {
        osc1_[u].SetSampleRate(osr);
        osc2_[u].SetSampleRate(osr);
        osc1Hertz_[u] = kUnknownHertz; // the increments belong to the old rate
        osc2Hertz_[u] = kUnknownHertz;
    }
    unisonLaneKey_ = {};
    // Every envelope of the voice shares one cache of power runs: the one it was given, or, for a
    // voice prepared without one, its own, made once here (set-up, never the audio thread).
    if (powers == nullptr && ownPowers_ == nullptr)
        ownPowers_ = std::make_unique<StagePowerCache>();
    // A cache passed in wins even when an earlier call made one; the voice's own stays allocated
    // for a later call without one.
    StagePowerCache* const cache = powers != nullptr ? powers : ownPowers_.get();
    const auto prepareEnvelope = [&](StageEnvelope& e) {
        e.SharePowers(cache);
        e.SetSampleRate(osr);
    };
    prepareEnvelope(ampEnvelope_);
    for (StageEnvelope& e : operatorEnvelopes_)
        prepareEnvelope(e);
    for (int s = 0; s < kSourceSlotCount; ++s) {
        prepareEnvelope(layerAmpEnvelopes_[s]);
        prepareEnvelope(layerFilterEnvelopes_[s]);
        layerFilters_[s].Prepare(osr);
    }
    mainFilter_.Prepare(osr);
    wavetable_.Prepare(osr, sampleRate_);
    wavetablePitch_.coefficient = RetainCoefficient(0.005, osr);
    decimators_.Prepare(oversampling_);

    cutoff_.coefficient = RetainCoefficient(0.004, osr);
    resonance_.coefficient = RetainCoefficient(0.004, osr);
    drive_.coefficient = RetainCoefficient(0.004, osr);
    bend_.coefficient = RetainCoefficient(0.0025, osr);
    pressureSmoother_.coefficient = RetainCoefficient(0.006, osr);
    timbreSmoother_.coefficient = RetainCoefficient(0.008, osr);
    panSmoother_.coefficient = RetainCoefficient(0.008, osr);
    // One step of this smoother covers 16 oversampled samples, hence the 16 in the exponent. At an
    // oversampled rate of 48000 Hz the 8 ms are 384 samples, and 1 - exp(-16/384) is about 0.041.
    vibratoCoefficient_ = static_cast<float>(1.0 - std::exp(-16.0 / (0.008 * osr)));
    sourceFollowerCoefficient_ = StepCoefficientForTime(0.004, osr);
    // The NaN survives the cast to float, so these compare as stale just like the oscillator
    // frequencies above.
    for (float& hz : operatorHertz_)
        hz = static_cast<float>(kUnknownHertz);
    partialBank_.InvalidateIncrements();

    Reset();
}

// Returns the voice to silence with the default patch, but keeps the rates, the coefficients and
// the random sequence. Clearing fadeRemaining_ along with the outputs means no fade from old sound
// is left pending.
void Voice::Reset()
{
    note_ = 0;
    noteId_ = 0;
    velocity_ = 0.0f;
    baseFrequency_ = frequency_ = 440.0f;
    timbre_ = panOffset_ = pressure_ = 0.0f;
    cachedBend_ = 0.0f;
    bendRatio_ = 1.0f;
    sourceMask_ = 0;
    tailCounter_ = 0;
    age_ = 0;
    released_ = killed_ = false;
    hasControlWork_ = timeRunning_ = layered_ = false;
    levelFollower_ = 0.0f;
    fadeRemaining_ = 0;
    std::fill(std::begin(lastOutput_), std::end(lastOutput_), 0.0f);
    std::fill(std::begin(heldOutput_), std::end(heldOutput_), 0.0f);
    std::fill(std::begin(heldSends_), std::end(heldSends_), 0.0f);
    patchGeneration_ = 0;
    filterUpdateCounter_ = controlCounter_ = 0;
    resumeAfterTick_ = false;
    seconds_ = beats_ = 0.0;
    amplitudeLevel_ = 0.0f;
    // A negative entry means that no level was held at release. Entry 0 belongs to the shared
    // envelope and entry 1 + s to source slot s; IsSounding relies on the sign of entry 0.
    std::fill(std::begin(releaseLevels_), std::end(releaseLevels_), -1.0f);

    std::fill(std::begin(vibratoPhases_), std::end(vibratoPhases_), 0.0);
    std::fill(std::begin(vibratoDepths_), std::end(vibratoDepths_), 0.0f);
    std::fill(std::begin(vibratoRatios_), std::end(vibratoRatios_), 1.0f);
    vibratoCounter_ = 0;
    for (RouteTrigger& t : routeTriggers_)
        t = RouteTrigger{};

    velocityGain_ = 1.0f;
    keytrack_ = 0.0f;
    unisonCount_ = 1;
    unisonLaneKey_ = {};
    unisonInputs_ = {};
    unisonLevel_ = 1.0f;
    std::fill(std::begin(unisonDetune_), std::end(unisonDetune_), 1.0f);
    std::fill(std::begin(unisonSpread_), std::end(unisonSpread_), 0.0f);
    bend_.Snap(0.0f);
    pressureSmoother_.Snap(0.0f);
    timbreSmoother_.Snap(0.0f);
    panSmoother_.Snap(0.0f);

    ampEnvelope_.Reset();
    for (StageEnvelope& e : operatorEnvelopes_)
        e.Reset();
    for (int s = 0; s < kSourceSlotCount; ++s) {
        layerAmpEnvelopes_[s].Reset();
        layerFilterEnvelopes_[s].Reset();
        layerFilters_[s].Reset(FilterModel::Multimode, FilterMode::LowPass);
    }
    for (int u = 0; u < kUnisonMax; ++u) {
        osc1_[u].ResetPhase(0.0);
        osc2_[u].ResetPhase(0.0);
    }
    decimators_.Reset();
    mainFilter_.Reset(FilterModel::Multimode, FilterMode::LowPass);

    std::fill(std::begin(operatorPhases_), std::end(operatorPhases_), 0.0);
    std::fill(std::begin(operatorOutputs_), std::end(operatorOutputs_), 0.0f);
    partialBank_.ResetPhases();
    std::fill(std::begin(partials_.ratios), std::end(partials_.ratios), 1.0);
    partials_.weighedCount = kPartialMax;
    std::fill(std::begin(partials_.wideAmplitudes), std::end(partials_.wideAmplitudes), 0.0);
    std::fill(std::begin(partials_.sums), std::end(partials_.sums), 0.0);
    partials_.sumCount = kPartialMax + 1;
    partials_.valid = false; // ratios and amplitudes above no longer match the cached inputs
    partials_.normaliserValid = false;

    std::fill(std::begin(lfoPhases_), std::end(lfoPhases_), 0.0f);
    plan_ = ModulationPlan{};
    std::fill(std::begin(meters_), std::end(meters_), 0.0f);
    std::fill(std::begin(sourceMono_), std::end(sourceMono_), 0.0f);
    std::fill(std::begin(sourceFollowers_), std::end(sourceFollowers_), 0.0f);
    std::fill(std::begin(sendAccumulators_), std::end(sendAccumulators_), 0.0f);
    std::fill(std::begin(sends_), std::end(sends_), 0.0f);
    for (auto& tone : layerToneLow_)
        tone[0] = tone[1] = 0.0f;
    patch_ = DefaultPatch();
}

// Starts a note on an idle or a sounding voice. The old output is saved before any state is
// overwritten, and patchGeneration_ is zeroed before AdoptPatch so that the working patch is
// copied. The unison start phases come after AdoptPatch because they depend on unisonCount_.
void Voice::StartNote(std::uint8_t note, float frequencyHz, float velocity, const Patch& working, std::uint64_t age,
                      std::uint64_t generation, std::uint32_t noteId, const NoteExpression& expression)
{
    // A sounding voice is reused behind a crossfade from its last output.
    if (IsActive() || fadeRemaining_ > 0) {
        // lastOutput_ already includes any fade in progress, so a restart in the middle of a fade
        // carries on from the level last put out.
        heldOutput_[0] = lastOutput_[0];
        heldOutput_[1] = lastOutput_[1];
        std::copy(std::begin(sends_), std::end(sends_), std::begin(heldSends_));
        fadeRemaining_ = fadeLength_;
    }
    released_ = killed_ = false;
    std::fill(std::begin(releaseLevels_), std::end(releaseLevels_), -1.0f);

    noteId_ = noteId;
    levelFollower_ = 0.0f;
    note_ = note;
    sourceMask_ = 0;
    tailCounter_ = 0;
    velocity_ = GuardedClamp(velocity, 0.0f, 1.0f, 0.0f);
    age_ = age;

    // A frequency that is not a number plays at the lowest pitch rather than poisoning the voice.
    const double limit = 0.45 * oversampledRate_;
    float hz = std::isnan(frequencyHz) ? 5.0f : frequencyHz;
    // Both comparisons are false for NaN, which is why it is replaced first. Infinity comes down
    // to the limit, 21600 Hz at an oversampled rate of 48000 Hz, and zero or negative input rises
    // to 5 Hz.
    if (static_cast<double>(hz) > limit)
        hz = static_cast<float>(limit);
    if (hz < 5.0f)
        hz = 5.0f;
    // Drawn even when drift_cents is 0, so the patch's drift amount does not shift the random
    // sequence. A draw of 1.0 with 12 cents multiplies the frequency by 2^0.01, about 1.007.
    const float drift = random_.Next();
    baseFrequency_ = hz * std::exp2(drift * working.osc.drift_cents / 1200.0f);
    frequency_ = baseFrequency_;

    // The parameters go in before the trigger, so the attack already runs with this patch's
    // settings, and the reset between them drops what the previous note left.
    ampEnvelope_.SetParams(working.env);
    ampEnvelope_.Reset();
    ampEnvelope_.Trigger();
    for (int op = 0; op < kFmOperatorCount; ++op) {
        operatorEnvelopes_[op].SetParams(working.fm.op[op].env);
        operatorEnvelopes_[op].Reset();
        operatorEnvelopes_[op].Trigger();
    }

    wavetable_.Reset(working.wavetable.table, working.wavetable.position);
    wavetablePitch_.Snap(working.wavetable.pitch);
    wavetablePitchSemitones_ = working.wavetable.pitch;
    // Semitones to a frequency ratio: 12 gives 2, -12 gives 0.5.
    wavetablePitchRatio_ = std::exp2(wavetablePitchSemitones_ / 12.0f);

    for (int s = 0; s < kSourceSlotCount; ++s) {
        const SourceLayer& layer = working.mix.engine[s];
        layerAmpEnvelopes_[s].SetParams(layer.amp_env);
        layerAmpEnvelopes_[s].Reset();
        layerAmpEnvelopes_[s].Trigger();
        layerFilterEnvelopes_[s].SetParams(layer.filter_env);
        layerFilterEnvelopes_[s].Reset();
        layerFilterEnvelopes_[s].Trigger();
        layerFilters_[s].Reset(layer.filter_model, layer.filter_mode);
    }

    std::fill(std::begin(operatorPhases_), std::end(operatorPhases_), 0.0);
    std::fill(std::begin(operatorOutputs_), std::end(operatorOutputs_), 0.0f);
    partialBank_.ResetPhases();
    for (auto& tone : layerToneLow_)
        tone[0] = tone[1] = 0.0f;

    mainFilter_.Reset(working.filter.model, working.filter.mode);
    filterUpdateCounter_ = 0;

    // Snapping puts each smoother at its value at once, so the note does not glide in from the
    // settings of the one before; the copies of pressure, timbre and pan below then hold the
    // clamped values.
    cutoff_.Snap(working.filter.cutoff);
    resonance_.Snap(working.filter.resonance);
    drive_.Snap(working.filter.drive);
    bend_.Snap(ClampExpression(expression.bend, -96.0f, 96.0f));
    pressureSmoother_.Snap(ClampExpression(expression.pressure, 0.0f, 1.0f));
    timbreSmoother_.Snap(ClampExpression(expression.timbre, -1.0f, 1.0f));
    panSmoother_.Snap(ClampExpression(expression.pan, -1.0f, 1.0f));
    pressure_ = pressureSmoother_.current;
    timbre_ = timbreSmoother_.current;
    panOffset_ = panSmoother_.current;

    std::fill(std::begin(plan_.routeOutputs), std::end(plan_.routeOutputs), 0.0f);
    patchGeneration_ = 0;
    controlCounter_ = 0;
    resumeAfterTick_ = false;
    seconds_ = beats_ = 0.0;
    for (RouteTrigger& t : routeTriggers_)
        t = RouteTrigger{};

    vibratoCounter_ = 0;
    std::fill(std::begin(vibratoPhases_), std::end(vibratoPhases_), 0.0);
    std::fill(std::begin(vibratoDepths_), std::end(vibratoDepths_), 0.0f);
    std::fill(std::begin(vibratoRatios_), std::end(vibratoRatios_), 1.0f);
    // Each note's LFOs restart at the patch's start phases, as the engine's do at every note
    // start: a voice's LFOs run on from where its note start put them, not from a free-running clock.
    for (int l = 0; l < kLfoCount; ++l) {
        // Only the fraction of a cycle is kept: 1.25 becomes 0.25 and -0.25 becomes 0.75. A phase
        // that is not finite starts at 0.
        const float phase = working.mod.lfo[l].phase;
        lfoPhases_[l] = std::isfinite(phase) ? phase - std::floor(phase) : 0.0f;
    }

    AdoptPatch(working, generation); // copies the working patch: the generation differs from 0

    // Unison voices start spread over the cycle by unison.phase.
    const std::uint32_t n = std::max<std::uint32_t>(unisonCount_, 1);
    const double spreadPhase = static_cast<double>(std::clamp(working.unison.phase, 0.0f, 1.0f));
    for (int l = 0; l < kUnisonMax; ++l) {
        // Positions run from -1 to 1 over the voices in use. With three voices and a phase of 0.5
        // they are -1, 0 and 1, so the first oscillators start at 0, 0.25 and 0.5 and the second
        // ones 0.23 later, wrapped at 1. A single voice sits at position 0 and starts at half the
        // phase setting.
        const float position = n > 1 ? 2.0f * static_cast<float>(l) / static_cast<float>(n - 1) - 1.0f : 0.0f;
        const double p = spreadPhase * 0.5 * (static_cast<double>(position) + 1.0);
        osc1_[l].ResetPhase(p);
        osc2_[l].ResetPhase(std::fmod(p + 0.23, 1.0));
        osc1_[l].SetPulseWidth(working.osc.pulse_width);
    }
    unisonLaneKey_ = {};

    // Moves the random sequence on by a count set in the patch, which changes the drift of later
    // notes; zero or less draws nothing.
    for (int i = 0; i < working.compat.voice_random_skips; ++i)
        random_.Next();
}

// Lets the note go. A second call does nothing, so levels captured the first time are not
// overwritten. Which envelopes have a release stage of their own is decided from the voice's patch
// copy, and the others are handled case by case below.
void Voice::Release()
{
    if (released_)
        return;
    released_ = true;
    const ReleaseStages stages = DefaultReleaseStages(patch_);
    // Without its own release stage the shared envelope's level is frozen here; from then on
    // IsSounding ignores that envelope and the slots alone decide.
    if (!stages.env)
        releaseLevels_[0] = ampEnvelope_.Value();
    ampEnvelope_.Release();
    for (StageEnvelope& e : operatorEnvelopes_)
        e.Release();
    for (int s = 0; s < kSourceSlotCount; ++s) {
        StageEnvelope& amp = layerAmpEnvelopes_[s];
        if (!stages.source[s]) {
            if (stages.env) {
                // A gated source holds its level and follows the shared envelope's release.
                releaseLevels_[1 + s] = amp.Value();
                // The held level has to be read before the shared parameters replace the slot's
                // own.
                amp.SetParams(patch_.env);
            } else {
                // With no release stage on either side the slot closes in 4 ms. The change is made
                // on a local copy, so patch_ keeps its settings.
                EnvelopeParams quick = patch_.mix.engine[s].amp_env;
                quick.release = 0.004f;
                quick.release_curve = 0.0f;
                amp.SetParams(quick);
            }
        }
        amp.Release();
    }
    for (StageEnvelope& e : layerFilterEnvelopes_)
        e.Release();
}

// Stops the note without running the envelope releases: the last output and sends become the held
// levels and fade out over fadeLength_ samples. Setting released_ as well makes a later Release
// return at once.
void Voice::Kill()
{
    std::copy(std::begin(sends_), std::end(sends_), std::begin(heldSends_));
    fadeRemaining_ = fadeLength_;
    heldOutput_[0] = lastOutput_[0];
    heldOutput_[1] = lastOutput_[1];
    released_ = killed_ = true;
    noteId_ = 0;
}

// Moves only the targets, so the smoothers carry the sound to the new values, unlike the snap at
// note start. Bounds match those in StartNote.
void Voice::SetExpression(const NoteExpression& expression)
{
    bend_.target = ClampExpression(expression.bend, -96.0f, 96.0f);
    pressureSmoother_.target = ClampExpression(expression.pressure, 0.0f, 1.0f);
    timbreSmoother_.target = ClampExpression(expression.timbre, -1.0f, 1.0f);
    panSmoother_.target = ClampExpression(expression.pan, -1.0f, 1.0f);
}

// The shared envelope counts while the note is held, or after release if it has a release stage of
// its own. A slot's envelope counts only when its bit in sourceMask_ is set. A running fade is not
// considered here.
bool Voice::IsSounding() const
{
    if (ampEnvelope_.IsActive() && (!released_ || releaseLevels_[0] < 0.0f))
        return true;
    for (int s = 0; s < kSourceSlotCount; ++s) {
        if ((sourceMask_ & (1u << s)) != 0 && layerAmpEnvelopes_[s].IsActive())
            return true;
    }
    return false;
}

// Call once per output sample, after sends_ holds the new values, because the sends are blended in
// place and the fade counts down by one per call.
StereoSample Voice::FinishOutput(StereoSample in)
{
    float left = in.left;
    float right = in.right;
    if (fadeRemaining_ > 0) {
        // The weight is taken before the countdown. With a fade of 192 samples it starts at
        // 192/192, which repeats the held output exactly, and ends at 1/192.
        const float m = static_cast<float>(fadeRemaining_) / static_cast<float>(fadeLength_);
        --fadeRemaining_;
        left = m * heldOutput_[0] + (1.0f - m) * left;
        right = m * heldOutput_[1] + (1.0f - m) * right;
        for (int k = 0; k < kVoiceSendCount; ++k)
            sends_[k] = m * heldSends_[k] + (1.0f - m) * sends_[k];
    }
    lastOutput_[0] = left;
    lastOutput_[1] = right;
    // The sends count towards the peak, so a voice heard only through them still registers in the
    // follower.
    float peak = std::max(std::fabs(left), std::fabs(right));
    for (float send : sends_)
        peak = std::max(peak, std::fabs(send));
    // Rises to a new peak at once and falls back exponentially.
    levelFollower_ = std::max(peak, levelFollower_ * levelFollowerDecay_);
    return {left, right};
}

// Produces a sample for a voice with nothing left to render: silence goes through FinishOutput,
// which yields the rest of the fade, or zero once it is over. The sends are cleared first so that
// they fade towards silence too.
StereoSample Voice::FinishFade()
{
    ClearMeters();
    std::fill(std::begin(sends_), std::end(sends_), 0.0f);
    return FinishOutput({});
}

void Voice::ClearMeters() { std::fill(std::begin(meters_), std::end(meters_), 0.0f); }

} // namespace kestrune::dsp
