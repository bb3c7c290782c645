#include "engine/dsp/TwoBuilds.h"
#include "engine/dsp/PowerOfTwo.h"
#include "engine/voice/ClassicSource.h"
#include "engine/voice/LanePairRows.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kestrune::dsp {

namespace {

using lane_pairs::PairBits;
using lane_pairs::StorePair;

// Whether a filter's updates go to the group's state-variable batch, looked up when an update
// first asks: before any update can change the filter, and never in a run whose updates change
// nothing.
struct BatchesWhenAsked {
    const StereoVoiceFilter& filter;
    FilterModel model;
    FilterMode mode;
    int known = -1;

    bool operator()()
    {
        if (known < 0)
            known = SvfBatches(filter, model, mode) ? 1 : 0;
        return known != 0;
    }
};

// Whether x[0 .. n-1] all equal value (as floats compare).
bool AllEqual(const float* x, std::uint32_t n, float value)
{
    if (n > 0 && !(x[0] == value))
        return false; // the common answer for a moving run, without the scan
    // Counted rather than and-ed, so that the compiler makes it one vector loop.
    std::uint32_t differ = 0;
    for (std::uint32_t j = 0; j < n; ++j)
        differ += x[j] == value ? 0u : 1u;
    return differ == 0;
}

std::uint64_t BitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

// out[0 .. n-1] = value, unless the record says they hold it already.
void FillHeld(float* out, float value, VoiceLaneGroup::HeldRows& held, std::uint32_t n)
{
    if (!held.Keep(std::bit_cast<std::uint32_t>(value), n))
        std::fill_n(out, n, value);
}

} // namespace

// Front for a classic voice with one unison voice and no control ticks, as one pass per concern
// over the whole run instead of all concerns per oversampled sample. Each pass keeps its state in
// locals and its results in arrays of the run, so the values are those the per-sample order
// gives: the passes touch disjoint state (envelopes; smoothers, tuning and pan; the classic
// filter; the layer filter), and within each the operations run in the voice's own order.
std::uint32_t VoiceLanes::ControlPass(bool avx2, Voice& v, VoiceLaneGroup& g, int pair, std::uint32_t outputs,
                                      Scalars& scalars, int slot)
{
    return InBuildFor(avx2, [&](auto) { return ControlPassOn(v, g, pair, outputs, scalars, slot); });
}

std::uint32_t VoiceLanes::ControlPassOn(Voice& v, VoiceLaneGroup& g, int pair, std::uint32_t outputs,
                                        Scalars& scalars, int slot)
{
    constexpr std::uint32_t kRun = VoiceLaneGroup::kMaxRun;
    const Patch& patch = v.patch_;
    const FilterBus& filter = patch.filter;
    const SourceLayer& layer = patch.mix.engine[slot];
    const std::uint32_t oversampling = v.oversampling_;
    const int a = 2 * pair;

    // Envelopes and activity: a voice stops at the first output sample it is no longer active.
    float env[kRun], filterEnv[kRun], layerEnv[kRun];
    // Whether env, filterEnv and layerEnv hold one value over the run (envelopes holding their
    // stage): then the arrays are not filled, and that value is envValue, filterEnvValue or
    // layerEnvValue (what NextRun would fill, with no state moved).
    bool envFlat = false, filterEnvFlat = false, layerEnvFlat = false;
    float envValue = 0.0f, filterEnvValue = 0.0f, layerEnvValue = 0.0f;
    std::uint32_t i = 0;
    std::uint32_t n = 0;
    {
        StageEnvelope& amp = v.ampEnvelope_;
        StageEnvelope& fe = v.layerFilterEnvelopes_[slot];
        StageEnvelope& ae = v.layerAmpEnvelopes_[slot];
        const bool held = v.released_ && v.releaseLevels_[0] >= 0.0f;
        if (!v.killed_ && !held && amp.ActiveThrough(std::uint64_t{outputs} * oversampling)) {
            // The amplitude envelope sounds through the run: every output sample renders.
            n = outputs * oversampling;
            i = outputs;
            if (n > 0) {
                v.sourceMask_ = static_cast<std::uint8_t>(1u << slot);
                v.tailCounter_ = kVoiceTailSamples;
            }
            const auto run = [n](StageEnvelope& e, float* out, float& value) {
                const EnvelopeStage stage = e.Stage();
                if (stage == EnvelopeStage::Sustain || stage == EnvelopeStage::Idle) {
                    value = stage == EnvelopeStage::Idle ? 0.0f : e.Value();
                    return true;
                }
                e.NextRun(out, n);
                return false;
            };
            envFlat = run(amp, env, envValue);
            filterEnvFlat = run(fe, filterEnv, filterEnvValue);
            layerEnvFlat = run(ae, layerEnv, layerEnvValue);
        }
        for (; i < outputs; ++i) {
            if (!v.IsActive())
                break;
            v.sourceMask_ = static_cast<std::uint8_t>(1u << slot);
            for (std::uint32_t sub = 0; sub < oversampling; ++sub, ++n) {
                env[n] = amp.Next();
                filterEnv[n] = fe.Next();
                layerEnv[n] = ae.Next();
            }
            if (v.IsSounding())
                v.tailCounter_ = kVoiceTailSamples;
            else if (v.tailCounter_ > 0)
                --v.tailCounter_;
        }
    }
    if (n == 0)
        return 0;
    const auto envAt = [&](std::uint32_t j) { return envFlat ? envValue : env[j]; };
    const auto filterEnvAt = [&](std::uint32_t j) { return filterEnvFlat ? filterEnvValue : filterEnv[j]; };
    const auto layerEnvAt = [&](std::uint32_t j) { return layerEnvFlat ? layerEnvValue : layerEnv[j]; };
    v.amplitudeLevel_ = envAt(n - 1);
    VoiceLaneGroup::HeldRows* heldRows = g.heldRows[pair];

    // Smoothers, tuning, pan and noise.
    float pressure[kRun], timbre[kRun];
    bool settled = false; // pressure and timbre hold one value over the run (pressure[0], timbre[0])
    const auto timbreAt = [&](std::uint32_t j) { return settled ? timbre[0] : timbre[j]; };
    {
        RetainSmoother bend = v.bend_, pressureSmoother = v.pressureSmoother_, timbreSmoother = v.timbreSmoother_,
                       panSmoother = v.panSmoother_;
        BlepOscillator& o1 = v.osc1_[0];
        BlepOscillator& o2 = v.osc2_[0];
        const double ratio1 = v.tuning_.osc1Ratio;
        const double ratio2 = v.tuning_.osc2Ratio;
        const double detune = v.unisonDetune_[0];
        const float spread = v.unisonSpread_[0];
        const float baseFrequency = v.baseFrequency_;
        const bool noise = patch.osc.noise > 0.0f;
        float cachedBend = v.cachedBend_;
        float bendRatio = v.bendRatio_;
        float frequency = v.frequency_;
        float panOffset = v.panOffset_;
        std::uint32_t vibratoCounter = v.vibratoCounter_;
        // Exact skip: a vibrato at rest in every slot (no depth, none to glide to, the ratios 1)
        // is left exactly so by each update.
        // Tested on the bits, without branches: a depth equals 0 where its bits but the sign are 0.
        std::uint32_t vibratoMoves = 0;
        for (int s = 0; s < kSourceSlotCount; ++s)
            vibratoMoves |= (std::bit_cast<std::uint32_t>(patch.mix.engine[s].vibrato_depth) & 0x7fffffffu) |
                            std::bit_cast<std::uint32_t>(v.vibratoDepths_[s]) | (v.vibratoRatios_[s] != 1.0f ? 1u : 0u);
        const bool vibratoRests = vibratoMoves == 0;
        const auto updateVibrato = [&] {
            if (!vibratoRests)
                v.UpdateVibrato(patch);
        };
        PanLaw pan = v.unisonPans_[0];
        const auto tune = [&] {
            const double pitch = static_cast<double>(frequency * v.vibratoRatios_[kSlotSubtractive]);
            classic_detail::Tune(o1, v.osc1Hertz_[0], pitch * detune * ratio1);
            classic_detail::Tune(o2, v.osc2Hertz_[0], pitch * detune * ratio2);
        };
        const auto addNoise = [&](std::uint32_t j) {
            float noiseLeft = 0.0f, noiseRight = 0.0f;
            if (noise) {
                v.voicePan_.Set(panOffset);
                const float x = v.random_.Next() * patch.osc.noise * v.waveformNormaliser_;
                noiseLeft = x * v.voicePan_.LeftGain();
                noiseRight = x * v.voicePan_.RightGain();
            }
            g.noise[j][a] = noiseLeft;
            g.noise[j][a + 1] = noiseRight;
        };
        if (bend.Settled() && pressureSmoother.Settled() && timbreSmoother.Settled() && panSmoother.Settled()) {
            // Settled smoothers hold their values for the run: the pitch moves only with the
            // vibrato, and the pan stays.
            bend.current = bend.Held();
            pressureSmoother.current = pressureSmoother.Held();
            timbreSmoother.current = timbreSmoother.Held();
            panSmoother.current = panSmoother.Held();
            panOffset = panSmoother.current;
            if (bend.current != cachedBend) {
                cachedBend = bend.current;
                bendRatio = std::exp2(cachedBend / 12.0f);
            }
            frequency = baseFrequency * bendRatio;
            pan.Set(std::clamp(spread + panOffset, -1.0f, 1.0f));
            const float left = pan.LeftGain(), right = pan.RightGain();
            pressure[0] = pressureSmoother.current;
            timbre[0] = timbreSmoother.current;
            settled = true;
            // The oscillators are retuned at the run's start and at each vibrato update (none
            // while it rests); the samples between keep the increments. One loop fills the lanes
            // of a stretch (the increments, the pan gains and, with no noise, the noise), a
            // voice's two float lanes of a row in one store. Rows that hold the run's one tuning
            // from an earlier run of the stretch are not written again.
            const std::uint64_t panBits = PairBits(left, right);
            VoiceLaneGroup::HeldRows& tuningRows = heldRows[VoiceLaneGroup::kTuningRows];
            for (std::uint32_t j = 0; j < n;) {
                if ((vibratoCounter & 15u) == 0)
                    updateVibrato();
                tune();
                const double increment1 = o1.Increment(), increment2 = o2.Increment();
                const std::uint32_t end = vibratoRests ? n : std::min(n, j + (16u - (vibratoCounter & 15u)));
                const bool whole = j == 0 && end == n && !noise;
                if (!whole)
                    tuningRows.rows = 0;
                if (!whole || !tuningRows.Keep(BitsOf(increment1), BitsOf(increment2), panBits, n)) {
                    for (std::uint32_t k = j; k < end; ++k) {
                        g.increment1[k][pair] = increment1;
                        g.increment2[k][pair] = increment2;
                        StorePair(&g.panGain[k][a], panBits);
                        if (!noise)
                            StorePair(&g.noise[k][a], 0);
                    }
                }
                vibratoCounter += end - j;
                j = end;
            }
            VoiceLaneGroup::HeldRows& envelopeRows = heldRows[VoiceLaneGroup::kLayerEnvelopeRows];
            if (layerEnvFlat) {
                const std::uint64_t flatEnvBits = PairBits(layerEnvValue, layerEnvValue);
                if (!envelopeRows.Keep(flatEnvBits, n))
                    for (std::uint32_t k = 0; k < n; ++k)
                        StorePair(&g.layerEnvelope[k][a], flatEnvBits);
            } else {
                envelopeRows.rows = 0;
                for (std::uint32_t k = 0; k < n; ++k)
                    StorePair(&g.layerEnvelope[k][a], PairBits(layerEnv[k], layerEnv[k]));
            }
            if (noise) {
                for (std::uint32_t j = 0; j < n; ++j)
                    addNoise(j);
            }
        } else {
            heldRows[VoiceLaneGroup::kTuningRows].rows = 0;
            heldRows[VoiceLaneGroup::kLayerEnvelopeRows].rows = 0;
            for (std::uint32_t j = 0; j < n; ++j) {
                bend.Next();
                pressure[j] = pressureSmoother.Next();
                timbre[j] = timbreSmoother.Next();
                panOffset = panSmoother.Next();
                if (bend.current != cachedBend) {
                    cachedBend = bend.current;
                    bendRatio = std::exp2(cachedBend / 12.0f);
                }
                frequency = baseFrequency * bendRatio;
                if ((vibratoCounter++ & 15u) == 0)
                    updateVibrato();
                tune();
                g.increment1[j][pair] = o1.Increment();
                g.increment2[j][pair] = o2.Increment();
                pan.Set(std::clamp(spread + panOffset, -1.0f, 1.0f));
                g.panGain[j][a] = pan.LeftGain();
                g.panGain[j][a + 1] = pan.RightGain();
                g.layerEnvelope[j][a] = g.layerEnvelope[j][a + 1] = layerEnvAt(j);
                addNoise(j);
            }
        }
        v.voicePan_.Set(panOffset); // the state the last sample's Set leaves
        v.bend_ = bend;
        v.pressureSmoother_ = pressureSmoother;
        v.timbreSmoother_ = timbreSmoother;
        v.panSmoother_ = panSmoother;
        v.cachedBend_ = cachedBend;
        v.bendRatio_ = bendRatio;
        v.frequency_ = frequency;
        v.panOffset_ = panOffset;
        v.vibratoCounter_ = vibratoCounter;
        v.unisonPans_[0] = pan;
        v.pressure_ = settled ? pressure[0] : pressure[n - 1];
        v.timbre_ = timbreAt(n - 1);
    }

    const float held = v.releaseLevels_[0];
    // The classic filter's parameters (ClassicFilterStage without its audio).
    {
        const std::uint32_t cadence = oversampling >= 4 ? 1u : 3u;
        const float sustain = patch.env.sustain;
        const float keytrack = v.keytrack_;
        RetainSmoother cutoff = v.cutoff_, resonance = v.resonance_, drive = v.drive_;
        float cutoffExponent = v.cutoffExponent_;
        float cutoffPower = v.cutoffPower_;
        std::uint32_t counter = v.filterUpdateCounter_;
        // Resonance and drive follow fixed targets over the run; settled, they hold.
        resonance.target = filter.resonance;
        drive.target = filter.drive;
        const bool steady = resonance.Settled() && drive.Settled();
        if (steady) {
            resonance.current = resonance.Held();
            drive.current = drive.Held();
        }
        // The parameters last set in the run: setting them again changes no coefficient, so the
        // lanes keep theirs.
        float setCutoff = 0.0f, setResonance = 0.0f, setDrive = 0.0f;
        bool ownParameters = false; // none set yet in the run: the filter's own are the ones set
        bool flatTried = false;
        // A state-variable pair's updates after the run's first sample go to the group's batch.
        BatchesWhenAsked batches{v.mainFilter_, filter.model, filter.mode};
        const SvfCoefficientBatch::Rate rate = SvfCoefficientBatch::RateOf(v.mainFilter_.Left().Svf().SampleRate());
        bool batched = false;
        std::uint32_t entry = 0; // the filter's last entry in the batch
        // The cutoff's exponents and, when they move, their powers, in lanes over the run.
        float exponents[kRun], powers[kRun];
        // With the envelope (or the held level) and the timbre flat, one exponent for the run:
        // exponents[0] then stands for every sample's.
        bool flatExponent = false;
        if ((held >= 0.0f || envFlat) && settled) {
            const float e = held >= 0.0f ? held : envValue;
            const float exponent = (e - sustain) * filter.env * 5.0f + keytrack + 2.25f * timbre[0];
            flatExponent = exponent == exponent; // a NaN differs from itself at every sample
            if (flatExponent) {
                exponents[0] = exponent;
                if (exponent != cutoffExponent)
                    powers[0] = PowerOfTwo(exponent);
            }
        }
        if (!flatExponent) {
            for (std::uint32_t j = 0; j < n; ++j) {
                const float e = held >= 0.0f ? held : envAt(j);
                exponents[j] = (e - sustain) * filter.env * 5.0f + keytrack + 2.25f * timbreAt(j);
            }
            if (!AllEqual(exponents, n, cutoffExponent))
                PowersOfTwo(exponents, powers, n);
        }
        // The smoothers over the run, sample after sample. Exact skip: from a sample on which they
        // hold (their next step gives the same value) with the same exponent, so the same target,
        // for the rest of the run, every later sample has that sample's values.
        // Steady resonance and drive keep their values, which then fill no arrays.
        float cutoffs[kRun], resonances[kRun], drives[kRun];
        // The run's cutoffs: these, or steps worked out ahead, runStride floats apart.
        const float* runCutoffs = cutoffs;
        std::uint32_t runStride = 1;
        std::uint32_t last = n - 1; // the values of later samples are those of sample last
        const float baseCutoff = filter.cutoff;
        // With resonance and drive moving, all three smoothers step sample after sample.
        const auto smooth = [&](auto flatTag) {
            constexpr bool kFlat = decltype(flatTag)::value; // one exponent, so one target
            for (std::uint32_t j = 0; j < n; ++j) {
                const float exponent = exponents[kFlat ? 0 : j];
                if ((!kFlat || j == 0) && exponent != cutoffExponent) {
                    cutoffExponent = exponent;
                    cutoffPower = powers[j];
                }
                cutoff.target = cutoffPower * baseCutoff;
                cutoff.Next();
                resonances[j] = resonance.Next();
                drives[j] = drive.Next();
                cutoffs[j] = cutoff.current;
                // Looked at every fourth sample: a later look finds the same values.
                if (!flatTried && ((j & 3u) == 0 || j + 1 == n) &&
                    (kFlat || j + 1 == n || exponents[j + 1] == exponent) && cutoff.Holds() && resonance.Holds() &&
                    drive.Holds()) {
                    flatTried = true;
                    if (kFlat || AllEqual(exponents + j + 1, n - j - 1, exponent)) {
                        last = j;
                        break;
                    }
                }
            }
        };
        if (steady) {
            // The cutoff alone moves: its steps up to `tail` follow each sample's target, and from
            // there on every exponent equals tail's (as floats compare), so one target holds and
            // the steps stop at the first one that gives its value back (the smoother holds).
            std::uint32_t tail = 0;
            if (!flatExponent) {
                tail = n - 1;
                while (tail > 0 && exponents[tail - 1] == exponents[tail])
                    --tail;
            }
            const float c = cutoff.coefficient;
            float y = cutoff.current;
            std::uint32_t j = 0;
            for (; j < tail; ++j) {
                const float exponent = exponents[j];
                if (exponent != cutoffExponent) {
                    cutoffExponent = exponent;
                    cutoffPower = powers[j];
                }
                y = RetainToward(y, cutoffPower * baseCutoff, c);
                cutoffs[j] = y;
            }
            if (exponents[tail] != cutoffExponent) {
                cutoffExponent = exponents[tail];
                cutoffPower = powers[tail];
            }
            const float target = cutoffPower * baseCutoff;
            // The steps from the run's start may have been worked out ahead (StepCutoffsAhead):
            // then the run's values are those, up to the first that gives the one before it back.
            const VoiceLaneGroup::CutoffSteps& ahead = g.cutoffSteps[pair];
            if (j == 0 && n <= ahead.count && std::bit_cast<std::uint32_t>(y) == ahead.from &&
                std::bit_cast<std::uint32_t>(target) == ahead.target &&
                std::bit_cast<std::uint32_t>(c) == ahead.coefficient) {
                runCutoffs = ahead.values;
                runStride = ahead.stride;
                j = std::min(ahead.held, n);
                y = runCutoffs[(j - 1) * runStride];
            } else {
                y = RetainToward(y, target, c);
                cutoffs[j] = y;
                for (++j; j < n; ++j) {
                    const float next = RetainToward(y, target, c);
                    if (std::bit_cast<std::uint32_t>(next) == std::bit_cast<std::uint32_t>(y))
                        break;
                    cutoffs[j] = y = next;
                }
            }
            last = j - 1;
            cutoff.current = y;
            cutoff.target = target;
        } else if (flatExponent) {
            smooth(std::true_type{});
        } else {
            smooth(std::false_type{});
        }
        const auto resonanceAt = [&](std::uint32_t j) { return steady ? resonance.current : resonances[j]; };
        const auto driveAt = [&](std::uint32_t j) { return steady ? drive.current : drives[j]; };
        // The parameters are set at the run's first sample and at each due sample (every
        // cadence + 1 on the voice's counter) whose values differ from those last set.
        const auto update = [&](std::uint32_t j, bool due) {
            const std::uint32_t at = std::min(j, last);
            const float c = runCutoffs[at * runStride], r = resonanceAt(at), d = driveAt(at);
            if (j > 0 && !(c != setCutoff || r != setResonance || d != setDrive))
                return;
            if (due && ownParameters && v.mainFilter_.Holds(c, r, d, filter.model, filter.mode)) {
                // The filter has these already: setting them changes no coefficient, and the lanes
                // keep those of the run's first sample, the filter's own.
                ownParameters = false;
                setCutoff = c;
                setResonance = r;
                setDrive = d;
                return;
            }
            // The batch takes the updates that compute: a first one that changes nothing stores
            // the coefficients held (and SetParams would change nothing).
            const bool heldFirst = j == 0 && due && v.mainFilter_.Holds(c, r, d, filter.model, filter.mode);
            const bool toBatch = due && !heldFirst && batches();
            if (toBatch) {
                entry = g.svfBatch.Add(c, r, rate, &g.mainCoefficients[j][0][0], a);
                batched = true;
            } else if (due) {
                if (!heldFirst)
                    v.mainFilter_.SetParams(c, r, d, filter.model, filter.mode);
            } else {
                // The filter's own parameters, which a due sample compares against.
                setCutoff = std::numeric_limits<float>::quiet_NaN();
                ownParameters = true;
            }
            if (due) {
                ownParameters = false;
                setCutoff = c;
                setResonance = r;
                setDrive = d;
            }
            if (!toBatch)
                StoreCoefficients(v.mainFilter_, g.mainCoefficients[j], a);
            MarkSet(g.mainSet, j, pair);
        };
        const std::uint32_t first = (0u - counter) & cadence; // the run's first due sample
        const std::uint32_t step = cadence + 1;
        // Past the values' last change, once they are set nothing more is.
        const auto settledFrom = [&](std::uint32_t j) {
            return j > last && runCutoffs[last * runStride] == setCutoff && resonanceAt(last) == setResonance &&
                   driveAt(last) == setDrive;
        };
        update(0, first == 0);
        std::uint32_t j = first == 0 ? step : first;
        if (first != 0 && j < n) {
            if (settledFrom(j)) {
                j = n;
            } else {
                update(j, true);
                j += step;
            }
        }
        if (j >= n || settledFrom(j)) {
            // nothing more to set
        } else if (steady && !ownParameters && resonance.current == setResonance && drive.current == setDrive &&
                   batches()) {
            // After the first due update, with resonance and drive set and steady, an update is a
            // batch entry wherever the cutoff differs from the one last set.
            if (g.svfBatch.AddDue({runCutoffs, runStride, last, j, n, step}, setCutoff, resonance.current, rate,
                                  &g.mainCoefficients[0][0][0], VoiceLaneGroup::kCoefficients * VoiceLaneGroup::kLanes,
                                  a, g.mainSet, static_cast<std::uint8_t>(1u << pair)) > 0) {
                entry = g.svfBatch.Last();
                batched = true;
            }
        } else {
            for (; j < n && !settledFrom(j); j += step)
                update(j, true);
        }
        counter += n;
        if (batched)
            g.svfBatch.Adopt(v.mainFilter_, entry, setCutoff, setResonance, setDrive, filter.model, filter.mode);
        v.cutoff_ = cutoff;
        v.resonance_ = resonance;
        v.drive_ = drive;
        v.cutoffExponent_ = cutoffExponent;
        v.cutoffPower_ = cutoffPower;
        v.filterUpdateCounter_ = counter;
    }

    // The layer filter's parameters (RenderSourceLayer without its audio); a filter switched off
    // takes none, and its envelope moved on above.
    if (layer.filter_enabled) {
        StereoVoiceFilter& layerFilter = v.layerFilters_[slot];
        const float ceiling = static_cast<float>(0.44 * v.oversampledRate_);
        const float sustain = layer.filter_env.sustain;
        float layerExponent = v.layerCutoffExponent_[slot];
        float layerPower = v.layerCutoffPower_[slot];
        float setCutoff = 0.0f; // the cutoff as last set in the run
        const StereoVoiceFilter* donor = v.lastLayerSlot_ >= 0 ? &v.layerFilters_[v.lastLayerSlot_] : nullptr;
        BatchesWhenAsked batches{layerFilter, layer.filter_model, layer.filter_mode};
        const SvfCoefficientBatch::Rate rate = SvfCoefficientBatch::RateOf(layerFilter.Left().Svf().SampleRate());
        bool batched = false;
        std::uint32_t entry = 0;
        float exponents[kRun], powers[kRun];
        const float flatExponent = (filterEnvAt(0) - sustain) * layer.filter_amount * 6.0f;
        if (filterEnvFlat && flatExponent == flatExponent) {
            // One exponent for the run: only the first sample can find it new, and the loop below
            // ends there.
            exponents[0] = flatExponent;
            if (flatExponent != layerExponent)
                powers[0] = PowerOfTwo(flatExponent);
        } else {
            for (std::uint32_t j = 0; j < n; ++j)
                exponents[j] = (filterEnvAt(j) - sustain) * layer.filter_amount * 6.0f;
            if (!AllEqual(exponents, n, layerExponent))
                PowersOfTwo(exponents, powers, n);
        }
        const float baseCutoff = layer.filter_cutoff, resonance = layer.filter_resonance;
        const auto set = [&](std::uint32_t j, float cutoff) {
            // A donor lends only coefficients for the same parameters, the very values the batch
            // computes; one that changes nothing stores the coefficients held.
            // (SetParams changes nothing where the filter holds these.)
            const bool heldFirst =
                j == 0 && layerFilter.Holds(cutoff, resonance, 0.0f, layer.filter_model, layer.filter_mode);
            if (!heldFirst && batches()) {
                entry = g.svfBatch.Add(cutoff, resonance, rate, &g.layerCoefficients[j][0][0], a);
                batched = true;
            } else {
                if (!heldFirst)
                    layerFilter.SetParams(cutoff, resonance, 0.0f, layer.filter_model, layer.filter_mode, donor);
                StoreCoefficients(layerFilter, g.layerCoefficients[j], a);
            }
            setCutoff = cutoff;
            MarkSet(g.layerSet, j, pair);
        };
        if (exponents[0] != layerExponent) {
            layerExponent = exponents[0];
            layerPower = powers[0];
        }
        set(0, std::clamp(layerPower * baseCutoff, 18.0f, ceiling));
        donor = &layerFilter;
        // Exact skip: the same exponent for the rest of the run gives the cutoff just set (a NaN
        // cutoff differs from itself, and is set again at every sample).
        const bool cutoffHolds = setCutoff == setCutoff;
        if (!cutoffHolds || !(filterEnvFlat || AllEqual(exponents + 1, n - 1, exponents[0]))) {
            if (filterEnvFlat)
                std::fill_n(exponents + 1, n - 1, exponents[0]);
            if (batches()) {
                // Every update goes to the batch: the cutoffs first, in lanes, then an entry
                // wherever one differs from the cutoff set before it. A power changes where the
                // exponent differs from the one before it (which is the last one that changed,
                // or equals it): from the first such sample p on, each sample's power is its own
                // (an equal exponent has the same power), before p the one of sample 0.
                std::uint32_t p = 1;
                while (p < n && !(exponents[p] != exponents[p - 1]))
                    ++p;
                float cuts[kRun];
                const float before = std::clamp(layerPower * baseCutoff, 18.0f, ceiling);
                for (std::uint32_t j = 1; j < p; ++j)
                    cuts[j] = before;
                for (std::uint32_t j = p; j < n; ++j) {
                    const float x = powers[j] * baseCutoff; // std::clamp written out, so that it vectorises
                    cuts[j] = x < 18.0f ? 18.0f : (ceiling < x ? ceiling : x);
                }
                if (p < n) {
                    std::uint32_t q = n - 1; // the last sample whose exponent changed
                    while (!(exponents[q] != exponents[q - 1]))
                        --q;
                    layerExponent = exponents[q];
                    layerPower = powers[q];
                }
                for (std::uint32_t j = 1; j < n; ++j) {
                    if (cuts[j] != setCutoff) {
                        entry = g.svfBatch.Add(cuts[j], resonance, rate, &g.layerCoefficients[j][0][0], a);
                        batched = true;
                        setCutoff = cuts[j];
                        MarkSet(g.layerSet, j, pair);
                    }
                }
            } else {
                for (std::uint32_t j = 1; j < n; ++j) {
                    if (exponents[j] != layerExponent) {
                        layerExponent = exponents[j];
                        layerPower = powers[j];
                    } else if (setCutoff == setCutoff) {
                        continue; // the power holds, so the cutoff is the one set
                    }
                    const float cutoff = std::clamp(layerPower * baseCutoff, 18.0f, ceiling);
                    if (cutoff != setCutoff)
                        set(j, cutoff);
                }
            }
        }
        if (batched)
            g.svfBatch.Adopt(layerFilter, entry, setCutoff, layer.filter_resonance, 0.0f, layer.filter_model,
                             layer.filter_mode);
        v.layerCutoffExponent_[slot] = layerExponent;
        v.layerCutoffPower_[slot] = layerPower;
        v.lastLayerSlot_ = slot;
    }

    const float velocityGain = v.velocityGain_;
    // The output stage's gain and level (the layer envelope lanes went with the pan gains).
    const bool levelHeld = held >= 0.0f || envFlat;
    if (settled) {
        FillHeld(scalars.gain, (pressure[0] * 0.22f + 1.0f) * velocityGain, heldRows[VoiceLaneGroup::kGainRows], n);
    } else {
        heldRows[VoiceLaneGroup::kGainRows].rows = 0;
        for (std::uint32_t j = 0; j < n; ++j)
            scalars.gain[j] = (pressure[j] * 0.22f + 1.0f) * velocityGain;
    }
    if (levelHeld) {
        FillHeld(scalars.level, held >= 0.0f ? held : envValue, heldRows[VoiceLaneGroup::kLevelRows], n);
    } else {
        heldRows[VoiceLaneGroup::kLevelRows].rows = 0;
        std::copy_n(env, n, scalars.level);
    }
    scalars.heldRows = settled && levelHeld ? n : 0;
    return i;
}

} // namespace kestrune::dsp
