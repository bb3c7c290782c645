#pragma once
#include "model/PatchDocument.h"

#include <string_view>
#include <vector>

// The voiced sounds of the factory bank, from which the build writes the embedded texts.
namespace kestrune::io::bank {

struct BankSound {
    std::string_view resource; // the resource name the text is embedded under
    PatchDocument document;
};

// Keys, plucks, stabs and the sequenced sounds.
void AddPlayedSounds(std::vector<BankSound>& sounds);
// Pads and the other held sounds.
void AddPadSounds(std::vector<BankSound>& sounds);
// The sounds that carry an A/B morph pair.
void AddMorphSounds(std::vector<BankSound>& sounds);
// Bass, distortion and the restless textures.
void AddTextureSounds(std::vector<BankSound>& sounds);

// Every bank sound, in bank order (the order of the resource table).
std::vector<BankSound> BuildBankSounds();

} // namespace kestrune::io::bank
