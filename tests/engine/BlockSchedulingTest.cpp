/*
 * Checks how ScheduleBlockEvents turns arrival times in seconds into sample offsets inside an
 * audio block, and how it sorts and numbers the events. EventsAt builds the list in drain order,
 * the call under test changes it in place, and Offsets reads the result back so that whole lists
 * can be compared. The cases run from ordinary blocks to long silences, tiny blocks and unusable
 * clock values.
 */
#include "engine/BlockScheduling.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace kestrune::dsp;

namespace {
constexpr double kRate = 48000.0;

std::vector<MidiEvent> EventsAt(std::initializer_list<double> times)
{
    std::vector<MidiEvent> events;
    std::uint64_t tag = 0;
    for (double t : times) {
        MidiEvent e;
        e.time_seconds = t;
        e.sequence = ++tag; // remembers the drain position through the sort
        events.push_back(e);
    }
    return events;
}

std::vector<std::int32_t> Offsets(const std::vector<MidiEvent>& events)
{
    std::vector<std::int32_t> out;
    for (const MidiEvent& e : events)
        out.push_back(e.sample_offset);
    return out;
}
} // namespace

TEST(ScheduleBlockEvents, ArrivalTimesMapOntoTheBlock)
{
    const double now = 1000.0;
    // Exactly one block, about 10.7 ms, so times map to samples without scaling: 256 / 48000 s
    // after previous is sample 256. The block time itself would be sample 512 and is held at 511.
    const double previous = now - 512.0 / kRate;
    struct Case {
        const char* name;
        double time;
        std::int32_t offset;
    };
    const Case cases[] = {
        {"half-way between the block times", previous + 256.0 / kRate, 256},
        {"at the block time", now, 511},
        {"after the block time", now + 1.0, 511},
        {"at the previous block time", previous, 0},
        {"before the previous block", previous - 1.0, 0},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinite", std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        auto events = EventsAt({c.time});
        ScheduleBlockEvents(events, 512, kRate, previous, now);
        EXPECT_EQ(events[0].sample_offset, c.offset) << c.name;
        EXPECT_EQ(events[0].order, 0u) << c.name;
    }
}

TEST(ScheduleBlockEvents, SortsByOffsetKeepingArrivalOrderOnTies)
{
    const double now = 50.0;
    const double previous = now - 512.0 / kRate;
    const double mid = previous + 100.0 / kRate;
    // Sequences 1 to 5 get the offsets 511, 100, 0, 100 and 0. Equal offsets keep their input
    // order, 3 before 5 and 2 before 4, while order still holds each event's place before the
    // sort.
    auto events = EventsAt({now, mid, previous - 3.0, mid, std::numeric_limits<double>::quiet_NaN()});
    ScheduleBlockEvents(events, 512, kRate, previous, now);
    EXPECT_EQ(Offsets(events), (std::vector<std::int32_t>{0, 0, 100, 100, 511}));
    std::vector<std::uint64_t> drainOrder;
    for (const MidiEvent& e : events)
        drainOrder.push_back(e.sequence);
    EXPECT_EQ(drainOrder, (std::vector<std::uint64_t>{3, 5, 2, 4, 1}));
    for (const MidiEvent& e : events)
        EXPECT_EQ(e.order, e.sequence - 1);
}

TEST(ScheduleBlockEvents, ALongSilenceIsSqueezedIntoTheBlock)
{
    const double now = 20.0;
    const double previous = now - 5.0; // far more than 32 blocks of 256 samples
    // The mapped span stops at 32 blocks, 8192 samples, and is squeezed 32 to 1. Half a window
    // back lands on 4096 / 32 = 128, a quarter back on 192, and two windows back is held at 0.
    const double window = 32.0 * 256.0 / kRate;
    auto events = EventsAt({now - window / 2.0, now - window * 2.0, now - window / 4.0});
    ScheduleBlockEvents(events, 256, kRate, previous, now);
    EXPECT_EQ(Offsets(events), (std::vector<std::int32_t>{0, 128, 192}));
}

TEST(ScheduleBlockEvents, ShortGapsAndTinyBlocks)
{
    // A gap shorter than the block: the events land in the block's last samples.
    const double now = 3.0;
    // The gap of 100 samples starts at 512 - 100 = 412, and the event 50 samples later lands on
    // 462.
    auto shortGap = EventsAt({now - 100.0 / kRate, now - 50.0 / kRate});
    ScheduleBlockEvents(shortGap, 512, kRate, now - 100.0 / kRate, now);
    EXPECT_EQ(Offsets(shortGap), (std::vector<std::int32_t>{412, 462}));

    auto tiny = EventsAt({now - 1.0, now, now + 1.0});
    ScheduleBlockEvents(tiny, 1, kRate, now - 0.5, now);
    EXPECT_EQ(Offsets(tiny), (std::vector<std::int32_t>{0, 0, 0}));

    // A block without samples has no valid offset; 0 is the agreed answer.
    for (std::int32_t n : {0, -5}) {
        auto none = EventsAt({now, now - 0.001});
        ScheduleBlockEvents(none, n, kRate, now - 0.01, now);
        EXPECT_EQ(Offsets(none), (std::vector<std::int32_t>{0, 0}));
    }
    std::vector<MidiEvent> empty;
    ScheduleBlockEvents(empty, 512, kRate, 0.0, 1.0);
}

TEST(ScheduleBlockEvents, DamagedClocksStillGiveOffsetsInTheBlock)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row spoils one thing: a NaN block time, a clock that runs backwards, or a rate that is
    // zero, NaN or negative. Only the range of the offsets is checked, not their values.
    for (auto [previous, now, rate] : {std::tuple{nan, 1.0, kRate}, std::tuple{1.0, nan, kRate},
                                       std::tuple{2.0, 1.0, kRate}, std::tuple{0.0, 1.0, 0.0},
                                       std::tuple{0.0, 1.0, nan}, std::tuple{0.0, 1.0, -kRate}}) {
        auto events = EventsAt({0.5, 1.0, nan});
        ScheduleBlockEvents(events, 512, rate, previous, now);
        for (const MidiEvent& e : events) {
            EXPECT_GE(e.sample_offset, 0);
            EXPECT_LE(e.sample_offset, 511);
        }
    }
}
