// The embedded factory bank: its texts, how it loads, and what the FACTORY SOUNDS list shares with it.
#include "io/FactoryBank.h"
#include "io/FactoryBankResources.h"
#include "io/PatchTextFormat.h"
#include "io/PatchTextKeys.h"
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"
#include "model/Morph.h"
#include "tests/io/FactoryTestSupport.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace kestrune::io {
namespace {

using test::PatchOnlyText;

// The keys of the text's lines; the views point into `text`.
std::unordered_set<std::string_view> KeysOf(std::string_view text)
{
    // The set holds views, not copies, so the caller's text must outlive it. A key that occurs
    // twice is kept once, and a line without an equals sign goes in whole, because substr accepts
    // the npos that find then gives.
    std::unordered_set<std::string_view> keys;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        keys.insert(line.substr(0, line.find('=')));
        // The extra 1 skips the newline. The last line may have none, and removing more than the
        // view holds is undefined, hence the min: for "a=1\nb=2" the first pass removes 4
        // characters, and the second removes 3 rather than 4.
        text.remove_prefix(std::min(text.size(), line.size() + 1));
    }
    return keys;
}

TEST(FactoryBankTexts, EveryTextIsCurrentCompleteAndParses)
{
    for (std::string_view resource : kFactoryBankResourceNames) {
        SCOPED_TRACE(std::string(resource));
        const std::string_view text = FindFactoryBankText(resource);
        // The assertion is fatal, so an empty text or another format number ends the test here,
        // before ReadPatchText is given it.
        ASSERT_TRUE(text.starts_with("KESTRUNE_PATCH=18\n"));

        const PatchDocument document = ReadPatchText(text);
        const std::unordered_set<std::string_view> keys = KeysOf(text);
        EXPECT_TRUE(keys.contains("name"));
        // The newline in front ties the match to a whole line, so a longer key that merely ends in
        // "quality" doesn't count.
        EXPECT_NE(text.find("\nquality=1\n"), std::string_view::npos);
        std::vector<std::string> missing;
        const auto require = [&](std::string key) {
            if (!keys.contains(key))
                missing.push_back(std::move(key));
        };
        for (const PatchKey& row : PatchKeys()) {
            if (!row.IsWritten())
                continue;
            require(row.key);
            // A document with a morph pair must hold each written key three times: plain, and once
            // under each half's prefix.
            if (document.snapshots) {
                require(std::string(kMorphAKeyPrefix) + row.key);
                require(std::string(kMorphBKeyPrefix) + row.key);
            }
        }
        // The streamed message is evaluated only when the expectation fails, so front() is never
        // called on an empty vector.
        EXPECT_TRUE(missing.empty()) << missing.size() << " keys missing, the first " << missing.front();
        EXPECT_EQ(keys.contains("morph.position"), document.snapshots != nullptr);
        EXPECT_EQ(test::FirstDifference(WritePatchText(document), text), "") << "the text is not as the writer writes it";
    }
}

TEST(FactoryBankTexts, MorphHalvesMatchTheirSound)
{
    for (const PatchDocument& document : FactoryBank()) {
        if (!document.snapshots)
            continue;
        SCOPED_TRACE(document.name);
        const PatchSnapshots& pair = *document.snapshots;
        // Both halves must have the architecture of the sound itself; the blend is compared with
        // that same sound below.
        EXPECT_EQ(pair.a.architecture, document.patch.architecture);
        EXPECT_EQ(pair.b.architecture, document.patch.architecture);
        // Loading a sound with its pair blends it at the stored position; an unchanged sound matches that blend.
        const dsp::Patch blend = dsp::MorphPatches(pair.a, pair.b, pair.position);
        // PatchOnlyText puts each patch into a bare document, so the name, tags and morph pair
        // take no part in the comparison.
        EXPECT_EQ(test::FirstDifference(PatchOnlyText(blend), PatchOnlyText(document.patch)), "");
        EXPECT_NE(PatchOnlyText(pair.a), PatchOnlyText(pair.b)) << "a morph between two equal sounds";
    }
}

// The lookup goes by resource name, such as "Stab_kestrune". "Morphed-unreal" is the name inside a
// document, so it finds nothing, and the result is an empty view rather than an error.
TEST(FactoryBankTexts, AnUnknownResourceHasNoText)
{
    EXPECT_TRUE(FindFactoryBankText("Morphed-unreal").empty());
    EXPECT_TRUE(FindFactoryBankText("").empty());
}

// Gives no text for one resource and passes the others through, so a failed load can only come
// from that entry.
std::string_view MissingStab(std::string_view resource)
{
    return resource == "Stab_kestrune" ? std::string_view{} : FindFactoryBankText(resource);
}

// The first line is valid here, so reading gets past the format check and fails on the number
// instead. That is why the two loads below end in different messages.
std::string_view DamagedKeys(std::string_view resource)
{
    return resource == "keys_kestrune" ? std::string_view{"KESTRUNE_PATCH=18\ngain=loud\n"}
                                       : FindFactoryBankText(resource);
}

TEST(FactoryBankLoading, AFailingTextStopsTheWholeLoad)
{
    EXPECT_EQ(test::ErrorOf([] { (void)LoadFactoryBankFrom(&MissingStab); }), "not a Kestrune patch");
    EXPECT_EQ(test::ErrorOf([] { (void)LoadFactoryBankFrom(&DamagedKeys); }), "Invalid patch number");
}

TEST(FactoryBankLoading, TheBankIsBuiltOnceInTableOrder)
{
    const std::vector<PatchDocument>& bank = FactoryBank();
    // Fatal, because front() and the loop below need a filled bank.
    ASSERT_EQ(bank.size(), kFactoryBankSize);
    EXPECT_EQ(&FactoryBank(), &bank);
    EXPECT_EQ(&InitialFactoryPatch(), &bank.front());
    EXPECT_EQ(InitialFactoryPatch().name, "Morphed-unreal");

    const std::vector<PatchDocument> fresh = LoadFactoryBank();
    for (std::size_t i = 0; i < bank.size(); ++i)
        EXPECT_EQ(WritePatchText(fresh[i]), WritePatchText(bank[i])) << bank[i].name;
}

TEST(FactoryBankLoading, ConcurrentFirstUsersShareOneBank)
{
    // The vector has its full size before a thread starts, so each thread writes its own element
    // and nothing reallocates. No lock is needed, and the joins make the writes visible to the
    // loop that reads them.
    std::vector<const std::vector<PatchDocument>*> seen(4, nullptr);
    std::vector<std::thread> users;
    for (std::size_t i = 0; i < seen.size(); ++i)
        users.emplace_back([&seen, i] { seen[i] = &FactoryBank(); });
    for (std::thread& user : users)
        user.join();
    for (const auto* bank : seen)
        EXPECT_EQ(bank, &FactoryBank());
}

TEST(FactorySoundCollection, BankRowsCopyTheBankAndShareItsMorphPairs)
{
    const std::vector<FactorySound> first = CollectFactorySounds();
    const std::vector<FactorySound> second = CollectFactorySounds();
    const std::vector<PatchDocument>& bank = FactoryBank();
    // The 51 rows are 23 from the bank followed by 28 from the library, so the first bank.size()
    // indices match the bank one to one.
    ASSERT_EQ(first.size(), 51u);
    ASSERT_EQ(second.size(), 51u);
    int shared = 0;
    for (std::size_t i = 0; i < bank.size(); ++i) {
        SCOPED_TRACE(bank[i].name);
        EXPECT_EQ(first[i].name, bank[i].name);
        EXPECT_EQ(first[i].tags, bank[i].tags);
        EXPECT_EQ(PatchOnlyText(first[i].patch), PatchOnlyText(bank[i].patch));
        // This compares pointers, not contents: both collected lists must refer to the very pair
        // the bank holds.
        EXPECT_EQ(first[i].snapshots, bank[i].snapshots);
        EXPECT_EQ(second[i].snapshots, bank[i].snapshots);
        shared += bank[i].snapshots != nullptr;
    }
    EXPECT_EQ(shared, 6);
    for (std::size_t i = bank.size(); i < first.size(); ++i)
        EXPECT_EQ(first[i].snapshots, nullptr) << first[i].name;
}

} // namespace
} // namespace kestrune::io
