#pragma once
#include "model/EngineRoute.h"
#include "model/PatchEnums.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Signal kinds of the patch bay and the adapters that join them. Typing decides whether
// an engine route is accepted and which adapter "auto" stands for. The catalogue and the
// search allocate: message thread, randomiser and mutators only.
namespace kestrune::dsp {

enum class SignalKind : std::uint8_t {
    Audio = 0, Control = 1, Gate = 2, Trigger = 3, Pitch = 4, Clock = 5,
    Event = 6, Spectrum = 7, Envelope = 8, Analysis = 9, Expression = 10
};
inline constexpr int kSignalKindCount = 11;

struct RouteAdapterInfo {
    std::string_view name;
    SignalKind from = SignalKind::Audio;
    SignalKind to = SignalKind::Audio;
    bool realtime = true; // usable on the zero-latency path
    std::string_view description;
};

struct AdapterPath {
    bool identity = false; // source and target kind agree: no adapter
    bool realtime = true;  // every adapter of the chain is realtime
    std::vector<RouteAdapterInfo> adapters;
};

struct RouteTyping {
    SignalKind source_kind = SignalKind::Audio;
    SignalKind target_kind = SignalKind::Control;
    bool identity = false;
    bool realtime = true;
    std::vector<RouteAdapterInfo> adapters;
    EngineRouteAdapter adapter = EngineRouteAdapter::Auto; // the route's own, or what "auto" resolves to
    bool accepted = false;
};

// The 17 adapters in catalogue order; the order breaks ties in the path search.
std::vector<RouteAdapterInfo> RouteAdapterCatalogue();
// Breadth-first search for the shortest chain of adapters from one kind to another.
std::optional<AdapterPath> FindAdapterPath(std::span<const RouteAdapterInfo> catalogue, SignalKind from,
                                           SignalKind to);

SignalKind SignalKindOfSource(EngineSignalSource source);
RouteTyping TypeEngineRoute(const EngineRoute& route, std::span<const RouteAdapterInfo> catalogue);
// The rule sanitising uses to switch off a route that cannot play.
bool IsEngineRouteValid(const EngineRoute& route);

// Display names; values without a name give "unknown".
const char* EngineRouteAdapterName(EngineRouteAdapter adapter);
const char* EngineRouteTargetName(EngineRouteTarget target);
const char* EngineSignalSourceName(EngineSignalSource source);

} // namespace kestrune::dsp
