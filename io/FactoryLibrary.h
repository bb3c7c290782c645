#pragma once
#include "io/FactorySound.h"
#include "model/Patch.h"

#include <string>
#include <string_view>
#include <vector>

// The factory sound library: 28 sounds generated in code, filed under five
// collections, that follow the bank sounds in the FACTORY SOUNDS list.
namespace kestrune::io {

// A new list of the library's sounds in list order: 7 ORIGINALS, 8 FM,
// 5 LADDER BASSES, 4 EVOLVING, 4 ATMOSPHERES. Each has its release stages set
// (only the shared envelope's release on) and tags derived from its
// collection, architecture and name. Nothing is cached.
std::vector<FactorySound> BuildFactoryLibrary();

// The starting point of the FM sounds: one sine carrier through an open bus.
dsp::Patch MakeFmBasePatch();
// The starting point of the ladder basses: a mono two-oscillator saw bass
// through the subtractive source's 24 dB ladder.
dsp::Patch MakeLadderBassBasePatch();

// Sanitises `patch` and appends it to `sounds` under `name`, with no tags and no morph pair.
void AddFactorySound(std::vector<FactorySound>& sounds, std::string name, dsp::Patch patch,
                     std::string_view collection, std::string_view description);

// "subtractive", "fm", "additive", "retired" or "hybrid"; "unknown" for other values.
std::string_view ArchitectureTagWord(dsp::Architecture architecture);

// The tags of a library sound: its collection and architecture word, then the
// tags its collection and name call for, normalised.
std::vector<std::string> FactoryLibraryTags(std::string_view collection, dsp::Architecture architecture,
                                            std::string_view name);

} // namespace kestrune::io
