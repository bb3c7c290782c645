/*
 * Exercises a bounded queue of MIDI events through its full cycle of pushing, refusing, draining
 * and clearing. Push returns false when the ring is full; a refused note or sustain event also
 * marks its channel in a mask that TakeLostChannels returns and resets. Events already queued on
 * such a channel still come out of Drain, but IsCurrent then rejects them. The last test runs
 * several writers against one reader and balances accepted events against received ones.
 */
#include "engine/MidiEventQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace kestrune::dsp;

namespace {
// The low four bits of the status byte carry the channel. The sequence is a tag by which the tests
// recognise an event after draining.
MidiEvent Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0, std::uint64_t sequence = 0)
{
    MidiEvent event;
    event.message[0] = status;
    event.message[1] = data1;
    event.message[2] = data2;
    event.length = 3;
    event.sequence = sequence;
    return event;
}

// Filled with pitch bends on channel 0, numbered from 1, so the next push is refused whatever it
// holds.
std::unique_ptr<MidiEventQueue> FullQueue()
{
    auto queue = std::make_unique<MidiEventQueue>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    for (std::uint64_t i = 0; i < MidiEventQueue::kCapacity; ++i)
        EXPECT_TRUE(queue->Push(Message(0xE0, 0, 64, i + 1))) << i;
    return queue;
}
} // namespace

TEST(MidiEventQueue, HoldsFourThousandNinetySixEvents)
{
    auto queue = FullQueue();
    EXPECT_FALSE(queue->Push(Message(0x90, 60, 100)));
    // Larger than the ring, so the count from Drain is limited by what is queued and not by this
    // buffer.
    std::vector<MidiEvent> out(5000);
    EXPECT_EQ(queue->Drain(out), 4096u);
    // An unbroken run from 1 shows that the refused push overwrote nothing.
    for (std::uint64_t i = 0; i < 4096; ++i)
        ASSERT_EQ(out[i].sequence, i + 1);
    EXPECT_EQ(queue->Drain(out), 0u);
    EXPECT_TRUE(queue->Push(Message(0x90, 60, 100))); // room again, across the ring's wrap
    EXPECT_EQ(queue->Drain(out), 1u);
}

TEST(MidiEventQueue, LostNoteAndSustainEventsMarkTheirChannelOnce)
{
    auto queue = FullQueue();
    EXPECT_EQ(queue->TakeLostChannels(), 0);
    EXPECT_FALSE(queue->Push(Message(0x93, 60, 100))); // note-on, channel 3
    EXPECT_FALSE(queue->Push(Message(0xB3, 64, 127))); // sustain, channel 3
    EXPECT_FALSE(queue->Push(Message(0xB5, 7, 100)));  // volume: dropped without trace
    EXPECT_FALSE(queue->Push(Message(0xE5, 0, 64)));   // pitch bend: dropped without trace
    // Two losses on channel 3 set the same bit, 1 << 3. Taking the mask clears it, so the second
    // call returns 0.
    EXPECT_EQ(queue->TakeLostChannels(), 0x0008);
    EXPECT_EQ(queue->TakeLostChannels(), 0);

    // Which events count as lost, one channel each.
    struct Case {
        std::uint8_t status;
        std::uint8_t data1;
        bool counted;
    };
    // Besides notes, the counted controllers are those that silence or reset a channel: 120, 121
    // and 123. The neighbouring 122 is not counted.
    const Case cases[] = {{0x80, 60, true}, {0x9F, 60, true}, {0xB1, 120, true}, {0xB2, 121, true},
                          {0xB4, 123, true}, {0xB6, 1, false}, {0xA7, 60, false}, {0xC8, 3, false},
                          {0xD9, 9, false}, {0xBA, 122, false}};
    // Nothing is drained here, so the ring stays full and each push is refused. Taking the mask in
    // every turn keeps one row's bit out of the next.
    for (const Case& c : cases) {
        EXPECT_FALSE(queue->Push(Message(c.status, c.data1)));
        EXPECT_EQ(queue->TakeLostChannels(), c.counted ? (1u << (c.status & 0x0F)) : 0u) << std::hex << int(c.status);
    }
}

TEST(MidiEventQueue, EventsQueuedBeforeALossOnTheirChannelAreNotCurrent)
{
    auto queue = std::make_unique<MidiEventQueue>();
    ASSERT_TRUE(queue->Push(Message(0x92, 60, 100))); // channel 2, before the loss
    ASSERT_TRUE(queue->Push(Message(0x95, 62, 100))); // channel 5
    // Starts at 2 because two events are already queued; together they fill the ring exactly.
    for (std::uint64_t i = 2; i < MidiEventQueue::kCapacity; ++i)
        ASSERT_TRUE(queue->Push(Message(0xE0, 0, 64)));
    EXPECT_FALSE(queue->Push(Message(0x82, 60, 0))); // lost note-off on channel 2

    std::vector<MidiEvent> out(16);
    ASSERT_EQ(queue->Drain(out), 16u);
    // The 16 drained events made room. This push comes after the loss but before the mask is
    // taken, and must still count as current at the end of the test.
    ASSERT_TRUE(queue->Push(Message(0x92, 64, 100))); // channel 2, after the loss
    EXPECT_EQ(queue->TakeLostChannels(), 0x0004);
    // Only channel 2 lost something, so the channel 5 note and the channel 0 pitch bend drained
    // with this one stay valid.
    EXPECT_FALSE(queue->IsCurrent(out[0]));
    EXPECT_TRUE(queue->IsCurrent(out[1]));
    EXPECT_TRUE(queue->IsCurrent(out[2]));

    std::vector<MidiEvent> rest(MidiEventQueue::kCapacity);
    const std::uint64_t n = queue->Drain(rest);
    // 4096 - 16 + 1 = 4081, with the late note-on in last place.
    ASSERT_EQ(n, MidiEventQueue::kCapacity - 16 + 1);
    EXPECT_EQ(rest[n - 1].message[1], 64);
    EXPECT_TRUE(queue->IsCurrent(rest[n - 1]));
}

TEST(MidiEventQueue, PartialDrainKeepsOrder)
{
    auto queue = std::make_unique<MidiEventQueue>();
    for (std::uint64_t i = 1; i <= 25; ++i)
        ASSERT_TRUE(queue->Push(Message(0x90, 60, 100, i)));
    std::array<MidiEvent, 10> first;
    ASSERT_EQ(queue->Drain(first), 10u);
    for (std::uint64_t i = 0; i < 10; ++i)
        EXPECT_EQ(first[i].sequence, i + 1);
    std::vector<MidiEvent> rest(40);
    ASSERT_EQ(queue->Drain(rest), 15u);
    for (std::uint64_t i = 0; i < 15; ++i)
        EXPECT_EQ(rest[i].sequence, i + 11);
    EXPECT_EQ(queue->Drain(std::span<MidiEvent>{}), 0u);
}

TEST(MidiEventQueue, ClearDropsEverythingQueued)
{
    auto queue = FullQueue();
    queue->Clear();
    std::vector<MidiEvent> out(8);
    EXPECT_EQ(queue->Drain(out), 0u);
    EXPECT_TRUE(queue->Push(Message(0x90, 60, 100, 77)));
    ASSERT_EQ(queue->Drain(out), 1u);
    EXPECT_EQ(out[0].sequence, 77u);
}

// Four writers and one reader: every accepted event arrives exactly once, in its writer's order.
TEST(MidiEventQueue, ConcurrentWritersLoseAndDuplicateNothing)
{
    constexpr int kWriters = 4;
    constexpr std::uint64_t kPerWriter = 20000;
    auto queue = std::make_unique<MidiEventQueue>();
    // Plain integers suffice: each writer changes only its own element, and the main thread reads
    // them after joining.
    std::array<std::uint64_t, kWriters> accepted{};
    std::atomic<int> running{kWriters};

    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives them, as they are joined below.
        writers.emplace_back([&, w] {
            for (std::uint64_t i = 1; i <= kPerWriter; ++i)
                if (queue->Push(Message(static_cast<std::uint8_t>(0x90 | w), 60, 100, i)))
                    ++accepted[w];
            // Comes after the writer's last push, so once the count is 0 no further event can
            // arrive.
            running.fetch_sub(1);
        });
    }

    std::array<std::uint64_t, kWriters> received{};
    std::array<std::uint64_t, kWriters> lastSequence{};
    std::array<std::uint64_t, kWriters> lastGeneration{};
    bool ordered = true;
    std::vector<MidiEvent> block(256);
    const auto drain = [&] {
        const std::uint64_t n = queue->Drain(block);
        queue->TakeLostChannels();
        for (std::uint64_t i = 0; i < n; ++i) {
            const int w = block[i].message[0] & 0x0F;
            // Sequences must rise but may skip numbers, since a refused push leaves a gap. A
            // repeated or overtaken event breaks the strict comparison.
            ordered = ordered && block[i].sequence > lastSequence[w] && block[i].lost_generation >= lastGeneration[w];
            lastSequence[w] = block[i].sequence;
            lastGeneration[w] = block[i].lost_generation;
            ++received[w];
        }
        return n;
    };
    while (running.load() > 0)
        if (drain() == 0)
            std::this_thread::yield();
    for (std::thread& t : writers)
        t.join();
    // With the writers finished, what is left can be no more than one full ring.
    std::uint64_t remaining = 0;
    for (std::uint64_t n; (n = drain()) > 0;)
        remaining += n;

    EXPECT_TRUE(ordered);
    EXPECT_LE(remaining, MidiEventQueue::kCapacity);
    std::uint64_t total = 0;
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(received[w], accepted[w]) << "writer " << w;
        total += accepted[w];
    }
    EXPECT_GE(total, MidiEventQueue::kCapacity); // the empty ring takes at least a full load
}
