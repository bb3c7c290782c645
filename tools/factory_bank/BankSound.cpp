/*
 * Gathers the sounds of the four voicing functions and puts them in the order of the resource
 * table, throwing when the two sets of names do not match one to one.
 */
#include "tools/factory_bank/BankSound.h"

#include "io/FactoryBankResources.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrune::io::bank {

std::vector<BankSound> BuildBankSounds()
{
    std::vector<BankSound> voiced;
    AddMorphSounds(voiced);
    AddPlayedSounds(voiced);
    AddPadSounds(voiced);
    AddTextureSounds(voiced);

    std::vector<BankSound> ordered;
    ordered.reserve(kFactoryBankSize);
    for (std::string_view resource : kFactoryBankResourceNames) {
        auto found = std::find_if(voiced.begin(), voiced.end(),
                                  [&](const BankSound& sound) { return sound.resource == resource; });
        if (found == voiced.end())
            throw std::logic_error("no bank sound is voiced for " + std::string(resource));
        ordered.push_back(std::move(*found));
        // A name listed twice in the table finds nothing the second time, and a sound voiced twice
        // is left over for the check below.
        voiced.erase(found);
    }
    if (!voiced.empty())
        throw std::logic_error("bank sound outside the resource table: " + std::string(voiced.front().resource));
    return ordered;
}

} // namespace kestrune::io::bank
