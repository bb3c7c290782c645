/*
 * Adds and repairs rhythm lanes in a fixed array of 32 slots, and turns a lane's captured notes
 * into the step sequence. Lanes are matched by id rather than by slot: adding picks an id above
 * the present ones, repair makes ids unique, and a capture is accepted only while its lane still
 * has the same id. The conversion makes all its checks before its first write, so a refusal leaves
 * the patch untouched.
 */
#include "model/RhythmLanes.h"

#include "model/Clamp.h"
#include "model/ControlTable.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {
namespace {

constexpr RhythmLane kDefaultLane{};
constexpr float kNoteLaneLevel = 0.82f;
constexpr float kControlLaneLevel = 1.0f;

// Ids run 1..1000000 and are unique among present lanes. Stepping past the top wraps to
// 1 so that a repaired id stays in range; 32 lanes always leave a free id.
void RepairLaneId(RhythmLanes lanes, std::size_t slot)
{
    std::uint32_t& id = lanes[slot].id;
    // Slot 4 gets id 5, for example; the search below still moves it on if an earlier lane has
    // that id.
    if (id == 0 || id > kMaxRhythmLaneId)
        id = static_cast<std::uint32_t>(slot + 1);
    // Looks at earlier slots only, so lanes must be repaired in ascending slot order. The first
    // holder of an id keeps it.
    const auto taken = [&](std::uint32_t candidate) {
        for (std::size_t earlier = 0; earlier < slot; ++earlier)
            if (lanes[earlier].present && lanes[earlier].id == candidate)
                return true;
        return false;
    };
    // With ids 7, 7, 8 in slots 0 to 2, slot 1 moves to 8, and slot 2 then finds 8 taken and moves
    // to 9.
    while (taken(id))
        id = id == kMaxRhythmLaneId ? 1 : id + 1;
}

void SanitizeLaneRoute(RhythmRoute& route)
{
    // The range test precedes the lookup. A route with a replaced destination is switched off, so
    // that it does not start moving a control nobody chose.
    if (route.destination >= kControlCount || FindControlDescriptor(route.destination) == nullptr) {
        route.enabled = false;
        route.destination = kDefaultLane.route[0].destination;
    }
    if (static_cast<int>(route.mode) >= 2)
        route.mode = RhythmRouteMode::Add;
    // The lower limit depends on the mode, so the mode has to be repaired first.
    const float lo = route.mode == RhythmRouteMode::Multiply ? 0.0f : -1.0f;
    route.depth = GuardedClamp(route.depth, lo, 1.0f, kDefaultLane.route[0].depth);
}

void SanitizeLane(RhythmLane& lane)
{
    lane.length = std::clamp<std::uint8_t>(lane.length, 1, kRhythmStepCount);
    // Valid rates have gaps, so a clamp would not do: 3 becomes 4, and so does 200.
    if (!IsStepRate(lane.rate))
        lane.rate = 4;
    lane.octaves = std::clamp<std::uint8_t>(lane.octaves, 1, 4);
    if (static_cast<int>(lane.pattern_direction) > static_cast<int>(PatternDirection::Random))
        lane.pattern_direction = PatternDirection::Forward;
    if (static_cast<int>(lane.note_direction) > static_cast<int>(NoteDirection::ChordRepeat))
        lane.note_direction = NoteDirection::Up;
    lane.level = GuardedClamp(lane.level, 0.0f, 1.0f, kDefaultLane.level);
    lane.gate = GuardedClamp(lane.gate, 0.05f, 1.0f, kDefaultLane.gate);
    lane.swing = GuardedClamp(lane.swing, 0.0f, 0.49f, kDefaultLane.swing);
    lane.smooth = GuardedClamp(lane.smooth, 0.001f, 0.1f, kDefaultLane.smooth);
    // Covers all 64 steps, including those past the lane's length, which come into play if it is
    // lengthened.
    for (RhythmStep& step : lane.step)
        step.value = GuardedClamp(step.value, 0.0f, 1.0f, kDefaultLane.step[0].value);
    for (RhythmRoute& route : lane.route)
        SanitizeLaneRoute(route);
}

// The smallest of 1, 2, 4, 8 bars (16 steps each) that holds `steps`.
std::uint8_t BarsFor(std::uint64_t steps)
{
    // 33 steps pass 16 and 32 and stop at 4 bars. The caller allows at most 128 steps, which gives
    // 8.
    std::uint8_t bars = 1;
    while (16u * bars < steps)
        bars = static_cast<std::uint8_t>(bars * 2);
    return bars;
}

} // namespace

int AddRhythmLane(RhythmLanes lanes, bool notes)
{
    // One above the highest present id, so gaps are not reused: ids 3 and 9 lead to 10.
    std::uint32_t id = 1;
    for (const RhythmLane& lane : lanes)
        if (lane.present)
            id = std::max(id, lane.id + 1); // wraps for the largest u32, leaving 1
    for (std::size_t slot = 0; slot < lanes.size(); ++slot) {
        RhythmLane& lane = lanes[slot];
        if (lane.present)
            continue;
        // Starts from the defaults so that nothing of a removed lane survives in the slot.
        lane = kDefaultLane;
        lane.present = true;
        lane.id = id;
        lane.notes = notes;
        lane.level = notes ? kNoteLaneLevel : kControlLaneLevel;
        return static_cast<int>(slot);
    }
    return -1;
}

void SanitizeRhythmLanes(RhythmLanes lanes)
{
    for (std::size_t slot = 0; slot < lanes.size(); ++slot) {
        if (!lanes[slot].present)
            continue;
        RepairLaneId(lanes, slot);
        SanitizeLane(lanes[slot]);
    }
}

bool HasActiveNoteLane(ConstRhythmLanes lanes)
{
    return std::any_of(lanes.begin(), lanes.end(),
                       [](const RhythmLane& lane) { return lane.present && lane.enabled && lane.notes; });
}

bool ApplyArpCaptureToSequence(Patch& patch, int laneIndex, const ArpCapture& capture)
{
    if (laneIndex < 0 || laneIndex >= kRhythmLaneCount)
        return false;
    if (capture.count < 1 || capture.count > static_cast<std::uint64_t>(kSequenceStepCount))
        return false;
    RhythmLane& lane = patch.rhythm[laneIndex];
    // The id check catches a slot that now holds another lane. A sequence step has room for one
    // note, so chord-repeat lanes are refused.
    if (!lane.present || !lane.notes || lane.id != capture.lane_id || lane.note_direction == NoteDirection::ChordRepeat)
        return false;
    const std::size_t count = static_cast<std::size_t>(capture.count);
    // A capture without a sounding step would replace the sequence with silence.
    if (std::none_of(capture.steps, capture.steps + count, [](const ArpCaptureStep& s) { return s.on; }))
        return false;

    PerformanceSettings& perf = patch.performance;
    // Clears all 128 steps, so no old notes remain beyond the captured length.
    for (PerformanceStep& step : perf.step)
        step = PerformanceStep{false, 0, 100};
    for (std::size_t i = 0; i < count; ++i) {
        const ArpCaptureStep& captured = capture.steps[i];
        perf.step[i].enabled = captured.on;
        // Stored relative to the root: note 64 over root 60 becomes 4.
        perf.step[i].note = static_cast<std::int8_t>(captured.note - capture.root);
        perf.step[i].velocity = captured.velocity;
    }
    perf.sequence_length = static_cast<std::uint8_t>(count);
    perf.sequence_rate = capture.rate;
    perf.sequence_root = capture.root;
    perf.sequence_long_first = capture.long_first;
    perf.gate = capture.gate;
    perf.swing = capture.swing;
    perf.bars = BarsFor(capture.count);
    perf.mode = PerformanceMode::Sequence;
    // The lane stays present with its steps and routes; only its notes stop, since the sequence
    // now plays them.
    lane.notes = false;
    return true;
}

} // namespace kestrune::dsp
