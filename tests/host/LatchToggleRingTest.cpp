/*
 * Checks the capacity, order and draining of a LatchToggleRing by pushing notes and collecting
 * them through the PopAll callback.
 */
#include "host/LatchToggleRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::desktop {
namespace {

TEST(LatchToggleRing, HoldsOneHundredTwentySevenNotesInOrder)
{
    LatchToggleRing ring;
    for (int i = 0; i < 127; ++i)
        ASSERT_TRUE(ring.Push(static_cast<std::uint8_t>(i)));
    // One slot stays unused so that a full ring differs from an empty one, where both indices are
    // equal; 127 notes therefore fill it.
    EXPECT_FALSE(ring.Push(127)); // write + 1 == read
    std::vector<int> popped;
    ring.PopAll([&](std::uint8_t note) { popped.push_back(note); });
    ASSERT_EQ(popped.size(), 127u);
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(popped[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(ring.Push(1)); // room again, across the wrap
}

TEST(LatchToggleRing, DrainForgetsQueuedNotes)
{
    LatchToggleRing ring;
    ring.Push(60);
    ring.Push(64);
    ring.Drain();
    int count = 0;
    ring.PopAll([&](std::uint8_t) { ++count; });
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace kestrune::desktop
