/*
 * Covers the life of a patch's rhythm lanes: adding one, repairing damaged ones, asking whether
 * one plays notes, and turning a captured arpeggio into the step sequence. Capture and
 * PatchWithNoteLane build matching inputs for the last part, tied together by the lane id.
 * ApplyArpCaptureToSequence accepts a capture only if the lane still has that id and still plays
 * notes, then fills the patch's performance settings and turns the lane's notes off. The refusal
 * tests compare the patch before and after the call.
 */
#include "model/RhythmLanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

using namespace kestrune::dsp;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds a predictable pattern: every third step is off with velocity 0, and the notes cycle
// through 60 to 64. So step 2 is off at note 62, and step 5 is off at note 60. The count is also
// the loop bound and must fit the steps array, which is why the over-long case raises it only
// after this returns.
ArpCapture Capture(std::uint32_t laneId, std::uint64_t count)
{
    ArpCapture c;
    c.lane_id = laneId;
    c.count = count;
    for (std::uint64_t i = 0; i < count; ++i)
        c.steps[i] = {i % 3 != 2, static_cast<std::uint8_t>(60 + i % 5), static_cast<std::uint8_t>(i % 3 != 2 ? 90 : 0)};
    return c;
}

// Only the present flag and id are set, because a default lane already plays notes. The id must
// equal the one given to Capture, or the capture is refused.
std::unique_ptr<Patch> PatchWithNoteLane(int slot, std::uint32_t id)
{
    auto p = std::make_unique<Patch>();
    p->rhythm[slot].present = true;
    p->rhythm[slot].id = id;
    return p;
}

} // namespace

TEST(RhythmLanes, AddTakesTheFirstFreeSlotWithANewId)
{
    Patch p;
    // A new id is one above the highest id among present lanes: 3 and 7 give 8, and the next call
    // gives 9. Slot 1 is the first free one, and its stale length of 3 must be replaced along with
    // its id.
    p.rhythm[0].present = true;
    p.rhythm[0].id = 3;
    p.rhythm[2].present = true;
    p.rhythm[2].id = 7;
    p.rhythm[1].id = 50; // absent: its id does not count
    p.rhythm[1].length = 3;
    EXPECT_EQ(AddRhythmLane(p.rhythm, true), 1);
    const RhythmLane& lane = p.rhythm[1];
    EXPECT_TRUE(lane.present);
    EXPECT_EQ(lane.id, 8u);
    EXPECT_EQ(lane.length, 16) << "the slot holds a default lane";
    EXPECT_TRUE(lane.notes);
    EXPECT_EQ(lane.level, 0.82f);

    EXPECT_EQ(AddRhythmLane(p.rhythm, false), 3);
    EXPECT_EQ(p.rhythm[3].id, 9u);
    EXPECT_FALSE(p.rhythm[3].notes);
    EXPECT_EQ(p.rhythm[3].level, 1.0f);

    Patch empty;
    EXPECT_EQ(AddRhythmLane(empty.rhythm, true), 0);
    EXPECT_EQ(empty.rhythm[0].id, 1u);

    Patch full;
    for (RhythmLane& l : full.rhythm)
        l.present = true;
    // A full array must be left byte for byte as it was, since -1 tells the caller that nothing
    // happened.
    const Patch before = full;
    EXPECT_EQ(AddRhythmLane(full.rhythm, true), -1);
    EXPECT_EQ(std::memcmp(&full.rhythm, &before.rhythm, sizeof full.rhythm), 0);
}

TEST(RhythmLanes, SanitiseRepairsIds)
{
    Patch p;
    for (int slot : {0, 1, 5, 6, 7})
        p.rhythm[slot].present = true;
    // Lanes are repaired in slot order, and a lane keeps a valid id that no lower slot holds. An
    // id of 0 or above the limit restarts at slot + 1, while a duplicate moves up from its own
    // value. Both then step past every id already taken, so the results depend on the order of the
    // slots.
    p.rhythm[0].id = 6;
    p.rhythm[1].id = 7;
    p.rhythm[5].id = 0;        // becomes 6, taken, then 7, taken: 8
    p.rhythm[6].id = 2000000;  // becomes 7, taken: 8, taken: 9
    p.rhythm[7].id = 6;        // a duplicate: 7, 8, 9 taken: 10
    p.rhythm[9].id = 0;        // absent: untouched
    SanitizeRhythmLanes(p.rhythm);
    EXPECT_EQ(p.rhythm[0].id, 6u);
    EXPECT_EQ(p.rhythm[1].id, 7u);
    EXPECT_EQ(p.rhythm[5].id, 8u);
    EXPECT_EQ(p.rhythm[6].id, 9u);
    EXPECT_EQ(p.rhythm[7].id, 10u);
    EXPECT_EQ(p.rhythm[9].id, 0u);

    // With no other lane in the way, the starting value is used as it is: slot 5 gives id 6.
    Patch single;
    single.rhythm[5].present = true;
    single.rhythm[5].id = 0;
    SanitizeRhythmLanes(single.rhythm);
    EXPECT_EQ(single.rhythm[5].id, 6u);

    Patch top; // a repeated top id wraps to the bottom instead of leaving the range
    top.rhythm[0].present = top.rhythm[1].present = true;
    top.rhythm[0].id = top.rhythm[1].id = kMaxRhythmLaneId;
    SanitizeRhythmLanes(top.rhythm);
    EXPECT_EQ(top.rhythm[1].id, 1u);
}

TEST(RhythmLanes, SanitiseLimitsEveryField)
{
    struct Case {
        const char* what;
        void (*damage)(RhythmLane&);
        void (*expect)(const RhythmLane&);
    };
    // Each case breaks a few fields, then states what one sanitise must make of them. An
    // unsupported rate falls back to 4 rather than to a near value, so 16 also becomes 4, not 8.
    // Lengths and octaves are clamped to 1..64 and 1..4.
    const Case cases[] = {
        {"rates", [](RhythmLane& l) { l.rate = 3; }, [](const RhythmLane& l) { EXPECT_EQ(l.rate, 4); }},
        {"rate 6", [](RhythmLane& l) { l.rate = 6; }, [](const RhythmLane& l) { EXPECT_EQ(l.rate, 4); }},
        {"rate 16", [](RhythmLane& l) { l.rate = 16; }, [](const RhythmLane& l) { EXPECT_EQ(l.rate, 4); }},
        {"rate 8 stays", [](RhythmLane& l) { l.rate = 8; }, [](const RhythmLane& l) { EXPECT_EQ(l.rate, 8); }},
        {"length and octaves",
         [](RhythmLane& l) { l.length = 0; l.octaves = 9; },
         [](const RhythmLane& l) { EXPECT_EQ(l.length, 1); EXPECT_EQ(l.octaves, 4); }},
        {"length above 64 and octaves 0",
         [](RhythmLane& l) { l.length = 65; l.octaves = 0; },
         [](const RhythmLane& l) { EXPECT_EQ(l.length, 64); EXPECT_EQ(l.octaves, 1); }},
        {"directions",
         [](RhythmLane& l) {
             l.pattern_direction = static_cast<PatternDirection>(4);
             l.note_direction = static_cast<NoteDirection>(6);
         },
         [](const RhythmLane& l) {
             EXPECT_EQ(l.pattern_direction, PatternDirection::Forward);
             EXPECT_EQ(l.note_direction, NoteDirection::Up);
         }},
        {"chord repeat stays", [](RhythmLane& l) { l.note_direction = NoteDirection::ChordRepeat; },
         [](const RhythmLane& l) { EXPECT_EQ(l.note_direction, NoteDirection::ChordRepeat); }},
        {"floats",
         [](RhythmLane& l) {
             // Finite values outside the range go to the nearest limit, but NaN has no nearest
             // limit and takes the default: 0.82 for the level and 1.0 for a step value. The
             // disabled step checks that repairing the steps does not switch them back on.
             l.swing = 0.7f;
             l.gate = 0.0f;
             l.level = kNaN;
             l.smooth = 1.0f;
             l.step[3].value = kNaN;
             l.step[4].value = -2.0f;
             l.step[5].enabled = false;
         },
         [](const RhythmLane& l) {
             EXPECT_EQ(l.swing, 0.49f);
             EXPECT_EQ(l.gate, 0.05f);
             EXPECT_EQ(l.level, 0.82f);
             EXPECT_EQ(l.smooth, 0.1f);
             EXPECT_EQ(l.step[3].value, 1.0f);
             EXPECT_EQ(l.step[4].value, 0.0f);
             EXPECT_FALSE(l.step[5].enabled);
         }},
        {"routes",
         [](RhythmLane& l) {
             // A destination that is out of range or retired turns the route off and resets it to
             // control 9, so a bad id can't survive in a disabled route. A bad mode or depth is
             // repaired in place: -0.5 is limited to 0 with the route still on, and NaN becomes
             // 0.5.
             l.route[0] = {true, 300, RhythmRouteMode::Add, 0.2f};
             l.route[1] = {true, 72, RhythmRouteMode::Add, 0.2f};
             l.route[2] = {true, 10, RhythmRouteMode::Multiply, -0.5f};
             l.route[3] = {true, 10, static_cast<RhythmRouteMode>(4), kNaN};
         },
         [](const RhythmLane& l) {
             EXPECT_FALSE(l.route[0].enabled);
             EXPECT_EQ(l.route[0].destination, 9);
             EXPECT_FALSE(l.route[1].enabled);
             EXPECT_EQ(l.route[1].destination, 9);
             EXPECT_TRUE(l.route[2].enabled);
             EXPECT_EQ(l.route[2].depth, 0.0f);
             EXPECT_EQ(l.route[3].mode, RhythmRouteMode::Add);
             EXPECT_EQ(l.route[3].depth, 0.5f);
         }},
    };
    for (const Case& c : cases) {
        Patch p;
        p.rhythm[0].present = true;
        p.rhythm[0].id = 1;
        c.damage(p.rhythm[0]);
        SanitizeRhythmLanes(p.rhythm);
        // The expectations sit inside the case's lambda, so this trace is what puts the case name
        // into a failure message. It must come before the call.
        SCOPED_TRACE(c.what);
        c.expect(p.rhythm[0]);
    }

    Patch absent;
    absent.rhythm[4].rate = 3;
    absent.rhythm[4].level = kNaN;
    SanitizeRhythmLanes(absent.rhythm);
    EXPECT_EQ(absent.rhythm[4].rate, 3) << "absent lanes are left alone";
}

TEST(RhythmLanes, ActiveNoteLane)
{
    Patch p;
    EXPECT_FALSE(HasActiveNoteLane(p.rhythm)) << "default lanes are absent";
    // A lane counts only if it is present, enabled and plays notes. Each step below leaves just
    // one of these unmet until the last.
    p.rhythm[4].present = true;
    p.rhythm[4].notes = false;
    EXPECT_FALSE(HasActiveNoteLane(p.rhythm));
    p.rhythm[4].notes = true;
    p.rhythm[4].enabled = false;
    EXPECT_FALSE(HasActiveNoteLane(p.rhythm));
    p.rhythm[4].enabled = true;
    EXPECT_TRUE(HasActiveNoteLane(p.rhythm));
}

TEST(RhythmLanes, CaptureBecomesTheStepSequence)
{
    struct Case { std::uint64_t count; std::uint8_t bars; };
    // Bars are the steps divided by 16, rounded up and then raised to 1, 2, 4 or 8: 33 steps need
    // 3 bars and get 4, and 65 need 5 and get 8. The first entry names its type because a list of
    // bare braces gives the loop no type to deduce.
    for (Case c : {Case{20, 2}, {16, 1}, {1, 1}, {17, 2}, {33, 4}, {64, 4}, {65, 8}, {128, 8}}) {
        auto p = PatchWithNoteLane(2, 41);
        p->rhythm[2].route[0].enabled = true;
        // Leaves an enabled step just past the capture, such as step 20 for 20 steps, to show that
        // old steps are cleared. For 128 steps the index wraps to 0, which the capture overwrites.
        p->performance.step[c.count % 128].enabled = true;
        ArpCapture capture = Capture(41, c.count);
        capture.root = 60;
        capture.rate = 8;
        capture.gate = 0.5f;
        capture.swing = 0.25f;
        capture.long_first = true;
        // Step notes are stored relative to the root, so a note below it must come out negative.
        capture.steps[0] = {true, 55, 100};
        ASSERT_TRUE(ApplyArpCaptureToSequence(*p, 2, capture)) << c.count;
        const PerformanceSettings& perf = p->performance;
        EXPECT_EQ(perf.bars, c.bars) << c.count;
        EXPECT_EQ(perf.sequence_length, c.count);
        EXPECT_EQ(perf.sequence_rate, 8);
        EXPECT_EQ(perf.sequence_root, 60);
        EXPECT_TRUE(perf.sequence_long_first);
        EXPECT_EQ(perf.gate, 0.5f);
        EXPECT_EQ(perf.swing, 0.25f);
        EXPECT_EQ(perf.mode, PerformanceMode::Sequence);
        EXPECT_EQ(perf.step[0].note, -5) << "note 55 against root 60";
        EXPECT_EQ(perf.step[0].velocity, 100);
        // Steps that are off are copied too, with their note and velocity: step 2 arrives disabled
        // with note 62 - 60 = 2 and velocity 0.
        for (std::uint64_t i = 1; i < c.count; ++i) {
            EXPECT_EQ(perf.step[i].enabled, capture.steps[i].on);
            EXPECT_EQ(perf.step[i].note, capture.steps[i].note - 60);
            EXPECT_EQ(perf.step[i].velocity, capture.steps[i].velocity);
        }
        for (std::uint64_t i = c.count; i < kSequenceStepCount; ++i) {
            EXPECT_FALSE(perf.step[i].enabled) << i;
            EXPECT_EQ(perf.step[i].velocity, 100);
        }
        EXPECT_FALSE(p->rhythm[2].notes) << "the lane stops playing notes";
        EXPECT_TRUE(p->rhythm[2].route[0].enabled) << "its control routes keep running";
    }
}

TEST(RhythmLanes, MismatchedCapturesAreRefused)
{
    struct Case {
        const char* what;
        int lane;
        void (*change)(Patch&, ArpCapture&);
    };
    // Each case spoils one condition of an otherwise valid request. A lane may be removed,
    // renumbered or changed between the capture and its use, so the id and the lane's settings are
    // checked again when the capture is applied.
    const Case cases[] = {
        {"lane past the end", 32, [](Patch&, ArpCapture&) {}},
        {"negative lane", -1, [](Patch&, ArpCapture&) {}},
        {"empty capture", 2, [](Patch&, ArpCapture& c) { c.count = 0; }},
        {"too long", 2, [](Patch&, ArpCapture& c) { c.count = 129; }},
        {"all steps off", 2, [](Patch&, ArpCapture& c) { for (auto& s : c.steps) s.on = false; }},
        {"lane removed", 2, [](Patch& p, ArpCapture&) { p.rhythm[2].present = false; }},
        {"lane renumbered", 2, [](Patch& p, ArpCapture&) { p.rhythm[2].id = 42; }},
        {"control only", 2, [](Patch& p, ArpCapture&) { p.rhythm[2].notes = false; }},
        {"chord repeat", 2, [](Patch& p, ArpCapture&) { p.rhythm[2].note_direction = NoteDirection::ChordRepeat; }},
    };
    for (const Case& c : cases) {
        auto p = PatchWithNoteLane(2, 41);
        ArpCapture capture = Capture(41, 16);
        c.change(*p, capture);
        // The copy is taken after the change, because several cases alter the patch itself and
        // only the effect of the refused call may be compared.
        const auto before = std::make_unique<Patch>(*p);
        EXPECT_FALSE(ApplyArpCaptureToSequence(*p, c.lane, capture)) << c.what;
        EXPECT_EQ(std::memcmp(&p->performance, &before->performance, sizeof p->performance), 0) << c.what;
        EXPECT_EQ(p->rhythm[2].notes, before->rhythm[2].notes) << c.what;
    }
}
