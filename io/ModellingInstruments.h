#pragma once
#include "io/ModelRecipe.h"
#include "model/Patch.h"
#include "model/PatchDocument.h"

#include <string>
#include <vector>

// The nine built-in modelling instruments: each a complete sound with a recipe
// that plays it through four gestures (relative macros 1 to 4) and its space.
namespace kestrune::io {

struct ModellingInstrument {
    std::string id;     // lower case; the stem of the recipe's patch file name
    std::string name;   // display name; the prefix of every gesture's macro name
    std::string family; // also a tag of the document
    std::string description;
    ModelRecipe recipe;
    PatchDocument document;
};

// The list, built on first use from any thread and never changed afterwards.
const std::vector<ModellingInstrument>& ModellingInstruments();

// A new list in picker order: nylon string, harp, cello, trumpet, horn, flute,
// clarinet, marimba, bell.
std::vector<ModellingInstrument> BuildModellingInstruments();

// The position of the first instrument whose gestures `patch` carries (every
// control of its first section passes ModelControl::MatchesMacro), else -1.
// Sound values are not compared.
int FindModellingInstrument(const dsp::Patch& patch);

} // namespace kestrune::io
