/*
 * Decides whether a patch-bay route can connect its source to its target, and through which
 * adapters. Source and target are first reduced to signal kinds, then a breadth-first search over
 * the adapter catalogue joins the two kinds, and the result is packed into a typing record. A
 * separate validity check applies similar rules straight to the route without a catalogue or any
 * allocation. The functions keep no state between calls.
 */
#include "model/EngineRouteTyping.h"

#include "model/ControlTable.h"

#include <algorithm>
#include <deque>

namespace kestrune::dsp {
namespace {

using K = SignalKind;

// No entry leads to Clock, Event or Expression, so these kinds can only be reached from
// themselves, by identity. Adding, removing or reordering entries can change which chain the
// search finds.
constexpr RouteAdapterInfo kCatalogue[] = {
    {"control_to_audio", K::Control, K::Audio, true, "Upsample and smooth a control signal into an audio-rate signal."},
    {"audio_to_control", K::Audio, K::Control, true, "Extract an envelope/RMS control signal from audio."},
    {"pitch_to_control", K::Pitch, K::Control, true, "Convert musical pitch into a normalized or Hz control signal."},
    {"pitch_to_audio", K::Pitch, K::Audio, true, "Convert pitch into an audio-rate frequency signal."},
    {"gate_to_control", K::Gate, K::Control, true, "Represent gate state as a continuous control value."},
    {"trigger_to_gate", K::Trigger, K::Gate, true, "Stretch an impulse into a short gate."},
    {"clock_to_trigger", K::Clock, K::Trigger, true, "Turn clock edges/divisions into trigger events."},
    {"audio_to_pitch", K::Audio, K::Pitch, false, "Track fundamental pitch from audio with analysis latency."},
    {"audio_to_spectrum", K::Audio, K::Spectrum, false, "Analyze audio into a spectral frame."},
    {"spectrum_to_control", K::Spectrum, K::Control, false, "Reduce spectral information to a scalar descriptor."},
    {"event_to_trigger", K::Event, K::Trigger, true, "Map selected events to trigger impulses."},
    {"audio_to_envelope", K::Audio, K::Envelope, true, "Follow audio amplitude as a realtime envelope."},
    {"envelope_to_control", K::Envelope, K::Control, true, "Use an envelope directly as a control signal."},
    {"audio_to_analysis", K::Audio, K::Analysis, false,
     "Analyze time/frequency descriptors outside the zero-latency path."},
    {"spectrum_to_analysis", K::Spectrum, K::Analysis, false, "Reduce a spectral frame to named analysis descriptors."},
    {"analysis_to_control", K::Analysis, K::Control, true, "Map an analysis descriptor to a normalized control signal."},
    {"expression_to_control", K::Expression, K::Control, true,
     "Evaluate a bounded compiled expression as a control signal."},
};

bool TargetsControl(const EngineRoute& route) { return route.target == EngineRouteTarget::Control; }

// A retired id counts only when the route targets a control; on an audio route the field is
// ignored.
bool HasRetiredControl(const EngineRoute& route) { return TargetsControl(route) && IsRetiredControl(route.control); }

// The record keeps its defaults otherwise: accepted stays false, the adapter list is empty and
// adapter remains Auto.
RouteTyping Rejected(SignalKind source, SignalKind target)
{
    RouteTyping typing;
    typing.source_kind = source;
    typing.target_kind = target;
    return typing;
}

} // namespace

std::vector<RouteAdapterInfo> RouteAdapterCatalogue()
{
    // Copies the table for the caller; the names and descriptions still view string literals, so
    // they stay valid.
    return {std::begin(kCatalogue), std::end(kCatalogue)};
}

// Works outwards from the source one adapter at a time, so the first chain to reach the target is
// a shortest one. Pitch to Envelope, for example: Pitch queues Control and Audio, Control adds
// nothing new, then Audio reaches Envelope, giving pitch_to_audio followed by audio_to_envelope.
// The result is empty when no chain exists, as from Audio to Gate with the built-in catalogue.
std::optional<AdapterPath> FindAdapterPath(std::span<const RouteAdapterInfo> catalogue, SignalKind from,
                                           SignalKind to)
{
    // Equal kinds need no catalogue, so this succeeds even with an empty one.
    if (from == to)
        return AdapterPath{true, true, {}};
    struct Entry {
        SignalKind kind;
        std::vector<RouteAdapterInfo> chain;
    };
    std::deque<Entry> queue;
    queue.push_back({from, {}});
    // A kind is marked when it is queued and so enters the queue at most once. Without this, the
    // loop between Audio and Control would keep an unreachable search running forever.
    bool visited[kSignalKindCount] = {};
    if (static_cast<int>(from) < kSignalKindCount)
        visited[static_cast<int>(from)] = true;
    while (!queue.empty()) {
        const Entry entry = std::move(queue.front());
        queue.pop_front();
        for (const RouteAdapterInfo& adapter : catalogue) {
            if (adapter.from != entry.kind)
                continue;
            // Each adapter extends its own copy, because several may branch from the same entry.
            std::vector<RouteAdapterInfo> chain = entry.chain;
            chain.push_back(adapter);
            // The target is tested when a chain is formed, before the visited test.
            if (adapter.to == to) {
                // Worked out before the chain is moved into the result. One slow adapter is enough
                // to clear it: pitch_to_audio followed by audio_to_spectrum is not realtime.
                const bool realtime = std::all_of(chain.begin(), chain.end(),
                                                  [](const RouteAdapterInfo& a) { return a.realtime; });
                return AdapterPath{false, realtime, std::move(chain)};
            }
            const int next = static_cast<int>(adapter.to);
            // A kind beyond the table is dropped here, which keeps the index within visited.
            if (next < kSignalKindCount && !visited[next]) {
                visited[next] = true;
                queue.push_back({adapter.to, std::move(chain)});
            }
        }
    }
    return std::nullopt;
}

SignalKind SignalKindOfSource(EngineSignalSource source)
{
    switch (source) {
    case EngineSignalSource::SubtractiveAudio:
    case EngineSignalSource::FmAudio:
    case EngineSignalSource::AdditiveAudio:
    case EngineSignalSource::WavetableAudio: return SignalKind::Audio;
    case EngineSignalSource::AmpEnvelope: return SignalKind::Envelope;
    case EngineSignalSource::NotePitch: return SignalKind::Pitch;
    default: return SignalKind::Control; // the performance values, the retired source and unknown bytes
    }
}

// Checks run from cheapest to dearest, and each failure returns a rejected record instead of
// throwing.
RouteTyping TypeEngineRoute(const EngineRoute& route, std::span<const RouteAdapterInfo> catalogue)
{
    // These rejections report Audio to Control whatever kinds the route really names.
    if (route.source == EngineSignalSource::Retired || HasRetiredControl(route))
        return Rejected(SignalKind::Audio, SignalKind::Control);
    const SignalKind sourceKind = SignalKindOfSource(route.source);
    SignalKind targetKind = SignalKind::Control; // any unknown target counts as a control target
    if (route.target == EngineRouteTarget::FilterBus || route.target == EngineRouteTarget::MasterAudio) {
        targetKind = SignalKind::Audio;
        // Audio targets take audio sources only. NotePitch to the filter bus is refused here
        // although pitch_to_audio could join the kinds.
        if (sourceKind != SignalKind::Audio)
            return Rejected(sourceKind, targetKind);
    }
    // With the built-in catalogue each source kind reaches Control; a reduced catalogue can leave
    // no path.
    std::optional<AdapterPath> path = FindAdapterPath(catalogue, sourceKind, targetKind);
    if (!path)
        return Rejected(sourceKind, targetKind);
    RouteTyping typing;
    typing.source_kind = sourceKind;
    typing.target_kind = targetKind;
    typing.identity = path->identity;
    typing.realtime = path->realtime;
    typing.adapters = std::move(path->adapters);
    typing.accepted = true;
    // An explicit choice is kept. Auto depends on the kinds and not on the chain: FmAudio to a
    // control becomes the envelope follower, while AmpEnvelope to a control becomes Direct
    // although its chain holds envelope_to_control.
    if (route.adapter != EngineRouteAdapter::Auto)
        typing.adapter = route.adapter;
    else if (sourceKind == SignalKind::Audio && targetKind == SignalKind::Control)
        typing.adapter = EngineRouteAdapter::EnvelopeFollower;
    else
        typing.adapter = EngineRouteAdapter::Direct;
    return typing;
}

bool IsEngineRouteValid(const EngineRoute& route)
{
    if (route.source == EngineSignalSource::Retired || HasRetiredControl(route))
        return false;
    // The comparisons rely on these three being the highest values of their enums; an enumerator
    // added after one of them would be refused until its limit moves. Unlike TypeEngineRoute, this
    // refuses an unknown target.
    if (static_cast<int>(route.source) > static_cast<int>(EngineSignalSource::WavetableAudio) ||
        static_cast<int>(route.target) > static_cast<int>(EngineRouteTarget::MasterAudio) ||
        static_cast<int>(route.adapter) > static_cast<int>(EngineRouteAdapter::SampleHold))
        return false;
    if (TargetsControl(route))
        return route.control < kNoControl;
    // Only the two audio targets get this far.
    return SignalKindOfSource(route.source) == SignalKind::Audio;
}

const char* EngineRouteAdapterName(EngineRouteAdapter adapter)
{
    switch (adapter) {
    case EngineRouteAdapter::Auto: return "auto";
    case EngineRouteAdapter::Direct: return "direct";
    case EngineRouteAdapter::EnvelopeFollower: return "envelope follower";
    case EngineRouteAdapter::Rectify: return "rectify";
    case EngineRouteAdapter::SampleHold: return "sample/hold";
    default: return "unknown";
    }
}

const char* EngineRouteTargetName(EngineRouteTarget target)
{
    switch (target) {
    case EngineRouteTarget::Control: return "control";
    case EngineRouteTarget::FilterBus: return "filter bus";
    case EngineRouteTarget::MasterAudio: return "master audio";
    default: return "unknown";
    }
}

const char* EngineSignalSourceName(EngineSignalSource source)
{
    switch (source) {
    case EngineSignalSource::SubtractiveAudio: return "subtractive audio";
    case EngineSignalSource::FmAudio: return "fm audio";
    case EngineSignalSource::AdditiveAudio: return "additive audio";
    case EngineSignalSource::Retired: return "retired";
    case EngineSignalSource::AmpEnvelope: return "amp envelope";
    case EngineSignalSource::NotePitch: return "note pitch";
    case EngineSignalSource::Velocity: return "velocity";
    case EngineSignalSource::Pressure: return "pressure";
    case EngineSignalSource::Timbre: return "timbre";
    case EngineSignalSource::WavetableAudio: return "wavetable audio";
    default: return "unknown";
    }
}

} // namespace kestrune::dsp
