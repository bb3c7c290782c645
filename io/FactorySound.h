#pragma once
#include "model/Patch.h"
#include "model/PatchDocument.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::io {

// The collections of the FACTORY SOUNDS list, in list order.
inline constexpr std::string_view kBankCollection = "KESTRUNE BANK";
inline constexpr std::string_view kOriginalsCollection = "ORIGINALS";
inline constexpr std::string_view kFmCollection = "FM";
inline constexpr std::string_view kLadderBassCollection = "LADDER BASSES";
inline constexpr std::string_view kEvolvingCollection = "EVOLVING";
inline constexpr std::string_view kAtmospheresCollection = "ATMOSPHERES";

// One row of the FACTORY SOUNDS list. The collection and description view
// static texts; a bank sound's morph pair is the bank's own object, shared.
struct FactorySound {
    std::string name;
    dsp::Patch patch;
    std::string_view collection;
    std::string_view description;
    std::vector<std::string> tags;
    std::shared_ptr<const PatchSnapshots> snapshots;
};

} // namespace kestrune::io
