/*
 * Pins the typing of engine routes from the adapter catalogue upwards. The catalogue lists
 * conversions between signal kinds, FindAdapterPath joins them into a chain, and TypeEngineRoute
 * uses the same catalogue to accept or refuse a route and to settle its Auto adapter.
 * IsEngineRouteValid is checked beside the typing because the two can disagree. The last test
 * fixes the display names by enum number.
 */
#include "model/EngineRouteTyping.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace kestrune::dsp;

namespace {

// Reduces a chain to its names, so that one comparison covers both its length and its order. The
// names become std::string to match the expected lists.
std::vector<std::string> Names(const std::vector<RouteAdapterInfo>& chain)
{
    std::vector<std::string> names;
    for (const RouteAdapterInfo& a : chain)
        names.emplace_back(a.name);
    return names;
}

// Builds an enabled route in which a case states only what it varies. Control 9 passes
// IsEngineRouteValid in the rows below, so it is a usable default.
EngineRoute Route(EngineSignalSource source, EngineRouteTarget target, ControlId control = 9,
                  EngineRouteAdapter adapter = EngineRouteAdapter::Auto)
{
    EngineRoute r;
    r.enabled = true;
    r.source = source;
    r.target = target;
    r.control = control;
    r.adapter = adapter;
    return r;
}

using S = EngineSignalSource;
using T = EngineRouteTarget;
using A = EngineRouteAdapter;
using K = SignalKind;

} // namespace

TEST(EngineRouteTyping, CatalogueEntriesInOrder)
{
    const auto catalogue = RouteAdapterCatalogue();
    // Must be an ASSERT: the checks below index up to entry 16, which would read past the end of a
    // shorter catalogue.
    ASSERT_EQ(catalogue.size(), 17u);
    // Order is part of the contract here, since the checks further down pick entries 1, 7 and 16
    // by position. Inserting an adapter in the middle shifts them.
    const std::vector<std::string> expected = {
        "control_to_audio",  "audio_to_control",    "pitch_to_control",     "pitch_to_audio",
        "gate_to_control",   "trigger_to_gate",     "clock_to_trigger",     "audio_to_pitch",
        "audio_to_spectrum", "spectrum_to_control", "event_to_trigger",     "audio_to_envelope",
        "envelope_to_control", "audio_to_analysis", "spectrum_to_analysis", "analysis_to_control",
        "expression_to_control"};
    EXPECT_EQ(Names(catalogue), expected);
    // Counts the adapters that can't run in real time, one for each entry whose flag is false.
    int offline = 0;
    for (const RouteAdapterInfo& a : catalogue)
        offline += a.realtime ? 0 : 1;
    EXPECT_EQ(offline, 5);
    EXPECT_EQ(catalogue[7].from, K::Audio);
    EXPECT_EQ(catalogue[7].to, K::Pitch);
    EXPECT_FALSE(catalogue[7].realtime);
    EXPECT_EQ(catalogue[7].description, "Track fundamental pitch from audio with analysis latency.");
    EXPECT_EQ(catalogue[1].description, "Extract an envelope/RMS control signal from audio.");
    EXPECT_EQ(catalogue[16].description, "Evaluate a bounded compiled expression as a control signal.");
}

TEST(EngineRouteTyping, AdapterPathSearch)
{
    const auto catalogue = RouteAdapterCatalogue();
    struct Case {
        K from, to;
        bool found;
        std::vector<std::string> chain;
        bool realtime;
    };
    // The expected chains are the shortest ones. Audio to Analysis takes the single adapter
    // although a route through Spectrum exists, while Clock to Control has no direct adapter and
    // needs three. One offline link makes the whole path offline: control_to_audio is realtime in
    // the Expression row, yet Spectrum to Audio is not, because of spectrum_to_control. No adapter
    // leads to Expression, Clock or Event, so those targets are not found.
    const std::vector<Case> cases = {
        {K::Clock, K::Control, true, {"clock_to_trigger", "trigger_to_gate", "gate_to_control"}, true},
        {K::Audio, K::Analysis, true, {"audio_to_analysis"}, false},
        {K::Expression, K::Audio, true, {"expression_to_control", "control_to_audio"}, true},
        {K::Spectrum, K::Audio, true, {"spectrum_to_control", "control_to_audio"}, false},
        {K::Audio, K::Control, true, {"audio_to_control"}, true},
        {K::Event, K::Control, true, {"event_to_trigger", "trigger_to_gate", "gate_to_control"}, true},
        {K::Control, K::Control, true, {}, true},
        {K::Audio, K::Expression, false, {}, true},
        {K::Control, K::Clock, false, {}, true},
        {K::Audio, K::Clock, false, {}, true},
        {K::Pitch, K::Event, false, {}, true},
    };
    for (const Case& c : cases) {
        const auto path = FindAdapterPath(catalogue, c.from, c.to);
        // Stops the test on a mismatch. The kinds are printed as integers to identify the failing
        // row.
        ASSERT_EQ(path.has_value(), c.found) << int(c.from) << "->" << int(c.to);
        // Rows without a path end here, so their chain and realtime columns are never compared.
        if (!path)
            continue;
        EXPECT_EQ(Names(path->adapters), c.chain) << int(c.from) << "->" << int(c.to);
        EXPECT_EQ(path->realtime, c.realtime) << int(c.from) << "->" << int(c.to);
        // Identity means equal kinds: Control to Control is found, but with an empty chain.
        EXPECT_EQ(path->identity, c.from == c.to);
    }
}

TEST(EngineRouteTyping, TypingDecidesAcceptanceAndTheAutoAdapter)
{
    const auto catalogue = RouteAdapterCatalogue();
    // Keeps accepted and valid apart: a route without a control can be typed, and so is accepted,
    // yet is not valid.
    struct Case {
        const char* what;
        EngineRoute route;
        bool accepted;
        K source, target;
        std::vector<std::string> chain;
        A adapter;
        bool valid;
    };
    // Auto becomes EnvelopeFollower for audio into a control and Direct in the other accepted
    // rows, while an explicit adapter stays, even the out-of-range 9. Refused rows keep Auto and
    // an empty chain. A catalogue path alone is not enough: pitch_to_audio exists, yet pitch to
    // the filter bus is refused. Both retired rows report Audio to Control, although velocity
    // otherwise types as Control, so those kinds are fixed results and not derived from the
    // source.
    const std::vector<Case> cases = {
        {"envelope to a control", Route(S::AmpEnvelope, T::Control), true, K::Envelope, K::Control,
         {"envelope_to_control"}, A::Direct, true},
        {"audio to a control", Route(S::SubtractiveAudio, T::Control), true, K::Audio, K::Control,
         {"audio_to_control"}, A::EnvelopeFollower, true},
        {"velocity to a control", Route(S::Velocity, T::Control), true, K::Control, K::Control, {}, A::Direct, true},
        {"pitch to a control", Route(S::NotePitch, T::Control), true, K::Pitch, K::Control, {"pitch_to_control"},
         A::Direct, true},
        {"pitch to the filter bus", Route(S::NotePitch, T::FilterBus), false, K::Pitch, K::Audio, {}, A::Auto, false},
        {"wavetable audio to the master", Route(S::WavetableAudio, T::MasterAudio), true, K::Audio, K::Audio, {},
         A::Direct, true},
        {"pressure with sample/hold", Route(S::Pressure, T::Control, 9, A::SampleHold), true, K::Control, K::Control,
         {}, A::SampleHold, true},
        {"audio with rectify keeps its adapter", Route(S::FmAudio, T::Control, 9, A::Rectify), true, K::Audio,
         K::Control, {"audio_to_control"}, A::Rectify, true},
        {"the retired source", Route(S::Retired, T::Control), false, K::Audio, K::Control, {}, A::Auto, false},
        {"a retired control", Route(S::Velocity, T::Control, 72), false, K::Audio, K::Control, {}, A::Auto, false},
        {"no control: typed but invalid", Route(S::Velocity, T::Control, kNoControl), true, K::Control, K::Control,
         {}, A::Direct, false},
        {"target 7 counts as a control", Route(S::Velocity, static_cast<T>(7)), true, K::Control, K::Control, {},
         A::Direct, false},
        {"adapter 9 is kept but invalid", Route(S::Velocity, T::Control, 9, static_cast<A>(9)), true, K::Control,
         K::Control, {}, static_cast<A>(9), false},
        {"an unknown source is a control source", Route(static_cast<S>(12), T::Control), true, K::Control,
         K::Control, {}, A::Direct, false},
        {"an unknown source to the filter bus", Route(static_cast<S>(12), T::FilterBus), false, K::Control, K::Audio,
         {}, A::Auto, false},
    };
    for (const Case& c : cases) {
        const RouteTyping typing = TypeEngineRoute(c.route, catalogue);
        EXPECT_EQ(typing.accepted, c.accepted) << c.what;
        EXPECT_EQ(typing.source_kind, c.source) << c.what;
        EXPECT_EQ(typing.target_kind, c.target) << c.what;
        EXPECT_EQ(Names(typing.adapters), c.chain) << c.what;
        EXPECT_EQ(typing.adapter, c.adapter) << c.what;
        // Expected for refused routes too, so realtime alone says nothing about acceptance.
        EXPECT_TRUE(typing.realtime) << c.what;
        EXPECT_EQ(typing.identity, c.accepted && c.source == c.target) << c.what;
        // Judges the route without the catalogue, which is why it is compared with its own column
        // and not with accepted.
        EXPECT_EQ(IsEngineRouteValid(c.route), c.valid) << c.what;
    }
}

TEST(EngineRouteTyping, DisplayNames)
{
    // The position is the enum's number, so the retired source must keep slot 3 or the later names
    // shift. The last entry is the first number past the named ones and must read as unknown; the
    // two lists below end the same way.
    const std::vector<std::string_view> sources = {"subtractive audio", "fm audio", "additive audio", "retired",
                                                   "amp envelope", "note pitch", "velocity", "pressure",
                                                   "timbre", "wavetable audio", "unknown"};
    for (std::size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(EngineSignalSourceName(static_cast<S>(i)), sources[i]);
    // Wrapping the result in a string_view compares the text, not a pointer.
    EXPECT_EQ(std::string_view(EngineSignalSourceName(static_cast<S>(255))), "unknown");

    const std::vector<std::string_view> targets = {"control", "filter bus", "master audio", "unknown"};
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(EngineRouteTargetName(static_cast<T>(i)), targets[i]);

    const std::vector<std::string_view> adapters = {"auto", "direct", "envelope follower", "rectify",
                                                    "sample/hold", "unknown"};
    for (std::size_t i = 0; i < adapters.size(); ++i)
        EXPECT_EQ(EngineRouteAdapterName(static_cast<A>(i)), adapters[i]);
}
