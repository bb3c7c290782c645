/*
 * Edits and describes the modulation routes of one control directly in a patch's fixed table of
 * route slots. AssignModulationRoute fills or revives a slot, AssignmentSlotsOf finds the slots
 * that belong to a control, and ApplyAssignmentChoice changes one of them by index. Because an
 * index can go stale between listing and choosing, that last step checks the slot again.
 * ControlBadge reads the engine and rhythm routes as well, which the edits here leave alone.
 */
#include "ui/main/ModulationAssignments.h"

#include "model/Locks.h"
#include "model/ModulationRouteUse.h"

#include <cmath>

namespace kestrune::desktop {

using dsp::ModSourceKind;

namespace {

dsp::ModulationRoute DefaultRoute()
{
    dsp::ModulationRoute route;
    dsp::DefaultConstructModulationRoutes(&route, 1);
    return route;
}

// A slot with random_locked set is not handed out, even when nothing uses it.
bool IsFree(const dsp::ModulationRoute& route)
{
    return !dsp::IsModulationRouteInUse(route) && !route.random_locked;
}

} // namespace

juce::String ModulationSourceLabel(int kind)
{
    static constexpr const char* kLabels[] = {"ENV",      "LFO 1",  "LFO 2",  "VELOCITY", "KEY",
                                              "PRESSURE", "TIMBRE", "RANDOM", "MIDI CC",  "EXPRESSION"};
    return kind >= 0 && kind < static_cast<int>(std::size(kLabels)) ? kLabels[kind] : "MOD";
}

// Looks for a route in use with the same control and source before taking a free slot, so
// repeating an assignment does not add a second route.
AssignOutcome AssignModulationRoute(dsp::Patch& patch, dsp::ControlId id, std::uint8_t kind)
{
    dsp::ModulationRoute* chosen = nullptr;
    for (auto& route : patch.mod.route)
        if (dsp::IsModulationRouteInUse(route) && route.destination == id &&
            static_cast<std::uint8_t>(route.source) == kind) {
            chosen = &route;
            break;
        }
    // Reviving a disabled route keeps its depth, mode and bias. An enabled match falls through
    // instead and has them set anew.
    if (chosen != nullptr && !chosen->enabled) {
        chosen->enabled = true;
        chosen->bypassed = false;
        return AssignOutcome::Reenabled;
    }
    if (chosen == nullptr)
        for (auto& route : patch.mod.route)
            if (IsFree(route)) {
                chosen = &route;
                break;
            }
    if (chosen == nullptr)
        return AssignOutcome::NoFreeRoute;
    chosen->enabled = true;
    chosen->destination = id;
    chosen->source = static_cast<ModSourceKind>(kind);
    chosen->mode = dsp::ModMode::Add;
    // Kind 0 (ENV) starts at 0.45 and the other kinds at 0.25, so a new VELOCITY route gets 0.25.
    chosen->depth = kind == 0 ? 0.45f : 0.25f;
    chosen->bias = 0.0f;
    return AssignOutcome::Mapped;
}

// Replaces the whole record, so depth, bias and random_locked return to their defaults too,
// whether or not the route was in use.
void ClearModulationRoutes(dsp::Patch& patch, dsp::ControlId id)
{
    for (auto& route : patch.mod.route)
        if (route.destination == id)
            route = DefaultRoute();
}

std::vector<int> AssignmentSlotsOf(const dsp::Patch& patch, dsp::ControlId id)
{
    std::vector<int> slots;
    for (int r = 0; r < dsp::kModulationRouteCount; ++r)
        if (dsp::IsModulationRouteInUse(patch.mod.route[r]) && patch.mod.route[r].destination == id)
            slots.push_back(r);
    return slots;
}

bool ApplyAssignmentChoice(dsp::Patch& patch, dsp::ControlId id, int slot, int choice)
{
    if (slot < 0 || slot >= dsp::kModulationRouteCount)
        return false;
    auto& route = patch.mod.route[slot];
    if (!dsp::IsModulationRouteInUse(route) || route.destination != id)
        return false;
    switch (choice) {
    case kDepthQuarter: route.depth = 0.25f; return true;
    case kDepthHalf: route.depth = 0.5f; return true;
    case kDepthFull: route.depth = 1.0f; return true;
    case kInvertHalf: route.depth = -0.5f; return true;
    case kRemove: route = DefaultRoute(); return true;
    // bypassed must take the old enabled value before the flip. An enabled route becomes bypassed
    // and disabled; the next toggle clears bypassed and enables it again.
    case kToggleBypass:
        route.bypassed = route.enabled;
        route.enabled = !route.enabled;
        return true;
    default: return false;
    }
}

// Disabled routes leave no mark. Engine and rhythm routes can add just the plain "  *", while
// modulation routes also select the text, with expression ahead of MIDI. A locked control with
// enabled routes of both kinds reads "  LOCK  FXN".
juce::String ControlBadge(const dsp::Patch& patch, dsp::ControlId id)
{
    bool marked = false, expression = false, midi = false;
    for (const auto& route : patch.mod.route)
        if (route.enabled && route.destination == id) {
            marked = true;
            expression = expression || route.source == ModSourceKind::Expression;
            midi = midi || route.source == ModSourceKind::MidiCc;
        }
    for (const auto& route : patch.route.engine)
        if (route.enabled && route.target == dsp::EngineRouteTarget::Control && route.control == id)
            marked = true;
    for (const auto& lane : patch.rhythm)
        if (lane.present)
            for (const auto& route : lane.route)
                if (route.enabled && route.destination == id)
                    marked = true;
    juce::String badge;
    if (dsp::IsControlLocked(patch, id))
        badge << "  LOCK";
    if (marked)
        badge << (expression ? "  FXN" : midi ? "  MIDI" : "  *");
    return badge;
}

} // namespace kestrune::desktop
