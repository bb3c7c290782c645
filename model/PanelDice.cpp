/*
 * Rolls new settings for one lock panel or one rhythm lane. A roll copies the input patch, reads
 * locks from the input and writes to the copy, so the caller's patch stays as it was.
 * RandomizePanel sends modulation straight to its own routine, tests the other panels with
 * CanRandomizePanel, then picks a dedicated roll or hands the panel's control list to the group
 * roll. The rolls written here seed their own DiceRandom, so adding, dropping or moving one draw
 * changes what later fields get.
 */
#include "model/PanelDice.h"

#include "model/ControlTable.h"
#include "model/DiceRandom.h"
#include "model/EngineRouteTyping.h"
#include "model/LockedSections.h"
#include "model/Locks.h"
#include "model/ModulationDice.h"
#include "model/RandomPatch.h"
#include "model/RhythmLanes.h"
#include "ui/sequence/harmony/ChordProgressions.h"

#include <algorithm>

namespace kestrune::dsp {
namespace {

constexpr int kNewEngineRoutes = 3;
constexpr int kMaxSequenceBars = 8;
constexpr int kStepsPerBar = 16;
constexpr float kStepOnThreshold = 0.22f;
// Semitones above the sequence root: a natural minor scale with its octave on top.
constexpr int kSequenceIntervals[8] = {0, 2, 3, 5, 7, 8, 10, 12};
constexpr unsigned kChordRegisterNote = 48;

// The control that stands for an engine route in the lock tests.
ControlId GuardControl(const EngineRoute& route)
{
    // FilterBus has no case of its own and, like an unlisted byte, falls to the bus cutoff.
    switch (route.target) {
    case EngineRouteTarget::Control: return route.control;
    case EngineRouteTarget::MasterAudio: return kGainControl;
    default: return kBusCutoffControl;
    }
}

bool IsModulatableCandidate(const Patch& patch, ControlId id)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    return d != nullptr && d->modulatable && !IsMacroControl(id) && !IsControlLocked(patch, id);
}

std::vector<ControlId> EngineRouteCandidates(const Patch& patch)
{
    std::vector<ControlId> ids;
    for (int id = 0; id < kControlCount; ++id)
        if (IsModulatableCandidate(patch, static_cast<ControlId>(id)))
            ids.push_back(static_cast<ControlId>(id));
    return ids;
}

bool HasEnabledEngineRoute(const Patch& patch)
{
    return std::any_of(std::begin(patch.route.engine), std::end(patch.route.engine),
                       [](const EngineRoute& r) { return r.enabled; });
}

bool IsRouteDiceable(const Patch& patch, const EngineRoute& route)
{
    return route.enabled && !IsControlLocked(patch, GuardControl(route));
}

// Amplitude envelope, note pitch, velocity, pressure or timbre.
EngineSignalSource RollPerformanceSource(DiceRandom& random)
{
    // Relies on AmpEnvelope to Timbre being the unbroken run 4..8: a choice of 2 gives 6,
    // Velocity.
    return static_cast<EngineSignalSource>(static_cast<int>(EngineSignalSource::AmpEnvelope) + random.Choice(5));
}

bool IsAccepted(const EngineRoute& route, const std::vector<RouteAdapterInfo>& catalogue)
{
    return TypeEngineRoute(route, catalogue).accepted;
}

// With at least one enabled route it rerolls only the enabled, unlocked ones; with none it fills
// slots from the front. Locks and candidates come from patch, while writes go to result. An empty
// candidate list leaves the routes as they are.
void RollEngineRoutes(Patch& result, const Patch& patch, std::uint64_t seed)
{
    const std::vector<ControlId> candidates = EngineRouteCandidates(patch);
    if (candidates.empty())
        return;
    const std::vector<RouteAdapterInfo> catalogue = RouteAdapterCatalogue();
    DiceRandom random(seed);
    if (HasEnabledEngineRoute(patch)) {
        for (EngineRoute& route : result.route.engine) {
            if (!IsRouteDiceable(patch, route))
                continue;
            if (route.target == EngineRouteTarget::Control) {
                // Source and control change together, and a pair the typing rejects is undone as a
                // whole. The amount is still rolled below, so a kept route gets a new strength.
                const EngineRoute kept = route;
                route.source = RollPerformanceSource(random);
                route.control = candidates[random.Choice(candidates.size())];
                route.adapter = EngineRouteAdapter::Auto;
                if (!IsAccepted(route, catalogue))
                    route = kept;
            }
            const float sign = route.amount < 0.0f ? -1.0f : 1.0f; // the sign carries over
            // Size 0.08 to 0.5: a roll of 0.5 on an amount of -0.3 gives -0.29.
            route.amount = (0.08f + 0.42f * random.Unit()) * sign;
            if (route.slew_division == 0)
                route.slew = 0.005f + 0.06f * random.Unit();
        }
        return;
    }
    int accepted = 0;
    // A rejected attempt uses up its slot without counting, so the loop goes on until three are
    // accepted or the slots run out. Each tried slot is reset first, which drops what a disabled
    // route held.
    for (EngineRoute& route : result.route.engine) {
        if (accepted == kNewEngineRoutes)
            break;
        route = EngineRoute{};
        route.enabled = true;
        route.source = RollPerformanceSource(random);
        route.target = EngineRouteTarget::Control;
        route.control = candidates[random.Choice(candidates.size())];
        route.amount = 0.08f + 0.22f * random.Unit();
        route.adapter = EngineRouteAdapter::Auto;
        if (IsAccepted(route, catalogue))
            ++accepted;
        else
            route.enabled = false;
    }
}

int SequenceLength(const PerformanceSettings& performance)
{
    // A length of 0 lets the bars decide: 2 bars give 32 steps. The clamp keeps that result in 16
    // to 128, so the step array must hold at least 128.
    if (performance.sequence_length != 0)
        return std::min<int>(performance.sequence_length, kSequenceStepCount);
    const int bars = std::clamp<int>(performance.bars, 1, kMaxSequenceBars);
    return kStepsPerBar * bars;
}

void RollStepSequence(PerformanceSettings& performance, std::uint64_t seed)
{
    DiceRandom random(seed);
    // Keeps root plus interval within note 127: root 120 leaves 7, so a drawn 8, 10 or 12 becomes
    // 7.
    const int highest = 127 - static_cast<int>(performance.sequence_root);
    const int length = SequenceLength(performance);
    for (int j = 0; j < length; ++j) {
        PerformanceStep& step = performance.step[j];
        // The first step is always on and, through the short circuit, takes no draw for it.
        step.enabled = j == 0 || random.Unit() > kStepOnThreshold;
        step.note = static_cast<std::int8_t>(std::min(kSequenceIntervals[random.Choice(8)], highest));
        step.velocity = static_cast<std::uint8_t>(75 + random.Choice(38));
    }
    performance.gate = 0.45f + 0.4f * random.Unit();
    performance.swing = 0.2f * random.Unit();
}

void RollChordPads(ChordKeyboard& keyboard, std::uint64_t seed)
{
    namespace harmony = desktop::harmony;
    DiceRandom random(seed);
    // The three draws are taken by name before use, so their order does not hang on how the call's
    // arguments are evaluated.
    const std::uint64_t progression = random.Next();
    const std::uint64_t style = random.Next();
    const std::uint64_t key = random.Next();
    const std::size_t count = harmony::ChordProgressions().size();
    const bool enabled = keyboard.enabled;
    // The whole keyboard is replaced, so its on/off state is saved above and put back after. The
    // test for 0 avoids a modulo by zero.
    keyboard = harmony::BuildChordProgression(count == 0 ? 0 : static_cast<unsigned>(progression % count),
                                              static_cast<int>(key % 12),
                                              static_cast<unsigned>(style % harmony::kVoicingStyleCount), true,
                                              harmony::VoicingOptions{0, -1, 0}, kChordRegisterNote);
    keyboard.enabled = enabled;
}

} // namespace

std::vector<ControlId> ControlsOfLockPanel(LockPanel panel)
{
    std::vector<ControlId> ids;
    for (int id = 0; id < kControlCount; ++id)
        if (PanelCoversControl(panel, static_cast<ControlId>(id)))
            ids.push_back(static_cast<ControlId>(id));
    return ids;
}

bool CanRandomizePanel(const Patch& patch, LockPanel panel)
{
    if ((panel < kLockPanelCount && patch.lock.panel[panel]) || IsPanelLocked(patch, panel))
        return false;
    switch (panel) {
    case kPanelStepSequence:
    case kPanelKeyboard:
    case kPanelWholeSound: return true;
    case kPanelModulation: return CanRandomizeModulation(patch);
    case kPanelEngineRoutes: {
        if (HasEnabledEngineRoute(patch))
            return std::any_of(std::begin(patch.route.engine), std::end(patch.route.engine),
                               [&](const EngineRoute& r) { return IsRouteDiceable(patch, r); });
        for (int id = 0; id < kControlCount; ++id)
            if (IsModulatableCandidate(patch, static_cast<ControlId>(id)))
                return true;
        return false;
    }
    default: {
        const std::vector<ControlId> controls = ControlsOfLockPanel(panel);
        // A group roll needs a ranged control in the panel and at least one control that may
        // change.
        return HasRangedControl(controls) && std::any_of(controls.begin(), controls.end(), [&](ControlId id) {
                   return CanRandomizeControl(patch, id);
               });
    }
    }
}

Patch RandomizePanel(const Patch& patch, LockPanel panel, std::uint64_t seed)
{
    Patch result = patch;
    if (panel == kPanelModulation) {
        RandomizeModulationRoutes(result, seed); // checks the panel's locks itself
        return result;
    }
    if (!CanRandomizePanel(patch, panel))
        return result;
    switch (panel) {
    case kPanelWholeSound:
        // Only the architecture carries over into the fresh sound; locked sections are then copied
        // back from the input.
        result = RandomizePatch(seed, patch.architecture);
        CopyLockedSections(patch, result);
        break;
    case kPanelEngineRoutes: RollEngineRoutes(result, patch, seed); break;
    case kPanelStepSequence: RollStepSequence(result.performance, seed); break;
    case kPanelKeyboard: RollChordPads(result.keyboard, seed); break;
    default: result = RandomizeControlGroup(patch, ControlsOfLockPanel(panel), seed); break;
    }
    return result;
}

Patch RandomizeRhythmLane(const Patch& patch, int lane, std::uint64_t seed)
{
    Patch result = patch;
    const bool inRange = lane >= 0 && lane < kRhythmLaneCount;
    // The range test guards the index, so for a lane outside the range only the motion lock
    // counts.
    if (patch.lock.motion || (inRange && patch.rhythm[lane].random_locked))
        return result;
    if (!inRange || !patch.rhythm[lane].present) {
        // From here lane names the slot that was added; a negative result means none was, and the
        // copy goes back unrolled.
        lane = AddRhythmLane(result.rhythm, true);
        if (lane < 0)
            return result;
    }
    RhythmLane& r = result.rhythm[lane];
    DiceRandom random(seed);
    r.note_direction = static_cast<NoteDirection>(random.Choice(6));
    r.octaves = static_cast<std::uint8_t>(1 + random.Choice(3));
    r.gate = 0.45f + 0.4f * random.Unit();
    r.swing = 0.2f * random.Unit();
    // Steps past the lane's length keep their values, and the cap keeps the index inside the
    // array.
    const int length = std::min<int>(r.length, kRhythmStepCount);
    for (int i = 0; i < length; ++i) {
        r.step[i].enabled = i == 0 || random.Unit() > kStepOnThreshold;
        r.step[i].value = 0.4f + 0.6f * random.Unit();
    }
    return result;
}

} // namespace kestrune::dsp
