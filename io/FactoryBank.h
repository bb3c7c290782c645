#pragma once
#include "io/FactorySound.h"
#include "model/PatchDocument.h"

#include <string_view>
#include <vector>

// The factory bank: the embedded patch texts, parsed once per process.
namespace kestrune::io {

// The process-wide bank of 23 documents in bank order. Built on first use from
// any thread (other first callers wait); a build that fails leaves nothing
// behind and throws the reader's error, and the next call tries again.
const std::vector<PatchDocument>& FactoryBank();

// Parses every embedded text, in bank order; throws the first reader error
// ("not a Kestrune patch" for a missing resource). Only FactoryBank calls it.
std::vector<PatchDocument> LoadFactoryBank();

// LoadFactoryBank over another source of texts, so a failing resource can be tried.
using FactoryTextLookup = std::string_view (*)(std::string_view resourceName);
std::vector<PatchDocument> LoadFactoryBankFrom(FactoryTextLookup lookup);

// The first bank document ("Morphed-unreal"): the starting sound of every new instance.
const PatchDocument& InitialFactoryPatch();

// A new FACTORY SOUNDS list: the bank sounds (collection "KESTRUNE BANK", no
// description, the bank's own morph pairs) followed by a freshly built library.
std::vector<FactorySound> CollectFactorySounds();

} // namespace kestrune::io
