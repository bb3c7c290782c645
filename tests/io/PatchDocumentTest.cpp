/*
 * Covers how a PatchDocument behaves when copied and moved, and whether an untouched sound comes
 * out the same however it is built. WritePatchText serves as the yardstick: two documents whose
 * texts match agree in all that the writer stores, so no member list has to be kept here. The move
 * and copy tests also count the owners of the shared morph pair, since the text cannot show
 * whether two documents hold one pair or two.
 */
#include "io/PatchTextWriter.h"
#include "model/HostPatch.h"
#include "model/PatchDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kestrune::io {
namespace {

PatchDocument Sample()
{
    PatchDocument document;
    document.patch.gain = 0.5f;
    document.name = "A name long enough to live outside the small-string buffer";
    document.tags = {"bass", "warm"};
    document.snapshots = std::make_shared<PatchSnapshots>();
    return document;
}

TEST(PatchDocument, CopiesShareTheMorphPair)
{
    const PatchDocument original = Sample();
    const PatchDocument copy = original;
    EXPECT_EQ(copy.snapshots, original.snapshots);
    EXPECT_EQ(original.snapshots.use_count(), 2);
    EXPECT_EQ(copy.name, original.name);
    EXPECT_EQ(copy.tags, original.tags);
    EXPECT_EQ(copy.patch.gain, 0.5f);
    EXPECT_EQ(WritePatchText(copy), WritePatchText(original));
}

TEST(PatchDocument, MovingLeavesAnEmptyNamePairAndTagList)
{
    PatchDocument source = Sample();
    // This second owner keeps the pair alive and its address at hand after the source has given it
    // up.
    const auto pair = source.snapshots;
    PatchDocument moved = std::move(source);
    EXPECT_EQ(moved.snapshots, pair);
    EXPECT_EQ(moved.tags.size(), 2u);
    EXPECT_TRUE(source.name.empty());
    EXPECT_FALSE(source.snapshots);
    EXPECT_TRUE(source.tags.empty());
    EXPECT_EQ(source.patch.gain, 0.5f); // the patch is copied, not emptied

    PatchDocument assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.snapshots, pair);
    EXPECT_TRUE(moved.name.empty());
    EXPECT_FALSE(moved.snapshots);
    EXPECT_TRUE(moved.tags.empty());
    // The two owners are `pair` and `assigned`; a higher count would mean that one of the moves
    // had copied the pointer.
    EXPECT_EQ(pair.use_count(), 2);
}

// The initial sound comes from four places: the patch's own constructor, a host patch,
// a new document and the run constructor over recycled memory. Written as text, every
// stored member is compared at once.
TEST(PatchDocument, EveryWayToMakeTheInitialSoundAgreesMemberForMember)
{
    PatchDocument reference;
    const std::string expected = WritePatchText(reference);

    auto host = std::make_unique<dsp::HostPatch>();
    auto fromPatch = std::make_unique<PatchDocument>();
    fromPatch->patch = dsp::Patch{};
    EXPECT_EQ(WritePatchText(*fromPatch), expected);
    fromPatch->patch = host->patch;
    EXPECT_EQ(WritePatchText(*fromPatch), expected);

    constexpr std::size_t kRun = 2;
    // The extra alignof bytes leave std::align room to move the start up to an aligned address.
    auto storage = std::make_unique<unsigned char[]>(sizeof(dsp::HostPatch) * kRun + alignof(dsp::HostPatch));
    void* at = storage.get();
    std::size_t space = sizeof(dsp::HostPatch) * kRun + alignof(dsp::HostPatch);
    at = std::align(alignof(dsp::HostPatch), sizeof(dsp::HostPatch) * kRun, at, space);
    std::memset(at, 0xA5, sizeof(dsp::HostPatch) * kRun); // memory a previous sound left behind
    auto* run = static_cast<dsp::HostPatch*>(at);
    // A stored member that this call left unset would keep its 0xA5 bytes and change the text
    // compared below.
    dsp::DefaultConstructHostPatches(run, kRun);
    for (std::size_t i = 0; i < kRun; ++i) {
        fromPatch->patch = run[i].patch;
        EXPECT_EQ(WritePatchText(*fromPatch), expected) << "host patch " << i << " of the run";
        // These two flags lie outside `patch`, so the text comparison does not reach them.
        EXPECT_TRUE(run[i].hostTempoSync);
        EXPECT_FALSE(run[i].keyboardLatch);
    }
}

} // namespace
} // namespace kestrune::io
