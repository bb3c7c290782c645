#include "engine/dsp/Smoothers.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"

#include <algorithm>
#include <bit>

namespace kestrune::dsp {

namespace {

// Whether a voice's control pass will likely find one cutoff exponent and steady resonance and
// drive for its next runs, the one case that takes the steps worked out ahead: its amplitude
// envelope holds its stage or the voice its level, and its smoothers have settled.
bool SettledTo(RetainSmoother smoother, float target)
{
    smoother.target = target;
    return smoother.Settled();
}

} // namespace

bool VoiceLanes::ExponentHolds(const Voice& v)
{
    const bool held = v.released_ && v.releaseLevels_[0] >= 0.0f;
    return (held || v.ampEnvelope_.Stage() == EnvelopeStage::Sustain) && v.bend_.Settled() &&
           v.pressureSmoother_.Settled() && v.timbreSmoother_.Settled() && v.panSmoother_.Settled() &&
           SettledTo(v.resonance_, v.patch_.filter.resonance) && SettledTo(v.drive_, v.patch_.filter.drive);
}

void VoiceLanes::StepCutoffsAhead(const Voice* voices, const int* lanesVoices, int laneCount, std::uint32_t count)
{
    // Each voice from its smoother toward the target its control pass finds while the cutoff's
    // power holds; a voice whose smoother holds there steps no further, and with none moving
    // nothing runs.
    CutoffChains& chains = cutoffChains_;
    alignas(64) float y[kMaxVoices] = {}, target[kMaxVoices] = {}, c[kMaxVoices] = {};
    std::uint32_t steps = 0;
    for (int v = 0; v < kMaxVoices; ++v)
        chains.keys[v].count = 0;
    for (int i = 0; i < laneCount; ++i) {
        const int v = lanesVoices[i];
        const Voice& voice = voices[v];
        if (!ExponentHolds(voice))
            continue;
        const RetainSmoother& cutoff = voice.cutoff_;
        const float t = voice.cutoffPower_ * voice.patch_.filter.cutoff;
        if (std::bit_cast<std::uint32_t>(RetainToward(cutoff.current, t, cutoff.coefficient)) ==
            std::bit_cast<std::uint32_t>(cutoff.current))
            continue;
        y[v] = cutoff.current;
        target[v] = t;
        c[v] = cutoff.coefficient;
        const std::uint32_t n = std::min(count * voice.oversampling_, CutoffChains::kMaxSteps);
        chains.keys[v] = {std::bit_cast<std::uint32_t>(y[v]), std::bit_cast<std::uint32_t>(t),
                          std::bit_cast<std::uint32_t>(c[v]), n, CutoffChains::kMaxSteps};
        steps = std::max(steps, n);
    }
    // A step that gives the one before it back gives it for ever (each is a function of the one
    // before): the steps stop once every moving voice's hold, and a chain's first held step is
    // found by halving.
    const auto same = [&](std::uint32_t j, int v) {
        return std::bit_cast<std::uint32_t>(chains.values[j][v]) ==
               std::bit_cast<std::uint32_t>(chains.values[j - 1][v]);
    };
    constexpr std::uint32_t kLook = 16; // steps between looks for every voice holding
    std::uint32_t j = 0;
    while (j < steps) {
        const std::uint32_t end = std::min(steps, j + kLook);
        // The scalar steps voice by voice, so that the compiler makes each sample a few vector steps.
        for (; j < end; ++j) {
            for (int v = 0; v < kMaxVoices; ++v) {
                y[v] = RetainToward(y[v], target[v], c[v]);
                chains.values[j][v] = y[v];
            }
        }
        bool allHeld = j >= 2;
        for (int v = 0; v < kMaxVoices && allHeld; ++v)
            allHeld = chains.keys[v].count == 0 || same(j - 1, v);
        if (allHeld)
            break;
    }
    chains.stepped = j;
    for (int v = 0; v < kMaxVoices; ++v) {
        CutoffChains::Key& key = chains.keys[v];
        const std::uint32_t last = std::min(key.count, j) - 1;
        if (key.count < 2 || !same(last, v))
            continue;
        std::uint32_t lo = 1, hi = last; // the first held step is in lo .. hi
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (same(mid, v))
                hi = mid;
            else
                lo = mid + 1;
        }
        key.held = lo;
    }
}

void VoiceLanes::CutoffStepsOfRun(const Voice* voices, const int* members, int memberCount, std::uint32_t start,
                                  VoiceLaneGroup& group) const
{
    for (int m = 0; m < memberCount; ++m) {
        const int v = members[m];
        const CutoffChains::Key& key = cutoffChains_.keys[v];
        const std::uint32_t at = start * voices[v].oversampling_;
        VoiceLaneGroup::CutoffSteps& steps = group.cutoffSteps[m];
        steps.count = 0;
        if (at >= key.count)
            continue;
        // The run starts where the steps before it ended; a chain that held before the run gives
        // its value back at the run's first step after step 0. Past the steps worked out, every
        // chain holds the value of the last.
        const auto& values = cutoffChains_.values;
        const std::uint32_t stepped = cutoffChains_.stepped;
        if (at >= stepped) {
            const float* held = &values[stepped - 1][v];
            steps = {held, 0, std::bit_cast<std::uint32_t>(*held), key.target, key.coefficient, key.count - at, 1};
            continue;
        }
        steps = {&values[at][v],
                 kMaxVoices,
                 at == 0 ? key.from : std::bit_cast<std::uint32_t>(values[at - 1][v]),
                 key.target,
                 key.coefficient,
                 key.count - at,
                 key.held >= key.count ? key.count - at : key.held > at ? key.held - at : 1u};
    }
}

} // namespace kestrune::dsp
