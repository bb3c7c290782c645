/*
 * Checks on a single thread how records pass through a triple buffer: Take tells whether something
 * new was published, and Latest keeps showing the record taken last.
 */
#include "host/TripleBuffer.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

struct Record {
    // Differs from the values the tests publish, so a record nobody has written is recognisable.
    int value = -1;
};

TEST(TripleBuffer, ReaderStartsWithADefaultRecordAndNothingNew)
{
    TripleBuffer<Record> buffer;
    EXPECT_FALSE(buffer.Take());
    EXPECT_EQ(buffer.Latest().value, -1);
}

TEST(TripleBuffer, TwoPublishesBeforeATakeYieldTheSecond)
{
    TripleBuffer<Record> buffer;
    buffer.Publish(Record{1});
    buffer.Publish(Record{2});
    ASSERT_TRUE(buffer.Take());
    EXPECT_EQ(buffer.Latest().value, 2);
    // Nothing new: the reader keeps what it took last.
    EXPECT_FALSE(buffer.Take());
    EXPECT_EQ(buffer.Latest().value, 2);
}

TEST(TripleBuffer, AlternatingWritesAndTakesSeeEveryRecordInOrder)
{
    TripleBuffer<Record> buffer;
    for (int i = 0; i < 10; ++i) {
        buffer.WriteSlot().value = i; // filled in place
        // Hands over the slot just filled through the reference, without a record passed in.
        buffer.Publish();
        ASSERT_TRUE(buffer.Take());
        EXPECT_EQ(buffer.Latest().value, i);
    }
}

TEST(TripleBuffer, DrainDropsTheWaitingRecord)
{
    TripleBuffer<Record> buffer;
    buffer.Publish(Record{5});
    buffer.Drain();
    EXPECT_FALSE(buffer.Take());
}

} // namespace
} // namespace kestrune::desktop
