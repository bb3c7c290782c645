#pragma once
#include "io/FactorySound.h"

#include <vector>

// The authored collections of the factory sound library; internal to BuildFactoryLibrary.
namespace kestrune::io {

// Appends the 7 ORIGINALS, unsanitised, with empty descriptions.
void AddOriginalSounds(std::vector<FactorySound>& sounds);
// Appends the 8 FM sounds through AddFactorySound.
void AddFmSounds(std::vector<FactorySound>& sounds);

} // namespace kestrune::io
