/*
 * Adds, replaces, removes and clears cables in the patch's fixed array of engine slots, where the
 * enabled flag alone marks a slot as taken. Adding and updating pass through AcceptedTyping before
 * the patch is touched, so a refused cable leaves it as it was. Each command returns what changed
 * and a status to show; an empty result means the slot did not qualify.
 */
#include "ui/main/PatchBayCommands.h"

#include "model/EngineRouteTyping.h"

namespace kestrune::desktop {

namespace {

const StatusReport kRejected{"ROUTE REJECTED / INCOMPATIBLE SIGNAL TYPES", 90};

std::optional<dsp::RouteTyping> AcceptedTyping(const dsp::EngineRoute& route)
{
    // Built on the first call and reused for later ones.
    static const auto catalogue = dsp::RouteAdapterCatalogue();
    // A control id of 226 or above names no control: such a cable is refused like a mistyped one.
    if (route.target == dsp::EngineRouteTarget::Control && route.control >= dsp::kNoControl)
        return std::nullopt;
    auto typing = dsp::TypeEngineRoute(route, catalogue);
    if (!typing.accepted)
        return std::nullopt;
    return typing;
}

juce::String Upper(const char* name) { return juce::String::fromUTF8(name).toUpperCase(); }

} // namespace

PatchBayResult AddPatchCable(dsp::Patch& patch, const dsp::EngineRoute& route)
{
    const auto typing = AcceptedTyping(route);
    // Typing comes before the search for a slot, so an incompatible cable is reported as rejected
    // even when the bay is full.
    if (!typing)
        return {false, false, kRejected};
    for (auto& slot : patch.route.engine) {
        if (slot.enabled)
            continue;
        slot = route;
        // The slot counts as taken even if the caller passed a route with enabled off.
        slot.enabled = true;
        juce::String text = Upper(dsp::EngineSignalSourceName(route.source)) + " > " +
                            Upper(dsp::EngineRouteTargetName(route.target));
        // The adapter is named when the signal needs converting; an identity typing shows just
        // source and target.
        if (!typing->identity)
            text << " / " << Upper(dsp::EngineRouteAdapterName(typing->adapter));
        return {true, true, StatusReport{text, 80}};
    }
    return {false, false, StatusReport{"PATCH BAY FULL", 90}};
}

// An out-of-range or empty slot returns without a status, before the new route is typed.
PatchBayResult UpdatePatchCable(dsp::Patch& patch, std::uint64_t slot, const dsp::EngineRoute& route)
{
    if (slot >= static_cast<std::uint64_t>(dsp::kEngineRouteCount) || !patch.route.engine[slot].enabled)
        return {};
    if (!AcceptedTyping(route))
        return {false, false, kRejected};
    patch.route.engine[slot] = route;
    patch.route.engine[slot].enabled = true;
    return {true, false, StatusReport{"PATCH CABLE UPDATED", 55}};
}

// Clears the flag and leaves the other fields in place until AddPatchCable overwrites the slot.
// Removing an already empty slot still reports a change.
PatchBayResult RemovePatchCable(dsp::Patch& patch, std::uint64_t slot)
{
    if (slot >= static_cast<std::uint64_t>(dsp::kEngineRouteCount))
        return {};
    patch.route.engine[slot].enabled = false;
    return {true, false, StatusReport{"PATCH CABLE REMOVED", 50}};
}

PatchBayResult ClearPatchBay(dsp::Patch& patch)
{
    for (auto& slot : patch.route.engine)
        slot.enabled = false;
    return {true, false, StatusReport{"PATCH BAY CLEARED", 55}};
}

// Builds the cable without storing or typing it; passing it to AddPatchCable does both.
dsp::EngineRoute EngineSignalCable(dsp::ControlId control, std::uint8_t source)
{
    dsp::EngineRoute route;
    route.enabled = true;
    route.source = static_cast<dsp::EngineSignalSource>(source);
    route.target = dsp::EngineRouteTarget::Control;
    route.control = control;
    route.adapter = dsp::EngineRouteAdapter::Auto;
    route.amount = 0.35f;
    route.bias = 0.0f;
    route.slew = 0.018f;
    route.slew_division = 0;
    return route;
}

} // namespace kestrune::desktop
