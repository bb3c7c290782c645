#pragma once
#include "ui/sequence/harmony/ChordKeyboard.h"

#include <cstddef>
#include <vector>

// Moving one voicing by octaves (and, when asked, through the inversions of its upper voices) so
// that it follows the previous chord with the least motion.
namespace kestrune::desktop::harmony {

// The current chord re-voiced next to `previous`. With keepBass the lowest note stays and only
// the upper voices move; with singleCandidate the voicing keeps its shape and moves by octaves.
// Chords of fewer than two or more than eight notes return `current` unchanged.
dsp::KeyboardChord VoiceLead(const dsp::KeyboardChord& current, const dsp::KeyboardChord& previous, bool keepBass,
                             bool singleCandidate);

// The motion cost of an ascending candidate from index `start` against the ascending previous
// notes, with a penalty for close low intervals and for moving away from `currentTop`.
int VoiceLeadCost(const std::vector<int>& candidate, std::size_t start, const std::vector<int>& previous,
                  int currentTop);

} // namespace kestrune::desktop::harmony
