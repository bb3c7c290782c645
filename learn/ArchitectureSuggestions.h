#pragma once
#include "learn/AudioFeatures.h"
#include "model/PatchEnums.h"

#include <string>
#include <vector>

namespace kestrune::learn {

// How much a synthesis family is believed to fit a recording, and why.
struct ArchitectureSuggestion {
    dsp::Architecture architecture = dsp::Architecture::Subtractive; // never the retired one
    double score = 0.0;               // 0..1; the scores of one ranking sum to 1
    std::vector<std::string> reasons; // the family's three fixed reason texts
};

// The four playable families (subtractive, fm, additive, hybrid) ranked best first; equal
// scores keep that order.
std::vector<ArchitectureSuggestion> SuggestArchitectures(const AudioFeatures& features);

} // namespace kestrune::learn
