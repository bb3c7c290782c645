/*
 * Sets the engine up, returns it to silence, and sends each render call to the renderer for the
 * working patch's architecture. The constructor makes the voices and patches; Prepare then gives
 * voices, effects and limiter their rates and rebuilds the modulation that depends on them. Reset
 * keeps patch and rates. Both leave the output gain already settled on the patch's gain, so
 * nothing fades in afterwards.
 */
#include "engine/synth/SynthEngine.h"

#include "engine/dsp/DspMath.h"
#include "engine/synth/ScopedFlushDenormals.h"
#include "engine/synth/WorkingPatchChunks.h"
#include "model/EnvelopeRules.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace kestrune::dsp {

namespace {

// Far above any audio interface; keeps the effect lines of a damaged rate within memory.
constexpr double kHighestSampleRate = 768000.0;

} // namespace

SynthEngine::SynthEngine()
    : patches_(std::make_unique<Patches>()), voices_(std::make_unique<Voice[]>(kVoiceCount)),
      stagePowers_(std::make_unique<StagePowerCache>()), mix_(std::make_unique<VoiceMix>()), lanes_(std::make_unique<VoiceLanes>())
{
    // DeriveWorkingPatch recopies these chunks into the rhythm and global copies at each patch
    // change, because modulation overwrites controls there even when the patch itself did not
    // change.
    patches_->masterBus = MasterBusChunks();
    global_.random.Seed(0x51F15EEDu);
    SetVoiceLanes(true);
}

void SynthEngine::SetVoiceLanes(bool enabled) { voiceLanesOn_ = enabled; }

SynthEngine::~SynthEngine() = default;

void SynthEngine::Prepare(double sampleRate, std::uint64_t maxBlockSize, Quality quality)
{
    maxBlockSize_ = std::max<std::uint64_t>(maxBlockSize, 1);
    sampleRate_ = std::min(AtLeastOne(sampleRate), kHighestSampleRate);
    switch (quality) {
    case Quality::Factor1: oversampling_ = 1; break;
    case Quality::Factor2: oversampling_ = 2; break;
    case Quality::Factor4: oversampling_ = 4; break;
    default: break; // an unknown quality keeps the factor
    }
    for (int v = 0; v < kVoiceCount; ++v)
        voices_[v].Prepare(sampleRate_, oversampling_, stagePowers_.get());
    effects_.Prepare(sampleRate_, maxBlockSize_);
    limiter_.Prepare(sampleRate_);
    Patch& working = patches_->working;
    // The gain's distance from its target shrinks to 1/e in 5 ms: at 48 kHz that is 240 samples,
    // so the factor is exp(-1/240), about 0.9958 per sample.
    outputGainCoefficient_ = static_cast<float>(std::exp(-1.0 / (0.005 * sampleRate_)));
    outputGain_ = outputGainTarget_ = working.gain;
    working.quality = quality;
    EnsureReleaseStages(working);
    // Written here alone: the next patch change compares them with its derivation again.
    PatchChunkMask& stray = patches_->strayWorking;
    stray.MarkRange(offsetof(Patch, quality), sizeof(Patch::quality));
    stray.MarkRange(offsetof(Patch, release_stages), sizeof(Patch::release_stages));
    // With true this also copies the whole working patch into the global and rhythm copies, so it
    // must follow the writes to the working patch above.
    RebuildGlobalModulation(true);
    RebuildRhythmRoutes();
}

void SynthEngine::Reset() KESTRUNE_NONBLOCKING
{
    for (int v = 0; v < kVoiceCount; ++v)
        voices_[v].Reset();
    effects_.Reset();
    nextNoteId_ = 1;
    ageCounter_ = 0;
    limiter_.Reset();
    rhythmValues_ = RhythmLaneValues{};
    patches_->rhythm = patches_->working;
    // The tick keeps the last velocity, key, pressure and timbre while no voice sounds; without
    // this they would outlive the reset.
    global_.inputs = ExpressionInputs{};
    global_.next_seconds = global_.next_beats = 0.0;
    RebuildGlobalModulation(true);
    outputGain_ = outputGainTarget_ = patches_->working.gain;
    rhythmRoutes_.ResetGains();
}

void SynthEngine::SetController(std::uint8_t controller, float value) KESTRUNE_NONBLOCKING
{
    if (controller < kControllerCount)
        controllers_[controller] = GuardedClamp(value, 0.0f, 1.0f, 0.0f);
}

void SynthEngine::Render(const RenderTarget& target) KESTRUNE_NONBLOCKING
{
    // Needs a name: a temporary would restore the caller's mode at the end of this statement,
    // before anything renders.
    const ScopedFlushDenormals flushDenormals;
    switch (patches_->working.architecture) {
    case Architecture::Subtractive: RenderArchitecture<Architecture::Subtractive>(target); break;
    case Architecture::Fm: RenderArchitecture<Architecture::Fm>(target); break;
    case Architecture::Additive: RenderArchitecture<Architecture::Additive>(target); break;
    case Architecture::Hybrid: RenderArchitecture<Architecture::Hybrid>(target); break;
    case Architecture::Retired:
        // The retired architecture is silent; nothing advances.
        if (target.left != nullptr)
            std::fill(target.left, target.left + target.left_length, 0.0f);
        if (target.right != nullptr)
            std::fill(target.right, target.right + target.right_length, 0.0f);
        break;
    default: break;
    }
}

float SynthEngine::PlayingTempo() const
{
    // SetHostTempo stores 0 for anything outside 1..1000, so this one test covers both a missing
    // and an invalid host tempo.
    return hostTempo_ > 0.0f ? hostTempo_ : patches_->working.performance.bpm;
}

} // namespace kestrune::dsp
