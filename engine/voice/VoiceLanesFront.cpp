#include "engine/voice/VoiceLanes.h"

#include "engine/dsp/TwoBuilds.h"
#include "engine/dsp/LaneMath.h"
#include "engine/voice/AdditivePartials.h"
#include "engine/voice/ClassicSource.h"
#include "engine/voice/FmOperators.h"
#include "engine/voice/LadderCoefficientBatch.h"
#include "engine/voice/LanePairRows.h"
#include "engine/voice/Voice.h"
#include "engine/voice/WavetableSourceStep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kestrune::dsp {

// A voice's front end in the lanes: its envelopes, smoothers, control ticks, tuning and filter
// parameters for a run, built for AVX2 and for any processor like the rest of the lanes.

namespace {

// x[0 .. n-1] = value for arrays of VoiceLaneGroup::kMaxRun, in whole blocks of eight (the
// entries from n to the block's end take value too), which the compiler makes vector stores.
// The first two blocks are stored whatever n (most runs are 16 samples or fewer), as straight
// stores with no loop around them.
static_assert(VoiceLaneGroup::kMaxRun >= 16 && VoiceLaneGroup::kMaxRun % 8 == 0);
void FillBlocks(float* x, std::uint32_t n, float value)
{
    for (std::uint32_t t = 0; t < 16; ++t)
        x[t] = value;
    const std::uint32_t blocks = (n + 7) / 8;
    for (std::uint32_t b = 2; b < blocks; ++b)
        for (std::uint32_t t = 0; t < 8; ++t)
            x[8 * b + t] = value;
}

// Whether x[1 .. n-1] all equal value (as floats compare), reading x up to the end of n's block of
// eight, so that the compiler makes it whole vectors.
bool RestEqual(const float* x, std::uint32_t n, float value)
{
    std::uint32_t differ = 0;
    for (std::uint32_t j = 0; j < (n + 7) / 8 * 8; ++j)
        differ += x[j] != value && j - 1u < n - 1u ? 1u : 0u;
    return differ == 0;
}

using lane_pairs::PairBits;

// x[n .. the end of its block of eight] = x[n - 1], so that passes over x run in whole blocks.
void PadBlocks(float* x, std::uint32_t n)
{
    const float last = x[n - 1];
    for (std::uint32_t j = n; j % 8 != 0; ++j)
        x[j] = last;
}

} // namespace

struct VoiceLanes::FrontRun {
    static constexpr std::uint32_t kRun = VoiceLaneGroup::kMaxRun;
    static constexpr std::uint32_t kRows = kRun + kSpanPad; // room for a last span's whole blocks
    Scalars* scalars = nullptr; // the voice's
    unsigned slots = 0;
    unsigned filtered = 0; // the slots whose layer filter is on
    unsigned muted = 0;    // the hybrid sources that run without their strip (MutedOf)
    unsigned silenced = 0; // the strips whose layer is off: nothing of the strip moves (MutedOf)
    // The span of the run the passes take: its first sample (a row of the run) and its length.
    // A span runs from a sample to the last before the voice's next control tick.
    std::uint32_t base = 0;
    std::uint32_t samples = 0;
    bool controlWork = false;
    bool unisonRun = false;       // the classic source goes to the unison renderer after the pass
    bool laneOscillators = false; // the classic oscillators of one unison voice run in the lanes
    std::uint32_t cadence = 3;    // the classic filter's update cadence mask
    float ceiling = 0.0f;         // the layer filters' highest cutoff
    float lfoSteps[kLfoCount] = {};
    // Each layer filter's cutoff as last set in the run. A steady state-variable pair's updates go
    // to its group's batch: whether each filter does is known at the run's first sample, after its
    // control tick. Batched: some update went to the batch; Entry: the filter's last one there.
    float setCutoff[kSourceSlotCount] = {};
    bool layerBatch[kSourceSlotCount] = {}, layerBatched[kSourceSlotCount] = {};
    std::uint32_t layerEntry[kSourceSlotCount] = {};
    bool mainBatch = false, mainBatched = false;
    std::uint32_t mainEntry = 0;
    // A steady ladder pair's cutoff updates go to the group's ladder batch (begun at the first).
    bool mainLadder = false;
    // The main filter's parameters last set in the run (NaN: the filter's own).
    float setMainCutoff = 0.0f, setMainResonance = 0.0f, setMainDrive = 0.0f;
    // The envelopes ahead of the run (EnvelopesAhead), and each sample's inputs of the sources'
    // passes: the pitch, the voice pan and, for unison voices, the classic pitch and pan offset.
    float ampRun[kRows], filterRun[kSourceSlotCount][kRows];
    bool ampHeld = false, filterHeld[kSourceSlotCount] = {}; // the envelope holds its stage
    bool timbreHeld = false;                                    // the timbre smoother holds
    bool pitchHeld = false; // every sample's pitch, vibrato ratios and pan offset are the first one's
    float frequencies[kRows], panLeft[kRows], panRight[kRows], ratios[kSourceSlotCount][kRows];
    double classicPitch[kRows];
    float panOffsets[kRows];
};

// The resonance and drive the pair takes for the rest of the run are the ones its smoothers hold.
bool VoiceLanes::BeginLadder(Voice& v, LadderCoefficientBatch& batch, int a, FrontRun& r)
{
    const FilterBus& filter = v.patch_.filter;
    const float resonance = v.resonance_.current, drive = v.drive_.current;
    if (!LadderBatches(v.mainFilter_, filter.model, filter.mode, resonance, drive))
        return false;
    batch.Begin(v.mainFilter_, a, resonance, drive, filter.model, filter.mode);
    r.mainLadder = true;
    return true;
}

// After the span's first sample has taken its amplitude envelope value and its control tick (the
// last change to the patch copy in the span): when the voice sounds through the span, every output
// sample renders, so the amplitude envelope's other values and all of each running slot's
// envelopes (the layer's filter and amplitude envelopes, the FM operators') come from one pass
// each, the values Next gives; the amplitude and filter envelopes into the run's rows from
// r.base on, the operators' into the voice's Scalars, the others straight into the lanes.
// Returns false, touching nothing, when the voice may stop in the span.
bool VoiceLanes::EnvelopesAhead(Voice& v, VoiceLaneGroup* const* groups, int pair, std::uint32_t samples,
                                std::uint8_t slots, FrontRun& r)
{
    const std::uint32_t base = r.base;
    float* amp = r.ampRun + base;
    const bool held = v.released_ && v.releaseLevels_[0] >= 0.0f;
    if (v.killed_ || held || !v.ampEnvelope_.ActiveThrough(samples - 1))
        return false;
    const int a = 2 * pair;
    float run[VoiceLaneGroup::kMaxRun];
    // An envelope holding its stage gives the value it holds (NextRun's, with no state moved).
    const auto holds = [](const StageEnvelope& e, float& value) {
        const EnvelopeStage stage = e.Stage();
        value = stage == EnvelopeStage::Idle ? 0.0f : e.Value();
        return stage == EnvelopeStage::Idle || stage == EnvelopeStage::Sustain;
    };
    // The amplitude and filter envelopes' runs fill whole blocks of eight (the entries past the
    // run repeat its last value), so the passes over them run in whole vectors. The amplitude
    // envelope's entry 0 is the value the first sample took.
    float value = 0.0f;
    r.ampHeld = holds(v.ampEnvelope_, value);
    if (r.ampHeld) {
        FillBlocks(amp, samples, value);
    } else {
        amp[0] = v.ampEnvelope_.Value();
        v.ampEnvelope_.NextRun(amp + 1, samples - 1);
        PadBlocks(amp, samples);
    }
    for (unsigned rest = slots & ~r.silenced; rest != 0; rest &= rest - 1) {
        const int slot = std::countr_zero(rest);
        float* filter = r.filterRun[slot] + base;
        r.filterHeld[slot] = holds(v.layerFilterEnvelopes_[slot], value);
        if (r.filterHeld[slot]) {
            FillBlocks(filter, samples, value);
        } else {
            v.layerFilterEnvelopes_[slot].NextRun(filter, samples);
            PadBlocks(filter, samples);
        }
        // A held layer envelope (most are, at their sustain) leaves rows that hold its value
        // already as they are; the control pass keeps the same record of these rows.
        VoiceLaneGroup& g = *groups[slot];
        VoiceLaneGroup::HeldRows& envelopeRows = g.heldRows[pair][VoiceLaneGroup::kLayerEnvelopeRows];
        if (holds(v.layerAmpEnvelopes_[slot], value)) {
            if (!envelopeRows.KeepFrom(PairBits(value, value), 0, 0, base, samples))
                lane_pairs::Fill(g.layerEnvelope + base, a, value, samples);
        } else {
            envelopeRows.rows = 0;
            v.layerAmpEnvelopes_[slot].NextRun(run, samples);
            lane_pairs::StoreBoth(g.layerEnvelope + base, a, run, samples);
        }
    }
    if ((slots & (1u << kSlotFm)) != 0) {
        // The operators' runs side by side; OperatorColumns puts each sample's four into the
        // voice's column, the group's voices at once. (Every span before this one took its
        // envelopes ahead too: FrontOf asks no more of a run once a span did not.)
        static_assert(kFmOperatorCount == kFmLaneOperators && kFmLaneOperators == 4);
        float(*operators)[VoiceLaneGroup::kMaxRun + kSpanPad] = r.scalars->operators;
        for (int op = kFmOperatorCount - 1; op >= 0; --op) {
            if (holds(v.operatorEnvelopes_[op], value))
                FillBlocks(operators[op] + base, samples, value);
            else
                v.operatorEnvelopes_[op].NextRun(operators[op] + base, samples);
        }
        r.scalars->operatorsHere = true;
    }
    return true;
}

// RenderSample up to the classic drive (or, for the other sources, up to the layer filter), with
// the filters' parameter updates and the layer's envelopes; stops before the first output sample
// at which the voice is no longer active.
std::uint32_t VoiceLanes::Front(bool avx2, Voice& v, VoiceLaneGroup* const* groups, FmOperatorLanes& fm, int pair,
                                std::uint32_t outputs, Scalars& scalars, const VoiceRenderContext& context,
                                std::uint8_t slots)
{
    // A voice of one source runs a build for that source alone, with its slot fixed; a hybrid
    // voice with a muted source, and a voice with a silenced strip, run the hybrid build, which
    // renders the muted source and leaves the silenced strip.
    const auto front = [&](auto slot) {
        return InBuildFor(avx2, [&](auto build) {
            return FrontOf<decltype(slot)::value>(std::is_same_v<decltype(build), Avx2Build>, v, groups, fm, pair,
                                                  outputs, scalars, context, slots);
        });
    };
    switch (slots | (scalars.muted | scalars.silenced) << kSourceSlotCount) {
    case 1u << kSlotSubtractive: return front(std::integral_constant<int, kSlotSubtractive>());
    case 1u << kSlotFm: return front(std::integral_constant<int, kSlotFm>());
    case 1u << kSlotAdditive: return front(std::integral_constant<int, kSlotAdditive>());
    default: return front(std::integral_constant<int, -1>());
    }
}

template <int Slot>
std::uint32_t VoiceLanes::FrontOf(bool avx2, Voice& v, VoiceLaneGroup* const* groups, FmOperatorLanes& fm, int pair,
                                  std::uint32_t outputs, Scalars& scalars, const VoiceRenderContext& context,
                                  std::uint8_t runs)
{
    const unsigned slots = Slot >= 0 ? 1u << Slot : runs;
    // The builds of one slot take no muted source and no silenced strip (Front sends those voices
    // to the build of any slots).
    const unsigned muted = Slot >= 0 ? 0u : scalars.muted;
    const unsigned silenced = Slot >= 0 ? 0u : scalars.silenced;
    const Patch& patch = v.patch_;
    const FilterBus& filter = patch.filter;
    const std::uint32_t oversampling = v.oversampling_;
    const float rate = static_cast<float>(v.oversampledRate_);
    const int a = 2 * pair;
    const bool classic = (slots & (1u << kSlotSubtractive)) != 0;
    const bool laneOscillators = classic && groups[kSlotSubtractive]->oscillatorsHere[a] != 0;
    BlepOscillator& o1 = v.osc1_[0];
    BlepOscillator& o2 = v.osc2_[0];
    const bool controlWork = v.ControlWork(context.rhythm);
    // The control pass runs no control ticks, and no muted source or silenced strip.
    if (slots == (1u << kSlotSubtractive) && laneOscillators && !controlWork && muted == 0 && silenced == 0)
        return ControlPass(avx2, v, *groups[kSlotSubtractive], pair, outputs, scalars, kSlotSubtractive);
    FrontRun r;
    r.scalars = &scalars;
    r.slots = slots;
    r.muted = muted;
    r.silenced = silenced;
    r.filtered = scalars.filtered;
    r.controlWork = controlWork;
    r.laneOscillators = laneOscillators;
    r.cadence = oversampling >= 4 ? 1u : 3u;
    r.ceiling = static_cast<float>(0.44 * v.oversampledRate_);
    // The sources' audio runs after the control pass, one pass per source over the run, from
    // each sample's inputs recorded here (the patch copy holds after the run's first sample, and
    // no source reads what another writes). A classic source of one unison voice runs in the
    // lanes, and one the unison renderer does not take runs at its sample.
    r.unisonRun = classic && !laneOscillators && v.unisonLanes_ && v.unisonCount_ >= 2;
    constexpr std::uint32_t kRun = VoiceLaneGroup::kMaxRun;
    std::uint32_t j = 0;
    std::uint32_t i = 0;
    // The run in spans, each from a sample to the last before the voice's next control tick (a
    // run spans ticks only where SpansTicks lets it): its first sample takes the tick, the others
    // the patch copy as it leaves. The span's first output, its end and its first row (r.base).
    std::uint32_t spanStart = 0;
    const auto spanEnd = [&](std::uint32_t from) {
        if (!controlWork)
            return outputs;
        const std::uint32_t phase = v.controlCounter_ & 15u;
        const std::uint32_t toTick = std::max<std::uint32_t>((phase == 0 ? 16u : 16u - phase) / oversampling, 1);
        return std::min(outputs, from + toTick);
    };
    std::uint32_t end = spanEnd(0);
    // A unison run draws its noise from the generator that the routes' ticks may draw from: over
    // several spans with such ticks it renders span by span, in the voice's order of the draws,
    // not in the stacks.
    const bool unisonSpans = r.unisonRun && patch.osc.noise > 0.0f && scalars.ticksDraw && end < outputs;
    // The sources the front end renders itself (AdditiveChain and WavetableChain: the voice's
    // mono source, panned, on each sample's pitch), over a span, after its tick and before the
    // next. A muted source moves on as the voice's own renderer moves it, and its samples go
    // nowhere.
    const auto renderSources = [&](std::uint32_t from, std::uint32_t count) {
        if (unisonSpans) {
            float left[kRun], right[kRun];
            v.RenderUnisonRun(patch, r.classicPitch + from, r.panOffsets + from, r.panLeft + from,
                              r.panRight + from, count, left, right);
            lane_pairs::Store(groups[kSlotSubtractive]->signal + from, a, left, right, 0, count);
        }
        for (const int slot : {kSlotAdditive, kSlotWavetable}) {
            const bool strip = (slots & (1u << slot)) != 0;
            if (!strip && (muted & (1u << slot)) == 0)
                continue;
            float hertz[kRun], mono[kRun];
            for (std::uint32_t k = 0; k < count; ++k)
                hertz[k] = r.frequencies[from + k] * r.ratios[slot][from + k];
            if (slot == kSlotAdditive)
                v.RenderAdditivePartials(patch, hertz, mono, count);
            else
                v.RenderWavetableSource(patch, hertz, mono, count);
            if (strip)
                lane_pairs::StoreScaled(groups[slot]->signal + from, a, mono, r.panLeft + from, r.panRight + from,
                                        count);
        }
    };
    // The envelopes ahead of the span (EnvelopesAhead), or each at its sample; once a span's are
    // not (the voice may stop in it), those of the rest of the run are not either.
    bool ahead = false;
    bool aheadAll = true;
    // After the span's first sample, the rest of it in passes (FrontPasses).
    bool passes = false;
    while (i < outputs) {
        if (!v.IsActive())
            break;
        for (std::uint32_t sub = 0; sub < oversampling; ++sub, ++j) {
            if (passes)
                break;
            v.sourceMask_ = static_cast<std::uint8_t>(slots & ~r.silenced);
            const float env = ahead ? r.ampRun[j] : v.ampEnvelope_.Next();
            v.amplitudeLevel_ = env;

            v.bend_.Next();
            v.pressure_ = v.pressureSmoother_.Next();
            v.timbre_ = v.timbreSmoother_.Next();
            v.panOffset_ = v.panSmoother_.Next();
            v.voicePan_.Set(v.panOffset_);

            if (controlWork) {
                if ((v.controlCounter_++ & 15u) == 0) {
                    v.UpdateModulation(context, env);
                    if (v.timeRunning_) {
                        const double t = 16.0 / v.oversampledRate_;
                        v.seconds_ += t;
                        v.beats_ += t * v.beatsPerSecond_;
                    }
                    // A tick that changes what the lanes fix for the stretch (which sources run,
                    // the unison count, the wavetable strip's switch or filter) ends the voice's
                    // part of the stretch here (a tick comes first in a run): its own renderer
                    // takes the sample on from after the tick, with the lanes' states stored back.
                    if (scalars.keyMayChange && KeyOf(v) != scalars.key) {
                        v.resumeAfterTick_ = true;
                        return i;
                    }
                }
                // The rates hold after the span's first sample and its tick.
                if (j == r.base)
                    for (int l = 0; l < kLfoCount; ++l)
                        r.lfoSteps[l] = std::clamp(patch.mod.lfo[l].rate, 0.001f, 80.0f) / rate;
                for (int l = 0; l < kLfoCount; ++l) {
                    const float p = v.lfoPhases_[l] + r.lfoSteps[l];
                    v.lfoPhases_[l] = p - std::floor(p);
                }
            }

            if (v.bend_.current != v.cachedBend_) {
                v.cachedBend_ = v.bend_.current;
                v.bendRatio_ = std::exp2(v.cachedBend_ / 12.0f);
            }
            v.frequency_ = v.baseFrequency_ * v.bendRatio_;
            if ((v.vibratoCounter_++ & 15u) == 0)
                v.UpdateVibrato(patch);
            if (j == r.base && aheadAll) {
                ahead = InBuildFor(avx2, [&](auto) {
                    return EnvelopesAhead(v, groups, pair, (end - i) * oversampling, runs, r);
                });
                aheadAll = ahead;
            }
            r.frequencies[j] = v.frequency_;
            r.panLeft[j] = v.voicePan_.LeftGain();
            r.panRight[j] = v.voicePan_.RightGain();
            r.panOffsets[j] = v.panOffset_;
            for (int slot = 0; slot < kSourceSlotCount; ++slot)
                r.ratios[slot][j] = v.vibratoRatios_[slot];

            for (unsigned rest = slots; rest != 0; rest &= rest - 1) {
                const int slot = std::countr_zero(rest); // in slot order, as RenderHybridMix runs them
                VoiceLaneGroup& g = *groups[slot];
                if (slot == kSlotFm) {
                    // RenderFmOperators' inputs: the operators run across voices (RunFm).
                    fm.pitch[j][pair] = v.frequency_ * v.vibratoRatios_[kSlotFm];
                    // (Into the Scalars' runs where an earlier span left them there.)
                    if (!ahead)
                        for (int op = kFmOperatorCount - 1; op >= 0; --op)
                            (scalars.operatorsHere ? scalars.operators[op][j] : fm.envelope[j][op][pair]) =
                                v.operatorEnvelopes_[op].Next();
                    g.signal[j][a] = v.voicePan_.LeftGain();
                    g.signal[j][a + 1] = v.voicePan_.RightGain();
                } else if (slot != kSlotSubtractive) {
                    // Rendered after the control pass.
                } else if (r.unisonRun) {
                    r.classicPitch[j] = static_cast<double>(v.frequency_ * v.vibratoRatios_[kSlotSubtractive]);
                } else if (laneOscillators) {
                    // RenderClassicOscillators' tuning, pan and noise; the lanes run the waveforms.
                    const double pitch = static_cast<double>(v.frequency_ * v.vibratoRatios_[kSlotSubtractive]);
                    const double detune = v.unisonDetune_[0];
                    // The tuning as this sample's control tick left it (a route may move it).
                    classic_detail::Tune(o1, v.osc1Hertz_[0], pitch * detune * v.tuning_.osc1Ratio);
                    classic_detail::Tune(o2, v.osc2Hertz_[0], pitch * detune * v.tuning_.osc2Ratio);
                    g.increment1[j][pair] = o1.Increment();
                    g.increment2[j][pair] = o2.Increment();
                    PanLaw& pan = v.unisonPans_[0];
                    pan.Set(std::clamp(v.unisonSpread_[0] + v.panOffset_, -1.0f, 1.0f));
                    g.panGain[j][a] = pan.LeftGain();
                    g.panGain[j][a + 1] = pan.RightGain();
                    float noiseLeft = 0.0f, noiseRight = 0.0f;
                    if (patch.osc.noise > 0.0f) {
                        const float n = v.random_.Next() * patch.osc.noise * v.waveformNormaliser_;
                        noiseLeft = n * v.voicePan_.LeftGain();
                        noiseRight = n * v.voicePan_.RightGain();
                    }
                    g.noise[j][a] = noiseLeft;
                    g.noise[j][a + 1] = noiseRight;
                } else {
                    const StereoSample s = v.RenderClassicOscillators(patch);
                    g.signal[j][a] = s.left;
                    g.signal[j][a + 1] = s.right;
                }

                if (slot == kSlotSubtractive) {
                    // The classic filter's parameters (ClassicFilterStage without its audio).
                    const float e = v.releaseLevels_[0] >= 0.0f ? v.releaseLevels_[0] : env;
                    const float exponent =
                        (e - patch.env.sustain) * filter.env * 5.0f + v.keytrack_ + 2.25f * v.timbre_;
                    if (exponent != v.cutoffExponent_) {
                        v.cutoffExponent_ = exponent;
                        v.cutoffPower_ = PowerOfTwo(exponent);
                    }
                    v.cutoff_.target = v.cutoffPower_ * filter.cutoff;
                    v.resonance_.target = filter.resonance;
                    v.drive_.target = filter.drive;
                    v.cutoff_.Next();
                    v.resonance_.Next();
                    v.drive_.Next();
                    // The coefficients move only when the parameters are set; setting the ones
                    // last set changes none, so the lanes keep theirs.
                    const float cutoff = v.cutoff_.current, resonance = v.resonance_.current,
                                drive = v.drive_.current;
                    const bool due = (v.filterUpdateCounter_ & r.cadence) == 0;
                    if (j == 0)
                        r.mainBatch = SvfBatches(v.mainFilter_, filter.model, filter.mode);
                    if (j == 0 || (due && (cutoff != r.setMainCutoff || resonance != r.setMainResonance ||
                                           drive != r.setMainDrive))) {
                        // The batch takes the updates that compute: a first one that changes
                        // nothing stores the coefficients held.
                        const bool computes =
                            due && (j > 0 || !v.mainFilter_.Holds(cutoff, resonance, drive, filter.model, filter.mode));
                        const bool toBatch = computes && r.mainBatch;
                        // Resonance and drive that hold from the first sample hold for the run.
                        const bool toLadder =
                            computes && !r.mainBatch &&
                            (r.mainLadder || (v.resonance_.Holds() && v.drive_.Holds() &&
                                              BeginLadder(v, *scalars.ladderBatch, a, r)));
                        if (toBatch) {
                            r.mainEntry = g.svfBatch.Add(cutoff, resonance, v.mainFilter_.Left().Svf().SampleRate(),
                                                         &g.mainCoefficients[j][0][0], a);
                            r.mainBatched = true;
                        } else if (toLadder) {
                            scalars.ladderBatch->Add(cutoff, g.mainCoefficients[j]);
                        } else if (due) {
                            v.mainFilter_.SetParams(cutoff, resonance, drive, filter.model, filter.mode);
                        } else {
                            r.setMainCutoff = std::numeric_limits<float>::quiet_NaN();
                        }
                        if (due) {
                            r.setMainCutoff = cutoff;
                            r.setMainResonance = resonance;
                            r.setMainDrive = drive;
                        }
                        if (!toBatch && !toLadder)
                            StoreCoefficients(v.mainFilter_, g.mainCoefficients[j], a);
                        MarkSet(g.mainSet, j, pair);
                    }
                    ++v.filterUpdateCounter_;
                }

                // The layer filter's parameters and the layer envelopes (RenderSourceLayer without
                // its audio); nothing of a silenced strip.
                if ((r.silenced & (1u << slot)) != 0)
                    continue;
                if ((r.filtered & (1u << slot)) == 0) {
                    // The filter is off: its envelope moves on, nothing else of it.
                    if (!ahead)
                        v.layerFilterEnvelopes_[slot].Next();
                } else {
                    const SourceLayer& layer = patch.mix.engine[slot];
                    StereoVoiceFilter& layerFilter = v.layerFilters_[slot];
                    const float fe = ahead ? r.filterRun[slot][j] : v.layerFilterEnvelopes_[slot].Next();
                    const float layerExponent = (fe - layer.filter_env.sustain) * layer.filter_amount * 6.0f;
                    if (layerExponent != v.layerCutoffExponent_[slot]) {
                        v.layerCutoffExponent_[slot] = layerExponent;
                        v.layerCutoffPower_[slot] = PowerOfTwo(layerExponent);
                    }
                    const float cutoff = std::clamp(v.layerCutoffPower_[slot] * layer.filter_cutoff, 18.0f, r.ceiling);
                    // The patch copy stays as it is after the run's first sample (its one control tick
                    // comes first), so the filter keeps its coefficients while the cutoff stays. A
                    // filter that an earlier run found holding these parameters, untouched since,
                    // holds them still, batches as it did then and has its row 0 stored.
                    VoiceLaneGroup::HeldRows& untouched = g.heldRows[pair][VoiceLaneGroup::kLayerFilterHeld];
                    const std::uint64_t shape = static_cast<std::uint64_t>(layer.filter_model) << 8 |
                                                static_cast<std::uint64_t>(layer.filter_mode);
                    const bool known = j == 0 && untouched.rows != 0 &&
                                       untouched.bits[0] == PairBits(cutoff, layer.filter_resonance) &&
                                       untouched.bits[1] == shape;
                    if (j == 0)
                        r.layerBatch[slot] = known ? untouched.bits[2] != 0
                                                   : SvfBatches(layerFilter, layer.filter_model, layer.filter_mode);
                    if (j == 0 || cutoff != r.setCutoff[slot]) {
                        // A donor lends only coefficients for the same parameters, the very values the
                        // batch computes; one that changes nothing stores the coefficients held.
                        // (SetParams of parameters the filter holds changes nothing.)
                        const bool holds = j == 0 && (known || layerFilter.Holds(cutoff, layer.filter_resonance, 0.0f,
                                                                                 layer.filter_model, layer.filter_mode));
                        untouched.rows = holds ? 1 : 0;
                        if (holds) {
                            if (!known) {
                                StoreCoefficients(layerFilter, g.layerCoefficients[0], a);
                                untouched.bits[0] = PairBits(cutoff, layer.filter_resonance);
                                untouched.bits[1] = shape;
                                untouched.bits[2] = r.layerBatch[slot] ? 1 : 0;
                            }
                        } else if (r.layerBatch[slot]) {
                            r.layerEntry[slot] = g.svfBatch.Add(cutoff, layer.filter_resonance,
                                                                layerFilter.Left().Svf().SampleRate(),
                                                                &g.layerCoefficients[j][0][0], a);
                            r.layerBatched[slot] = true;
                        } else {
                            layerFilter.SetParams(cutoff, layer.filter_resonance, 0.0f, layer.filter_model,
                                                  layer.filter_mode,
                                                  v.lastLayerSlot_ >= 0 ? &v.layerFilters_[v.lastLayerSlot_] : nullptr);
                            StoreCoefficients(layerFilter, g.layerCoefficients[j], a);
                        }
                        r.setCutoff[slot] = cutoff;
                        MarkSet(g.layerSet, j, pair);
                    }
                    v.lastLayerSlot_ = slot;
                }

                if (!ahead) {
                    const float ae = v.layerAmpEnvelopes_[slot].Next();
                    g.layerEnvelope[j][a] = g.layerEnvelope[j][a + 1] = ae;
                    g.heldRows[pair][VoiceLaneGroup::kLayerEnvelopeRows].rows = 0;
                }
            }
            scalars.gain[j] = (v.pressure_ * 0.22f + 1.0f) * v.velocityGain_;
            scalars.level[j] = v.releaseLevels_[0] >= 0.0f ? v.releaseLevels_[0] : env;

            if (j == r.base && ahead) {
                // The passes take the rest when it sounds through (ahead), reaches no control tick
                // and every layer filter update goes to its batch (the donors of the others follow
                // the per-sample order of the slots), and the classic source needs no state of the
                // sample beyond its pitch and pan.
                const std::uint32_t n = (end - i) * oversampling;
                const std::uint32_t phase = v.controlCounter_ & 15u;
                bool fit = n > 1 && (!controlWork || (phase != 0 && phase + (n - 2) < 16u));
                fit = fit && (!classic || r.unisonRun || laneOscillators);
                for (unsigned rest = r.filtered; rest != 0; rest &= rest - 1)
                    fit = fit && r.layerBatch[std::countr_zero(rest)];
                passes = fit;
            }
        }
        if (v.IsSounding())
            v.tailCounter_ = kVoiceTailSamples;
        else if (v.tailCounter_ > 0)
            --v.tailCounter_;
        ++i;
        if (passes) {
            r.samples = (end - spanStart) * oversampling;
            InBuildFor(avx2, [&](auto) { FrontPasses(v, groups, fm, pair, r, scalars); });
            i = end;
            j = r.base + r.samples;
            passes = false;
        } else if (i == end && laneOscillators) {
            // The samples wrote their own tuning rows (FrontPasses keeps the record otherwise).
            groups[kSlotSubtractive]->heldRows[pair][VoiceLaneGroup::kTuningRows].rows = 0;
        }
        if (i == end) {
            renderSources(r.base, j - r.base);
            spanStart = i;
            r.base = j;
            end = spanEnd(i);
            ahead = false;
        }
    }
    // A voice that stopped inside a span.
    if (j > r.base) {
        if (laneOscillators)
            groups[kSlotSubtractive]->heldRows[pair][VoiceLaneGroup::kTuningRows].rows = 0;
        renderSources(r.base, j - r.base);
    }
    if (r.mainLadder)
        scalars.ladderBatch->End();
    const std::uint32_t samples = j;
    if (samples == 0)
        return i;
    if (r.mainBatched)
        groups[kSlotSubtractive]->svfBatch.Adopt(v.mainFilter_, r.mainEntry, r.setMainCutoff, r.setMainResonance,
                                                 r.setMainDrive, filter.model, filter.mode);
    for (int slot = 0; slot < kSourceSlotCount; ++slot) {
        if (r.layerBatched[slot]) {
            groups[slot]->heldRows[pair][VoiceLaneGroup::kLayerFilterHeld].rows = 0;
            const SourceLayer& layer = patch.mix.engine[slot];
            groups[slot]->svfBatch.Adopt(v.layerFilters_[slot], r.layerEntry[slot], r.setCutoff[slot],
                                         layer.filter_resonance, 0.0f, layer.filter_model, layer.filter_mode);
        }
    }
    // A unison run whose tuning and pans hold waits for the group's stacks (RenderUnisonStacks).
    if (r.unisonRun && !unisonSpans &&
        !v.StackUnisonRun(patch, r.classicPitch, r.panOffsets, r.panLeft, r.panRight, samples)) {
        float left[kRun], right[kRun];
        v.RenderUnisonRun(patch, r.classicPitch, r.panOffsets, r.panLeft, r.panRight, samples, left, right);
        lane_pairs::Store(groups[kSlotSubtractive]->signal, a, left, right, 0, samples);
    }
    return i;
}


// Each pass keeps its state in locals and its results in the run's arrays, so the values are those
// the per-sample order gives: the passes touch disjoint state (the control counter and LFOs; the
// smoothers, pitch, vibrato and pan; the classic oscillators' tuning and noise; the classic
// filter; each layer filter), and within each the operations run in the voice's own order. The
// batch entries come in another order, which changes nothing: each entry is computed alone.
void VoiceLanes::FrontPasses(Voice& v, VoiceLaneGroup* const* groups, FmOperatorLanes& fm, int pair, FrontRun& r,
                             Scalars& scalars)
{
    constexpr std::uint32_t kRun = VoiceLaneGroup::kMaxRun;
    const Patch& patch = v.patch_;
    const std::uint32_t n = r.samples;
    // Passes over whole blocks of eight read the span's arrays up to the end of n's block, which
    // EnvelopesAhead and the smoothers' pass fill.
    const std::uint32_t blocks = (n + 7) / 8;
    const int a = 2 * pair;
    // The span's rows of the run: j below is a sample of the span.
    const std::uint32_t base = r.base;
    const float* ampRun = r.ampRun + base;
    float* frequencies = r.frequencies + base;
    float* panLeft = r.panLeft + base;
    float* panRight = r.panRight + base;
    float* panOffsets = r.panOffsets + base;
    float* ratios[kSourceSlotCount];
    for (int slot = 0; slot < kSourceSlotCount; ++slot)
        ratios[slot] = r.ratios[slot] + base;
    float* gain = scalars.gain + base;
    float* level = scalars.level + base;
    v.amplitudeLevel_ = ampRun[n - 1];

    // No control tick falls in the run after its first sample: the counter and the LFO phases move.
    if (r.controlWork) {
        v.controlCounter_ += n - 1;
        // The LFOs side by side in one loop, so that their chains of dependent steps overlap.
        // Exact skip: the steps are positive, so while no phase reaches 1 each step is the sum
        // alone (p - floor(p) is p in [0, 1)); a run in which one wraps is stepped again in full.
        float phases[kLfoCount] = {};
        std::copy_n(v.lfoPhases_, kLfoCount, phases);
#pragma GCC unroll 4
        for (std::uint32_t j = 1; j < n; ++j)
            for (int l = 0; l < kLfoCount; ++l)
                phases[l] += r.lfoSteps[l];
        bool wraps = false;
        for (int l = 0; l < kLfoCount; ++l)
            wraps = wraps || !(phases[l] < 1.0f && v.lfoPhases_[l] >= 0.0f);
        if (wraps) {
            std::copy_n(v.lfoPhases_, kLfoCount, phases);
            for (std::uint32_t j = 1; j < n; ++j) {
                for (int l = 0; l < kLfoCount; ++l) {
                    const float p = phases[l] + r.lfoSteps[l];
                    phases[l] = p - std::floor(p);
                }
            }
        }
        std::copy_n(phases, kLfoCount, v.lfoPhases_);
    }

    // Smoothers, pitch, vibrato and the voice pan. Smoothers whose next step gives the value they
    // hold keep it for the run (their targets hold after the first sample).
    float pressure[kRun], timbre[kRun];
    {
        RetainSmoother bend = v.bend_, pressureSmoother = v.pressureSmoother_, timbreSmoother = v.timbreSmoother_,
                       panSmoother = v.panSmoother_;
        r.timbreHeld = timbreSmoother.Holds();
        const bool still = bend.Holds() && pressureSmoother.Holds() && r.timbreHeld && panSmoother.Holds();
        float cachedBend = v.cachedBend_, bendRatio = v.bendRatio_, frequency = v.frequency_;
        const float baseFrequency = v.baseFrequency_;
        std::uint32_t vibratoCounter = v.vibratoCounter_;
        if (still) {
            // The first sample took these very values.
            FillBlocks(pressure, n, pressureSmoother.current);
            FillBlocks(timbre, n, timbreSmoother.current);
            FillBlocks(frequencies, n, frequency);
            FillBlocks(panLeft, n, v.voicePan_.LeftGain());
            FillBlocks(panRight, n, v.voicePan_.RightGain());
            FillBlocks(panOffsets, n, panSmoother.current);
        } else {
            for (std::uint32_t j = 1; j < n; ++j) {
                bend.Next();
                pressure[j] = pressureSmoother.Next();
                timbre[j] = timbreSmoother.Next();
                const float panOffset = panSmoother.Next();
                v.voicePan_.Set(panOffset);
                if (bend.current != cachedBend) {
                    cachedBend = bend.current;
                    bendRatio = std::exp2(cachedBend / 12.0f);
                }
                frequency = baseFrequency * bendRatio;
                frequencies[j] = frequency;
                panLeft[j] = v.voicePan_.LeftGain();
                panRight[j] = v.voicePan_.RightGain();
                panOffsets[j] = panOffset;
            }
            // Entry 0 as the first sample took it, and whole blocks for the passes below.
            pressure[0] = v.pressure_;
            timbre[0] = v.timbre_;
            for (float* x : {pressure, timbre, frequencies, panLeft, panRight, panOffsets})
                PadBlocks(x, n);
        }
        // The vibrato ratios hold between its updates, every 16 samples, and the sources read only
        // their own slot's. With no update in the run, every sample takes the first one's ratios.
        // Exact skip: a vibrato at rest in every slot (no depth, none to glide to, the ratios 1)
        // is left so by each update.
        const std::uint32_t phase = vibratoCounter & 15u;
        bool ratiosHold = phase != 0 && phase + (n - 2) <= 15u;
        if (!ratiosHold) {
            bool vibratoRests = true;
            for (int s = 0; s < kSourceSlotCount; ++s)
                vibratoRests = vibratoRests && patch.mix.engine[s].vibrato_depth == 0.0f &&
                               std::bit_cast<std::uint32_t>(v.vibratoDepths_[s]) == 0u && v.vibratoRatios_[s] == 1.0f;
            ratiosHold = vibratoRests;
        }
        if (ratiosHold) {
            for (unsigned rest = r.slots | r.muted; rest != 0; rest &= rest - 1)
                FillBlocks(ratios[std::countr_zero(rest)], n, v.vibratoRatios_[std::countr_zero(rest)]);
            vibratoCounter += n - 1;
        }
        for (std::uint32_t j = 1; j < n && !ratiosHold;) {
            if ((vibratoCounter & 15u) == 0)
                v.UpdateVibrato(patch);
            const std::uint32_t end = std::min(n, j + (16u - (vibratoCounter & 15u)));
            for (int slot = 0; slot < kSourceSlotCount; ++slot)
                std::fill(ratios[slot] + j, ratios[slot] + end, v.vibratoRatios_[slot]);
            vibratoCounter += end - j;
            j = end;
        }
        if (!ratiosHold)
            for (int slot = 0; slot < kSourceSlotCount; ++slot)
                PadBlocks(ratios[slot], n);
        r.pitchHeld = still && ratiosHold;
        v.bend_ = bend;
        v.pressureSmoother_ = pressureSmoother;
        v.timbreSmoother_ = timbreSmoother;
        v.panSmoother_ = panSmoother;
        v.cachedBend_ = cachedBend;
        v.bendRatio_ = bendRatio;
        v.frequency_ = frequency;
        v.panOffset_ = panOffsets[n - 1];
        v.vibratoCounter_ = vibratoCounter;
        v.pressure_ = pressure[n - 1];
        v.timbre_ = timbre[n - 1];
    }

    // The FM operators' pitch and the pan gains in the FM group's signal (RunFm reads them).
    if ((r.slots & (1u << kSlotFm)) != 0) {
        VoiceLaneGroup& g = *groups[kSlotFm];
        float(*pitches)[FmOperatorLanes::kVoices] = fm.pitch + base;
        if (r.pitchHeld) {
            const float pitch = frequencies[1] * ratios[kSlotFm][1];
#pragma GCC unroll 4
            for (std::uint32_t j = 1; j < n; ++j)
                pitches[j][pair] = pitch;
        } else {
            for (std::uint32_t j = 1; j < n; ++j)
                pitches[j][pair] = frequencies[j] * ratios[kSlotFm][j];
        }
        lane_pairs::Store(g.signal + base, a, panLeft, panRight, 1, n);
    }

    const float held = v.releaseLevels_[0];
    if ((r.slots & (1u << kSlotSubtractive)) != 0) {
        VoiceLaneGroup& g = *groups[kSlotSubtractive];
        if (r.unisonRun) {
            // From entry 0 in whole blocks: entry 0 gives the first sample's pitch again. A held
            // pitch is every entry's (the pitch and ratio rows hold one value through the blocks).
            double* classicPitch = r.classicPitch + base;
            if (r.pitchHeld)
                std::fill_n(classicPitch, blocks * 8,
                            static_cast<double>(frequencies[0] * ratios[kSlotSubtractive][0]));
            else
                for (std::uint32_t j = 0; j < blocks * 8; ++j)
                    classicPitch[j] = static_cast<double>(frequencies[j] * ratios[kSlotSubtractive][j]);
        } else {
            // RenderClassicOscillators' tuning, pan and noise; the lanes run the waveforms.
            BlepOscillator& o1 = v.osc1_[0];
            BlepOscillator& o2 = v.osc2_[0];
            const double ratio1 = v.tuning_.osc1Ratio;
            const double ratio2 = v.tuning_.osc2Ratio;
            const double detune = v.unisonDetune_[0];
            const float spread = v.unisonSpread_[0];
            PanLaw pan = v.unisonPans_[0];
            double(*increments1)[4] = g.increment1 + base;
            double(*increments2)[4] = g.increment2 + base;
            float(*panGains)[VoiceLaneGroup::kLanes] = g.panGain + base;
            float(*noiseRows)[VoiceLaneGroup::kLanes] = g.noise + base;
            // Exact skip: with the pitch and the pan offset holding over the span, every sample
            // after the first tunes to the increments it tuned to and pans to its gains.
            const std::uint32_t tuned = r.pitchHeld ? std::min<std::uint32_t>(n, 2) : n;
            for (std::uint32_t j = 1; j < tuned; ++j) {
                const double pitch = static_cast<double>(frequencies[j] * ratios[kSlotSubtractive][j]);
                classic_detail::Tune(o1, v.osc1Hertz_[0], pitch * detune * ratio1);
                classic_detail::Tune(o2, v.osc2Hertz_[0], pitch * detune * ratio2);
                increments1[j][pair] = o1.Increment();
                increments2[j][pair] = o2.Increment();
                pan.Set(std::clamp(spread + panOffsets[j], -1.0f, 1.0f));
                panGains[j][a] = pan.LeftGain();
                panGains[j][a + 1] = pan.RightGain();
            }
            // The one tuning in the span's rows (its first sample's row holds it too) and, with no
            // noise, a silent noise row: rows that an earlier run of the stretch left holding them
            // are not written again. The record is the control pass's, kept the same way; a run
            // that writes other rows clears it.
            const bool noise = patch.osc.noise > 0.0f;
            VoiceLaneGroup::HeldRows& tuningRows = g.heldRows[pair][VoiceLaneGroup::kTuningRows];
            bool rowsHeld = false;
            if (tuned < n) {
                const double increment1 = o1.Increment(), increment2 = o2.Increment();
                const float left = pan.LeftGain(), right = pan.RightGain();
                if (noise)
                    tuningRows.rows = 0;
                else
                    rowsHeld = tuningRows.KeepFrom(std::bit_cast<std::uint64_t>(increment1),
                                                   std::bit_cast<std::uint64_t>(increment2), PairBits(left, right),
                                                   base, n);
                if (!rowsHeld) {
                    for (std::uint32_t j = tuned; j < n; ++j) {
                        increments1[j][pair] = increment1;
                        increments2[j][pair] = increment2;
                        panGains[j][a] = left;
                        panGains[j][a + 1] = right;
                    }
                }
            } else {
                tuningRows.rows = 0;
            }
            v.unisonPans_[0] = pan;
            if (noise) {
                for (std::uint32_t j = 1; j < n; ++j) {
                    const float x = v.random_.Next() * patch.osc.noise * v.waveformNormaliser_;
                    noiseRows[j][a] = x * panLeft[j];
                    noiseRows[j][a + 1] = x * panRight[j];
                }
            } else if (!rowsHeld) {
                for (std::uint32_t j = 1; j < n; ++j)
                    noiseRows[j][a] = noiseRows[j][a + 1] = 0.0f;
            }
        }

        // The classic filter's parameters (ClassicFilterStage without its audio).
        const FilterBus& filter = patch.filter;
        const float sustain = patch.env.sustain;
        const float keytrack = v.keytrack_;
        RetainSmoother cutoff = v.cutoff_, resonance = v.resonance_, drive = v.drive_;
        float cutoffExponent = v.cutoffExponent_;
        float cutoffPower = v.cutoffPower_;
        std::uint32_t counter = v.filterUpdateCounter_;
        // Resonance and drive follow fixed targets over the run; holding, they stay.
        const bool steady = resonance.Holds() && drive.Holds();
        const double rate = v.mainFilter_.Left().Svf().SampleRate();
        // A steady ladder pair's cutoff updates go to the group's ladder batch.
        if (!r.mainBatch && !r.mainLadder && steady)
            BeginLadder(v, *scalars.ladderBatch, a, r);
        // The exponents first, in whole blocks the compiler vectorises (entry 0 and those past
        // the run are not used).
        float exponents[kRun];
        const float* e = held >= 0.0f ? nullptr : ampRun;
        const float amount = filter.env;
        // Exact skip: with the envelope value and the timbre holding, every exponent is the first.
        const bool flatExponent = r.timbreHeld && (e == nullptr || r.ampHeld);
        if (flatExponent) {
            const float x = e == nullptr ? held : e[0];
            FillBlocks(exponents, n, (x - sustain) * amount * 5.0f + keytrack + 2.25f * timbre[0]);
        } else if (e == nullptr) {
            for (std::uint32_t j = 0; j < blocks * 8; ++j)
                exponents[j] = (held - sustain) * amount * 5.0f + keytrack + 2.25f * timbre[j];
        } else {
            for (std::uint32_t j = 0; j < blocks * 8; ++j)
                exponents[j] = (e[j] - sustain) * amount * 5.0f + keytrack + 2.25f * timbre[j];
        }
        // The powers in one vector pass when the exponent moves (the same bits as one at a time),
        // over the whole blocks the exponents fill, so that the pass ends on whole vectors.
        float powers[kRun];
        const bool exponentMoves =
            flatExponent ? exponents[0] != cutoffExponent : !RestEqual(exponents, n, cutoffExponent);
        if (exponentMoves)
            PowersOfTwo(exponents, powers, blocks * 8);
        const float cutoffHz = filter.cutoff;
        // First the smoothers' chain alone, then the due samples' updates: the same values and
        // updates, in the same order, as the voice's one sample at a time. From flatFrom on the
        // exponent is the run's last, so the target holds; once the smoothers hold too, every
        // later sample takes their values (a check now and then: stopping later is the same).
        std::uint32_t flatFrom = n - 1;
        if (flatExponent)
            flatFrom = 1;
        else
            while (flatFrom > 1 && exponents[flatFrom - 1] == exponents[n - 1])
                --flatFrom;
        float cutoffs[kRun], resonances[kRun], drives[kRun];
        for (std::uint32_t j = 1; j < n; ++j) {
            const float exponent = exponents[j];
            if (exponent != cutoffExponent) {
                cutoffExponent = exponent;
                cutoffPower = powers[j];
            }
            cutoff.target = cutoffPower * cutoffHz;
            cutoffs[j] = cutoff.Next();
            if (!steady) {
                resonances[j] = resonance.Next();
                drives[j] = drive.Next();
            }
            if (j >= flatFrom && (j & 3u) == 0 && j + 1 < n && cutoff.Holds() &&
                (steady || (resonance.Holds() && drive.Holds()))) {
                std::fill(cutoffs + j + 1, cutoffs + n, cutoff.current);
                if (!steady) {
                    std::fill(resonances + j + 1, resonances + n, resonance.current);
                    std::fill(drives + j + 1, drives + n, drive.current);
                }
                break;
            }
        }
        const std::uint32_t step = r.cadence + 1;
        float(*mainCoefficients)[VoiceLaneGroup::kCoefficients][VoiceLaneGroup::kLanes] = g.mainCoefficients + base;
        for (std::uint32_t j = 1 + ((step - (counter & r.cadence)) & r.cadence); j < n; j += step) {
            const float cutoffNow = cutoffs[j];
            const float resonanceNow = steady ? resonance.current : resonances[j];
            const float driveNow = steady ? drive.current : drives[j];
            if (cutoffNow == r.setMainCutoff && resonanceNow == r.setMainResonance && driveNow == r.setMainDrive)
                continue;
            if (r.mainBatch) {
                r.mainEntry = g.svfBatch.Add(cutoffNow, resonanceNow, rate, &mainCoefficients[j][0][0], a);
                r.mainBatched = true;
            } else if (r.mainLadder) {
                scalars.ladderBatch->Add(cutoffNow, mainCoefficients[j]);
            } else {
                v.mainFilter_.SetParams(cutoffNow, resonanceNow, driveNow, filter.model, filter.mode);
                StoreCoefficients(v.mainFilter_, mainCoefficients[j], a);
            }
            r.setMainCutoff = cutoffNow;
            r.setMainResonance = resonanceNow;
            r.setMainDrive = driveNow;
            MarkSet(g.mainSet, base + j, pair);
        }
        counter += n - 1;
        v.cutoff_ = cutoff;
        v.resonance_ = resonance;
        v.drive_ = drive;
        v.cutoffExponent_ = cutoffExponent;
        v.cutoffPower_ = cutoffPower;
        v.filterUpdateCounter_ = counter;
    }

    // Each layer filter's parameters: every update goes to the batch. An exponent that holds over
    // the run (the filter envelope holding its stage, or no envelope amount) keeps the cutoff the
    // first sample set.
    for (unsigned rest = r.filtered; rest != 0; rest &= rest - 1) {
        const int slot = std::countr_zero(rest);
        const SourceLayer& layer = patch.mix.engine[slot];
        const float* fe = r.filterRun[slot] + base;
        const float sustain = layer.filter_env.sustain;
        const float amount = layer.filter_amount;
        float exponents[kRun];
        float layerExponent = v.layerCutoffExponent_[slot];
        // Exact skip: an envelope holding its stage gives every sample the first one's exponent.
        if (r.filterHeld[slot] && (fe[0] - sustain) * amount * 6.0f == layerExponent)
            continue;
        for (std::uint32_t j = 0; j < blocks * 8; ++j)
            exponents[j] = (fe[j] - sustain) * amount * 6.0f;
        if (RestEqual(exponents, n, layerExponent))
            continue;
        VoiceLaneGroup& g = *groups[slot];
        const double rate = v.layerFilters_[slot].Left().Svf().SampleRate();
        float layerPower = v.layerCutoffPower_[slot];
        float setCutoff = r.setCutoff[slot];
        // The powers of the moving exponents in one vector pass (the same bits as one at a time),
        // over whole blocks.
        float powers[kRun];
        PowersOfTwo(exponents, powers, blocks * 8);
        for (std::uint32_t j = 1; j < n; ++j) {
            const float exponent = exponents[j];
            if (exponent != layerExponent) {
                layerExponent = exponent;
                layerPower = powers[j];
            }
            const float cutoff = std::clamp(layerPower * layer.filter_cutoff, 18.0f, r.ceiling);
            if (cutoff != setCutoff) {
                r.layerEntry[slot] =
                    g.svfBatch.Add(cutoff, layer.filter_resonance, rate, &g.layerCoefficients[base + j][0][0], a);
                r.layerBatched[slot] = true;
                setCutoff = cutoff;
                MarkSet(g.layerSet, base + j, pair);
            }
        }
        r.setCutoff[slot] = setCutoff;
        v.layerCutoffExponent_[slot] = layerExponent;
        v.layerCutoffPower_[slot] = layerPower;
    }
    if (r.filtered != 0)
        v.lastLayerSlot_ = 31 - std::countl_zero(r.filtered);

    // The output stage's gain and level.
    // From entry 0 in whole blocks: entry 0 gives the first sample's gain again.
    const float velocityGain = v.velocityGain_;
    for (std::uint32_t j = 0; j < blocks * 8; ++j)
        gain[j] = (pressure[j] * 0.22f + 1.0f) * velocityGain;
    if (held >= 0.0f)
        std::fill_n(level + 1, n - 1, held);
    else
        std::copy_n(ampRun + 1, n - 1, level + 1);
}

} // namespace kestrune::dsp
