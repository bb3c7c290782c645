#include "host/PatchHandover.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrune::desktop {
namespace {

// Patches told apart by their fundamental.
dsp::Patch NumberedPatch(int number)
{
    dsp::Patch patch;
    patch.fundamental_hz = static_cast<float>(number);
    return patch;
}

struct Taken {
    std::vector<int> numbers;
    bool any = false;
};

Taken TakeAll(PatchHandover& handover, dsp::Patch& current)
{
    Taken taken;
    taken.any = handover.TakePending(current, [&](const dsp::Patch& p) {
        taken.numbers.push_back(static_cast<int>(p.fundamental_hz));
    });
    return taken;
}

TEST(PatchHandover, SeventyPatchesArriveRingFirstThenOnlyTheNewest)
{
    auto handover = std::make_unique<PatchHandover>();
    auto current = std::make_unique<dsp::Patch>();
    for (int i = 1; i <= 70; ++i)
        handover->Queue(NumberedPatch(i));

    const Taken first = TakeAll(*handover, *current);
    ASSERT_TRUE(first.any);
    // The 63 ring patches in order, then patch 70 from the triple buffer (64..69 were overwritten).
    ASSERT_EQ(first.numbers.size(), 64u);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(first.numbers[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(first.numbers.back(), 70);
    EXPECT_EQ(current->fundamental_hz, 70.0f);

    // The triple buffer has been consumed, so the ring carries the next patches again.
    handover->Queue(NumberedPatch(71));
    handover->Queue(NumberedPatch(72));
    const Taken second = TakeAll(*handover, *current);
    EXPECT_EQ(second.numbers, (std::vector<int>{71, 72}));

    const Taken empty = TakeAll(*handover, *current);
    EXPECT_FALSE(empty.any);
    EXPECT_TRUE(empty.numbers.empty());
    EXPECT_EQ(current->fundamental_hz, 72.0f);
}

TEST(PatchHandover, AnOutstandingTriplePatchSendsLaterPatchesTheSameWay)
{
    auto handover = std::make_unique<PatchHandover>();
    auto current = std::make_unique<dsp::Patch>();
    for (int i = 1; i <= 64; ++i) // 63 fill the ring, the 64th goes through the triple buffer
        handover->Queue(NumberedPatch(i));
    ASSERT_EQ(TakeAll(*handover, *current).numbers.back(), 64);
    for (int i = 1; i <= 64; ++i)
        handover->Queue(NumberedPatch(100 + i));
    handover->Queue(NumberedPatch(200)); // ring full again: triple buffer
    const Taken taken = TakeAll(*handover, *current);
    EXPECT_EQ(taken.numbers.size(), 64u);
    EXPECT_EQ(taken.numbers.front(), 101);
    EXPECT_EQ(taken.numbers.back(), 200);
}

} // namespace
} // namespace kestrune::desktop
