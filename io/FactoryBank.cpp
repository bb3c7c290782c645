/*
 * Reads the embedded patch texts into documents once per process and lends that one copy out by
 * reference. The starting sound is the first document of the same bank, so asking for it can be
 * what builds the whole bank.
 */
#include "io/FactoryBank.h"

#include "io/FactoryBankResources.h"
#include "io/FactoryLibrary.h"
#include "io/PatchTextReader.h"

#include <iterator>

namespace kestrune::io {

std::vector<PatchDocument> LoadFactoryBankFrom(FactoryTextLookup lookup)
{
    std::vector<PatchDocument> bank;
    bank.reserve(kFactoryBankSize);
    for (std::string_view resource : kFactoryBankResourceNames)
        bank.push_back(ReadPatchText(lookup(resource)));
    return bank;
}

std::vector<PatchDocument> LoadFactoryBank() { return LoadFactoryBankFrom(&FindFactoryBankText); }

const std::vector<PatchDocument>& FactoryBank()
{
    // A throwing initialiser leaves the static unbuilt, so the next call builds it again.
    static const std::vector<PatchDocument> bank = LoadFactoryBank();
    return bank;
}

const PatchDocument& InitialFactoryPatch() { return FactoryBank().front(); }

std::vector<FactorySound> CollectFactorySounds()
{
    std::vector<FactorySound> library = BuildFactoryLibrary();
    const std::vector<PatchDocument>& bank = FactoryBank();
    std::vector<FactorySound> sounds;
    sounds.reserve(bank.size() + library.size());
    // Bank documents are copied because every caller shares them; the library was built for this
    // call alone, so its sounds can be moved out below.
    for (const PatchDocument& document : bank)
        sounds.push_back(FactorySound{document.name, document.patch, kBankCollection, {}, document.tags,
                                      document.snapshots});
    sounds.insert(sounds.end(), std::make_move_iterator(library.begin()), std::make_move_iterator(library.end()));
    return sounds;
}

} // namespace kestrune::io
