#include "engine/voice/ClassicSource.h"
#include "engine/voice/UnisonWaves.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace kestrune::dsp {

namespace {

// The first sample from `end` on whose pitch or pan offset differs from `hold` and `pan` (or
// `samples`): eight samples at a time, in one test each, while they all match.
std::uint32_t HoldsUntil(const double* pitch, const float* panOffset, std::uint32_t end, std::uint32_t samples,
                         double hold, float pan)
{
    for (; end + 8 <= samples; end += 8) {
        bool same = true;
        for (std::uint32_t k = 0; k < 8; ++k)
            same &= (pitch[end + k] == hold) & (panOffset[end + k] == pan);
        if (!same)
            break;
    }
    while (end < samples && pitch[end] == hold && panOffset[end] == pan)
        ++end;
    return end;
}

// One unison voice's two oscillator states into entry k of a run's or a stack's arrays; the
// second oscillator's width and triangle state only where its wave reads them (0 otherwise).
template <typename Rows>
void LoadOscillatorStates(Rows& rows, std::uint32_t k, const BlepOscillator& o1, const BlepOscillator& o2,
                          bool width2Used, bool triangle2Runs)
{
    rows.phase1[k] = o1.Phase();
    rows.increment1[k] = o1.Increment();
    rows.width1[k] = o1.PulseWidth();
    rows.triangle1[k] = o1.TriangleState();
    rows.phase2[k] = o2.Phase();
    rows.increment2[k] = o2.Increment();
    rows.width2[k] = width2Used ? o2.PulseWidth() : 0.0f;
    rows.triangle2[k] = triangle2Runs ? o2.TriangleState() : 0.0f;
}

// Member m's lanes from row `from` to `to` that no voice of its fills: silent (pans of 0),
// finite, never near a wrap (an increment of 0); from row 0, its weights too.
void ClearUnisonRows(UnisonStacks& s, std::uint32_t m, std::uint32_t from, std::uint32_t to)
{
    for (std::uint32_t u = from; u < to; ++u) {
        const std::uint32_t k = u * UnisonStacks::kMembers + m;
        s.phase1[k] = s.phase2[k] = 0.25;
        s.increment1[k] = s.increment2[k] = 0.0;
        s.width1[k] = s.width2[k] = 0.5;
        s.triangle1[k] = s.triangle2[k] = 0.0f;
        s.gain[k] = 1.0f;
        s.panLeft[k] = s.panRight[k] = 0.0f;
    }
    if (from == 0)
        s.saw[m] = s.sine[m] = s.square[m] = s.triangle[m] = s.normaliser[m] = s.level1[m] = s.level2[m] = 0.0f;
}

// Whether a run of n values (n at least 1) all have the bits of the first: each value with the
// bits of the one after it, in one byte comparison.
template <typename T>
bool SameBitsRun(const T* x, std::uint32_t n)
{
    return std::memcmp(x, x + 1, (n - 1) * sizeof(T)) == 0;
}

} // namespace

std::uint64_t Voice::NewUnisonStamp()
{
    // Each voice counts its own retunes from 2^40 times its number.
    static std::atomic<std::uint64_t> voices{0};
    return voices.fetch_add(1, std::memory_order_relaxed) << 40;
}

// Tuning and pulse widths only move with the pitch, the ratios and the widths (anything else that
// retunes the unison voices clears the key); the pans only with the pan offset.
unsigned Voice::RetuneUnison(const Patch& patch, double pitch, float panOffset)
{
    using namespace classic_detail;
    const OscMix& osc = patch.osc;
    const ClassicSection& classic = patch.classic;
    const double ratio1 = tuning_.osc1Ratio;
    const double ratio2 = tuning_.osc2Ratio;
    const std::uint32_t count = unisonCount_;
    UnisonLaneKey& key = unisonLaneKey_;
    const bool retune = !(key.tuned && pitch == key.pitch && ratio1 == key.ratio1 && ratio2 == key.ratio2 &&
                          osc.pulse_width == key.width1 && classic.osc2PulseWidth == key.width2);
    const bool repan = !(key.panned && panOffset == key.pan);
    if (retune) {
        for (std::uint32_t u = 0; u < count; ++u) {
            const double detune = unisonDetune_[u];
            Tune(osc1_[u], osc1Hertz_[u], pitch * detune * ratio1);
            osc1_[u].SetPulseWidth(osc.pulse_width);
            Tune(osc2_[u], osc2Hertz_[u], pitch * detune * ratio2);
            osc2_[u].SetPulseWidth(classic.osc2PulseWidth);
        }
        key = {pitch, ratio1, ratio2, osc.pulse_width, classic.osc2PulseWidth, key.pan, true, key.panned};
    }
    if (repan) {
        for (std::uint32_t u = 0; u < count; ++u)
            unisonPans_[u].Set(std::clamp(unisonSpread_[u] + panOffset, -1.0f, 1.0f));
        key.pan = panOffset;
        key.panned = true;
    }
    if (retune || repan)
        ++unisonStamp_;
    // A key that held was equal to these inputs; a new one holds unless it took a NaN.
    const bool unheld = (retune && !(pitch == pitch && ratio1 == ratio1 && ratio2 == ratio2 &&
                                     osc.pulse_width == osc.pulse_width &&
                                     classic.osc2PulseWidth == classic.osc2PulseWidth)) ||
                        (repan && panOffset != panOffset);
    return (retune ? kUnisonRetuned : 0u) | (repan ? kUnisonRepanned : 0u) | (unheld ? kUnisonUnheld : 0u);
}

void Voice::ShapeUnison(const Patch& patch, UnisonShape& shape) const
{
    shape.saw = patch.osc.saw;
    shape.sine = patch.osc.sine;
    shape.square = patch.osc.square;
    shape.triangle = patch.osc.triangle;
    shape.normaliser = waveformNormaliser_;
    shape.level1 = patch.classic.osc1Level;
    shape.level2 = patch.classic.osc2Level;
    shape.wave2 = static_cast<int>(patch.classic.osc2_wave);
    shape.count = unisonCount_;
}

// The unison loop of RenderClassicOscillators with the voices side by side in vector lanes: per
// voice the same tuning, waveforms, phase steps and pan, then the voices added into left and
// right one by one in voice order.
void Voice::RenderUnisonLanes(const Patch& patch, double pitch, float& left, float& right)
{
    const ClassicSection& classic = patch.classic;
    const std::uint32_t count = unisonCount_;
    const std::uint32_t centre = (count & 1u) != 0 ? (count - 1) / 2 : kUnisonMax;
    const float centreGain = std::clamp(patch.unison.center, 0.0f, 1.5f);

    RetuneUnison(patch, pitch, panOffset_);

    // The waves of every voice are computed, side by side, before any is written back.
    UnisonWaves w;
    const ClassicWave wave2 = classic.osc2_wave;
    const bool triangle2Runs = wave2 == ClassicWave::Triangle;
    const bool width2Used = triangle2Runs || wave2 == ClassicWave::Pulse;
    ShapeUnison(patch, w);
    const std::uint32_t padded = (count + 3) & ~3u;
    for (std::uint32_t k = 0; k < padded; ++k) {
        const std::uint32_t u = k < count ? k : 0; // spare lanes repeat the first voice
        LoadOscillatorStates(w, k, osc1_[u], osc2_[u], width2Used, triangle2Runs);
    }
    RenderUnisonWaves(w);

    // Written back and added into left and right one voice after another, in voice order.
    float sumLeft = left;
    float sumRight = right;
    for (std::uint32_t u = 0; u < count; ++u) {
        osc1_[u].SetLaneState(w.next1[u], w.triangle1[u]);
        // Only a triangle moves the second oscillator's integrator.
        osc2_[u].SetLaneState(w.next2[u], triangle2Runs ? w.triangle2[u] : osc2_[u].TriangleState());
        float voice = w.voice[u];
        if (u == centre)
            voice *= centreGain;
        const PanLaw& pan = unisonPans_[u];
        sumLeft += voice * pan.LeftGain();
        sumRight += voice * pan.RightGain();
    }
    left = sumLeft;
    right = sumRight;
}

// RenderClassicOscillators over a run of samples of one patch copy, for count >= 2 and
// unisonLanes_: the voices go through RenderUnisonRun in stretches over which their tuning and
// pans hold, then each sample's noise is added and the unison level applied, sample by sample as
// the one-sample renderer does. pitch and panOffset are each sample's inputs of that renderer,
// noiseLeft and noiseRight its voice pan gains; writes samples values to left and right.
void Voice::RenderUnisonRun(const Patch& patch, const double* pitch, const float* panOffset, const float* noiseLeft,
                            const float* noiseRight, std::uint32_t samples, float* left, float* right)
{
    const ClassicSection& classic = patch.classic;
    const std::uint32_t count = unisonCount_;
    const std::uint32_t centre = (count & 1u) != 0 ? (count - 1) / 2 : kUnisonMax;
    const ClassicWave wave2 = classic.osc2_wave;
    const bool triangle2Runs = wave2 == ClassicWave::Triangle;
    const bool width2Used = triangle2Runs || wave2 == ClassicWave::Pulse;
    UnisonRun r;
    ShapeUnison(patch, r);
    const float centreGain = std::clamp(patch.unison.center, 0.0f, 1.5f);
    // The renderer reads four entries for up to four voices, else all of them.
    const std::uint32_t filled = count <= 4 ? 4 : UnisonRun::kMaxVoices;
    for (std::uint32_t k = 0; k < filled; ++k) {
        const std::uint32_t u = k < count ? k : 0; // spare lanes repeat the first voice
        r.gain[k] = u == centre && k < count ? centreGain : 1.0f;
        r.phase1[k] = osc1_[u].Phase();
        r.triangle1[k] = osc1_[u].TriangleState();
        r.phase2[k] = osc2_[u].Phase();
        r.triangle2[k] = triangle2Runs ? osc2_[u].TriangleState() : 0.0f;
    }
    // The steps and pans are read at the first stretch and again when they moved; the widths hold.
    unsigned moved = kUnisonRetuned | kUnisonRepanned;
    for (std::uint32_t first = 0; first < samples;) {
        const unsigned tuned = RetuneUnison(patch, pitch[first], panOffset[first]);
        moved |= tuned;
        // Within the run only the pitch and the pan offset can move the key.
        const UnisonLaneKey& key = unisonLaneKey_;
        std::uint32_t end = first + 1;
        if ((tuned & kUnisonUnheld) == 0)
            end = HoldsUntil(pitch, panOffset, end, samples, key.pitch, key.pan);
        for (std::uint32_t k = 0; (moved & kUnisonRetuned) != 0 && k < filled; ++k) {
            const std::uint32_t u = k < count ? k : 0;
            r.increment1[k] = osc1_[u].Increment();
            r.width1[k] = osc1_[u].PulseWidth();
            r.increment2[k] = osc2_[u].Increment();
            r.width2[k] = width2Used ? osc2_[u].PulseWidth() : 0.0f;
        }
        for (std::uint32_t k = 0; (moved & kUnisonRepanned) != 0 && k < filled; ++k) {
            const std::uint32_t u = k < count ? k : 0;
            r.panLeft[k] = unisonPans_[u].LeftGain();
            r.panRight[k] = unisonPans_[u].RightGain();
        }
        moved = 0;
        r.samples = end - first;
        kestrune::dsp::RenderUnisonRun(r);
        std::copy(r.left, r.left + r.samples, left + first);
        std::copy(r.right, r.right + r.samples, right + first);
        first = end;
    }
    for (std::uint32_t u = 0; u < count; ++u) {
        osc1_[u].SetLaneState(r.phase1[u], r.triangle1[u]);
        osc2_[u].SetLaneState(r.phase2[u], triangle2Runs ? r.triangle2[u] : osc2_[u].TriangleState());
    }
    FinishUnison(patch, noiseLeft, noiseRight, samples, left, right);
}

void Voice::FinishUnison(const Patch& patch, const float* noiseLeft, const float* noiseRight, std::uint32_t samples,
                         float* left, float* right)
{
    const OscMix& osc = patch.osc;
    const float level = unisonLevel_;
    if (osc.noise > 0.0f) {
        for (std::uint32_t j = 0; j < samples; ++j) {
            const float n = random_.Next() * osc.noise * waveformNormaliser_;
            left[j] = (left[j] + n * noiseLeft[j]) * level;
            right[j] = (right[j] + n * noiseRight[j]) * level;
        }
    } else {
        for (std::uint32_t j = 0; j < samples; ++j) {
            left[j] *= level;
            right[j] *= level;
        }
    }
}

bool Voice::StackUnisonRun(const Patch& patch, const double* pitch, const float* panOffset, const float* noiseLeft,
                           const float* noiseRight, std::uint32_t samples)
{
    static_assert(sizeof(unisonStash_.noiseLeft) / sizeof(float) == UnisonStacks::kMaxSamples);
    if (samples > UnisonStacks::kMaxSamples)
        return false;
    if ((RetuneUnison(patch, pitch[0], panOffset[0]) & kUnisonUnheld) != 0)
        return false;
    // The key now equals the first sample's inputs, which are not NaN: the run holds where every
    // sample has their bits (one that only equals them, a zero of the other sign, takes the run).
    if (!SameBitsRun(pitch, samples) || !SameBitsRun(panOffset, samples))
        return false;
    UnisonStash& stash = unisonStash_;
    stash.pending = true;
    stash.samples = samples;
    if (patch.osc.noise > 0.0f) {
        std::copy(noiseLeft, noiseLeft + samples, stash.noiseLeft);
        std::copy(noiseRight, noiseRight + samples, stash.noiseRight);
    }
    return true;
}

// As RenderUnisonRun fills its run, into lanes 4u + m, for the tuning and pans the stash holds;
// the noise of each sample is drawn here, in the order FinishUnison draws it.
void Voice::LoadUnisonStack(const Patch& patch, UnisonStackCache& cache, std::uint32_t m)
{
    UnisonStacks& s = cache.stacks;
    UnisonStackCache::Member& cached = cache.members[m];
    const std::uint32_t count = unisonCount_;
    const ClassicWave wave2 = patch.classic.osc2_wave;
    const bool triangle2Runs = wave2 == ClassicWave::Triangle;
    const float centreGain = std::clamp(patch.unison.center, 0.0f, 1.5f);
    UnisonShape shape;
    ShapeUnison(patch, shape);
    s.level[m] = unisonLevel_;
    // The steps, widths and pans only move with the stamp; the gains with the count and centre.
    const bool held = cached.voice == this && cached.stamp == unisonStamp_ &&
                      std::bit_cast<std::uint32_t>(cached.centreGain) == std::bit_cast<std::uint32_t>(centreGain) &&
                      std::memcmp(&cached.shape, &shape, sizeof shape) == 0;
    if (held) {
        for (std::uint32_t u = 0; u < count; ++u) {
            const std::uint32_t k = u * UnisonStacks::kMembers + m;
            s.phase1[k] = osc1_[u].Phase();
            s.triangle1[k] = osc1_[u].TriangleState();
            s.phase2[k] = osc2_[u].Phase();
            if (triangle2Runs)
                s.triangle2[k] = osc2_[u].TriangleState(); // else 0 from the load, which no run moves
        }
    } else {
        const std::uint32_t centre = (count & 1u) != 0 ? (count - 1) / 2 : kUnisonMax;
        const bool width2Used = triangle2Runs || wave2 == ClassicWave::Pulse;
        s.Weigh(m, shape);
        for (std::uint32_t u = 0; u < count; ++u) {
            const std::uint32_t k = u * UnisonStacks::kMembers + m;
            LoadOscillatorStates(s, k, osc1_[u], osc2_[u], width2Used, triangle2Runs);
            s.gain[k] = u == centre ? centreGain : 1.0f;
            s.panLeft[k] = unisonPans_[u].LeftGain();
            s.panRight[k] = unisonPans_[u].RightGain();
        }
        ClearUnisonRows(s, m, count, cached.dirty);
        cached = {this, unisonStamp_, shape, centreGain, count};
    }
    const OscMix& osc = patch.osc;
    const UnisonStash& stash = unisonStash_;
    if (osc.noise > 0.0f) {
        for (std::uint32_t j = 0; j < stash.samples; ++j) {
            const float n = random_.Next() * osc.noise * waveformNormaliser_;
            s.noiseLeft[j][m] = n * stash.noiseLeft[j];
            s.noiseRight[j][m] = n * stash.noiseRight[j];
        }
    } else if (s.noisy) {
        for (std::uint32_t j = 0; j < stash.samples; ++j)
            s.noiseLeft[j][m] = s.noiseRight[j][m] = 0.0f;
    }
}

void Voice::StoreUnisonStack(const Patch& patch, const UnisonStacks& s, std::uint32_t m)
{
    const std::uint32_t count = unisonCount_;
    const bool triangle2Runs = patch.classic.osc2_wave == ClassicWave::Triangle;
    for (std::uint32_t u = 0; u < count; ++u) {
        const std::uint32_t k = u * UnisonStacks::kMembers + m;
        osc1_[u].SetLaneState(s.phase1[k], s.triangle1[k]);
        osc2_[u].SetLaneState(s.phase2[k], triangle2Runs ? s.triangle2[k] : osc2_[u].TriangleState());
    }
    unisonStash_.pending = false;
}

// The members' stashed runs: those of one second wave and one length together when their stack
// of rows costs no more vectors than their own runs (a run of up to four voices takes one vector
// of four doubles, else two), the others alone through RenderUnisonRun on their held tuning.
void VoiceLanes::RenderUnisonStacks(Voice* voices, const int* members, int memberCount, VoiceLaneGroup& g)
{
    constexpr std::uint32_t kRun = VoiceLaneGroup::kMaxRun;
    static_assert(kRun == UnisonStacks::kMaxSamples && UnisonStacks::kMembers == 4);
    unsigned waiting = 0;
    for (int m = 0; m < memberCount; ++m)
        if (voices[members[m]].unisonStash_.pending)
            waiting |= 1u << m;
    float left[kRun], right[kRun];
    const auto place = [&](int m, std::uint32_t samples) {
        for (std::uint32_t k = 0; k < samples; ++k) {
            g.signal[k][2 * m] = left[k];
            g.signal[k][2 * m + 1] = right[k];
        }
    };
    while (waiting != 0) {
        const Voice& lead = voices[members[std::countr_zero(waiting)]];
        const ClassicWave wave2 = lead.patch_.classic.osc2_wave;
        const std::uint32_t samples = lead.unisonStash_.samples;
        unsigned batch = 0;
        std::uint32_t rows = 0, alone = 0;
        bool noisy = false;
        for (unsigned rest = waiting; rest != 0; rest &= rest - 1) {
            const Voice& v = voices[members[std::countr_zero(rest)]];
            if (v.patch_.classic.osc2_wave == wave2 && v.unisonStash_.samples == samples) {
                batch |= rest & -rest;
                rows = std::max(rows, v.unisonCount_);
                alone += v.unisonCount_ <= 4 ? 1 : 2;
                noisy = noisy || v.patch_.osc.noise > 0.0f;
            }
        }
        waiting &= ~batch;
        if (std::popcount(batch) >= 2 && rows <= alone) {
            UnisonStackCache& cache = unisonStacks_[line_ - lines_];
            UnisonStacks& s = cache.stacks;
            s.wave2 = static_cast<int>(wave2);
            s.rows = rows;
            s.samples = samples;
            s.noisy = noisy;
            s.finished = batch;
            s.frames = g.signal;
            // The kernel reads rows up to `rows` rounded up to even: the rows past a member's
            // count are clear, and a member out of the batch has every row clear.
            for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m) {
                if ((batch & (1u << m)) != 0) {
                    Voice& v = voices[members[m]];
                    v.LoadUnisonStack(v.patch_, cache, m);
                } else if (UnisonStackCache::Member& cached = cache.members[m]; cached.dirty != 0) {
                    ClearUnisonRows(s, m, 0, cached.dirty);
                    cached = {};
                    cached.dirty = 0;
                }
            }
            kestrune::dsp::RenderUnisonStacks(s);
            for (unsigned rest = batch; rest != 0; rest &= rest - 1) {
                Voice& v = voices[members[std::countr_zero(rest)]];
                v.StoreUnisonStack(v.patch_, s, static_cast<std::uint32_t>(std::countr_zero(rest)));
            }
            continue;
        }
        for (unsigned rest = batch; rest != 0; rest &= rest - 1) {
            const int m = std::countr_zero(rest);
            Voice& v = voices[members[m]];
            Voice::UnisonStash& stash = v.unisonStash_;
            double pitch[kRun];
            float pan[kRun];
            std::fill(pitch, pitch + samples, v.unisonLaneKey_.pitch);
            std::fill(pan, pan + samples, v.unisonLaneKey_.pan);
            v.RenderUnisonRun(v.patch_, pitch, pan, stash.noiseLeft, stash.noiseRight, samples, left, right);
            stash.pending = false;
            place(m, samples);
        }
    }
}

} // namespace kestrune::dsp
