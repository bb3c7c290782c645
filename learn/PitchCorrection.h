#pragma once
#include "learn/AudioFeatures.h"
#include "learn/ScoringAnalysis.h"
#include "learn/SearchCandidates.h"

#include <optional>
#include <stop_token>
#include <vector>

namespace kestrune::learn {

// How far a learned patch may sound from the recording's pitch before it is retuned, and how
// far it may be for a retune to be tried (a larger gap is another note, not a detuning).
inline constexpr double kInTuneCents = 5.0;
inline constexpr double kRetunableCents = 100.0;
// A retuned patch is kept only when its loss is at most this much above the winner's.
inline constexpr double kRetuneLossAllowance = 1.10;

// The cents from `referenceHz` to `hz`.
double CentsBetween(double hz, double referenceHz);

// The retunings tried for a patch, each changing only the pitch of what sounds in it: first
// the FM carriers moved to their nearest in-tune ratio (a whole number, or 1 / n below 1),
// then every pitch control shifted by `-detuneCents` (all FM ratios together, the classic
// oscillators' fine tuning, the wavetable's pitch). Only the sources the architecture plays;
// none for an additive patch, whose fundamental partial is always at the note.
std::vector<dsp::Patch> RetunedPatches(const dsp::Patch& patch, double detuneCents);

// The search's winner brought in tune with the recording: when both pitches are known and
// trusted and the winner's render (analysed when it was scored) sounds more than kInTuneCents
// and at most kRetunableCents from the reference, each of RetunedPatches is rendered and
// scored against the target in turn, and the first that sounds within kInTuneCents with a loss
// of at most kRetuneLossAllowance x the winner's is returned. Nothing when the winner stays.
// Throws core::OperationCancelled on a stop request.
std::optional<SearchCandidate> TuneToRecording(const SearchCandidate& winner, const AudioFeatures& reference,
                                               const ScoringAnalysis& target, double sampleRate,
                                               double renderSeconds, std::stop_token stop);

} // namespace kestrune::learn
