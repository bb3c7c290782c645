#include "io/PatchTextWriter.h"
#include "model/PatchDocument.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(pair.use_count(), 2);
}

} // namespace
} // namespace kestrune::io
