#pragma once
#include <array>
#include <cstddef>
#include <string_view>

// The factory bank's patch texts, embedded in the program under fixed names.
namespace kestrune::io {

inline constexpr std::size_t kFactoryBankSize = 23;

// The resource names in bank order; the first is the sound every new instance starts with.
inline constexpr std::array<std::string_view, kFactoryBankSize> kFactoryBankResourceNames = {
    "Morphedunreal_kestrune", "EPIANO_kestrune",       "FM_Beauty_kestrune",     "harsh_kestrune",
    "holymotion_kestrune",    "keys_kestrune",         "lush_kestrune",          "Magic_kestrune",
    "MUTATION_kestrune",      "pad_my_back_kestrune",  "pad_my_heaven_kestrune", "PadFromHell_kestrune",
    "pluck_me_seq_kestrune",  "pluckme_kestrune",      "VeskStub_kestrune",      "sawy_bass_kestrune",
    "signature_arp_kestrune", "signature_pad_kestrune", "SoManySaw_kestrune",    "squares_kestrune",
    "Stab_kestrune",          "unreal_2_kestrune",     "unreal_kestrune",
};

// The embedded patch text of a resource, or an empty text for a name that is not embedded.
// Defined by the source that the build generates from the bank's sound definitions.
std::string_view FindFactoryBankText(std::string_view resourceName);

} // namespace kestrune::io
