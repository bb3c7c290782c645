/*
 * Brings a winning patch in tune by building up to two retuned copies of it and keeping the first
 * that, rendered and scored again, lands near the reference pitch without losing much.
 * RetunedPatches derives the corrections from the patch's controls alone; TuneToRecording measures
 * the error in cents, tries the corrections in order and judges each by its own render. One
 * workspace and one render buffer serve all the tries.
 */
#include "learn/PitchCorrection.h"

#include "learn/CandidateRendering.h"
#include "learn/CandidateScoring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrune::learn {
namespace {

using dsp::Architecture;

// The control ranges of the ratios and tunings a retune moves.
constexpr float kLowestRatio = 0.0625f;
constexpr float kHighestRatio = 32.0f;
constexpr float kFineCents = 100.0f;
constexpr float kWavetableSemitones = 24.0f;

float InTuneRatio(float ratio)
{
    if (ratio >= 1.0f)
        return std::round(ratio);
    // Rounded through the reciprocal, so 0.3 becomes 1 / round(3.33) = 0.333. The floor keeps a
    // zero ratio from dividing by zero and limits the divisor to 16.
    return 1.0f / std::round(1.0f / std::max(ratio, kLowestRatio));
}

bool PlaysFm(const dsp::Patch& p)
{
    return p.architecture == Architecture::Fm || (p.architecture == Architecture::Hybrid && p.hybrid.fm > 0.0f);
}

bool PlaysClassic(const dsp::Patch& p)
{
    return p.architecture == Architecture::Subtractive ||
           (p.architecture == Architecture::Hybrid && p.hybrid.subtractive > 0.0f);
}

bool PlaysWavetable(const dsp::Patch& p) { return p.architecture == Architecture::Hybrid && p.hybrid.wavetable > 0.0f; }

} // namespace

double CentsBetween(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

std::vector<dsp::Patch> RetunedPatches(const dsp::Patch& patch, double detuneCents)
{
    std::vector<dsp::Patch> out;
    if (PlaysFm(patch)) {
        dsp::Patch carriers = patch;
        for (int k = 0; k < dsp::kFmOperatorCount; ++k) {
            if (carriers.fm.output[k])
                carriers.fm.op[k].ratio = InTuneRatio(carriers.fm.op[k].ratio);
        }
        // Carriers already in tune leave the copy unchanged, and rendering it again would tell
        // nothing new.
        if (std::memcmp(&carriers.fm, &patch.fm, sizeof patch.fm) != 0)
            out.push_back(carriers);
    }

    dsp::Patch shifted = patch;
    const double factor = std::exp2(-detuneCents / 1200.0);
    bool moved = false;
    if (PlaysFm(patch)) {
        // Modulators move by the same factor as carriers, so the ratios between operators, and
        // with them the timbre, hold unless a clamp cuts in. A patch 50 cents sharp gets
        // 2^(-50/1200) = 0.972.
        for (dsp::FmOperator& op : shifted.fm.op)
            op.ratio = std::clamp(static_cast<float>(op.ratio * factor), kLowestRatio, kHighestRatio);
        moved = true;
    }
    if (PlaysClassic(patch)) {
        const auto fine = [&](float cents) {
            return std::clamp(static_cast<float>(cents - detuneCents), -kFineCents, kFineCents);
        };
        shifted.classic.osc1Fine = fine(shifted.classic.osc1Fine);
        shifted.classic.osc2Fine = fine(shifted.classic.osc2Fine);
        moved = true;
    }
    if (PlaysWavetable(patch)) {
        // The wavetable pitch counts semitones, hence cents / 100.
        shifted.wavetable.pitch = std::clamp(static_cast<float>(shifted.wavetable.pitch - detuneCents / 100.0),
                                             -kWavetableSemitones, kWavetableSemitones);
        moved = true;
    }
    if (moved)
        out.push_back(shifted);
    return out;
}

std::optional<SearchCandidate> TuneToRecording(const SearchCandidate& winner, const AudioFeatures& reference,
                                               const ScoringAnalysis& target, double sampleRate,
                                               double renderSeconds, std::stop_token stop)
{
    const double referenceHz = reference.fundamentalHz;
    const double winnerHz = winner.features.fundamentalHz;
    // The comparisons are negated so that a NaN pitch also ends here, before any logarithm.
    if (!PitchIsTrusted(reference) || !(referenceHz > 20.0) || !(winnerHz > 20.0))
        return std::nullopt;
    const double detune = CentsBetween(winnerHz, referenceHz);
    if (!(std::abs(detune) > kInTuneCents && std::abs(detune) <= kRetunableCents))
        return std::nullopt;

    const double allowedLoss = kRetuneLossAllowance * winner.terms.loss;
    ScoringWorkspace workspace;
    std::vector<float> render;
    for (const dsp::Patch& patch : RetunedPatches(winner.patch, detune)) {
        RenderCandidateMonoInto(patch, sampleRate, renderSeconds, -1.0, stop, render);
        const ScoreTerms terms = ScoreCandidate(target, render, stop, workspace);
        // The pitch is that of the retuned render, left in the workspace by the scoring, so a
        // shift that a clamp cut short can still be turned down here.
        const double hz = workspace.candidate.features.fundamentalHz;
        if (hz > 20.0 && std::abs(CentsBetween(hz, referenceHz)) <= kInTuneCents && terms.loss <= allowedLoss)
            return SearchCandidate{patch, terms, workspace.candidate.features};
    }
    return std::nullopt;
}

} // namespace kestrune::learn
