/*
 * Names everything in a patch that modulates a control. VisitSources walks the routes, engine
 * routes, rhythm lanes and macros and reports each usable entry as a control and a name; the two
 * public functions differ only in how their callbacks gather the names. Joined then adds tempo
 * sync, which is looked up per control, and builds the text. For many controls use
 * ModulationSourcesByControl, since ModulationSourcesText walks the whole patch for a single one.
 */
#include "ui/common/ModulationSources.h"

namespace kestrune::desktop {
namespace {

juce::String RouteSourceName(const dsp::ModulationRoute& route)
{
    // Indexed by the numeric value of the source kind, so the names must keep the enum's order. A
    // kind past the end gives an empty name, which VisitSources skips.
    static const char* const kNames[] = {"Envelope", "LFO 1",  "LFO 2",  "Velocity", "Key",
                                         "Pressure", "Timbre", "Random", "MIDI CC",  "Expression"};
    const auto kind = static_cast<unsigned>(route.source);
    if (kind >= std::size(kNames))
        return {};
    juce::String name(kNames[kind]);
    // The controller number keeps routes from different controllers apart when duplicates are
    // dropped.
    if (route.source == dsp::ModSourceKind::MidiCc)
        name << " " << static_cast<int>(route.cc);
    return name;
}

// Calls add(control, name) for every source in the order the texts list them (tempo sync aside).
template <typename Add>
void VisitSources(const dsp::Patch& patch, Add&& add)
{
    // Destinations are passed on without a range check, so the callback must do its own before
    // using one as an index.
    for (const auto& route : patch.mod.route)
        if (route.enabled)
            if (const auto name = RouteSourceName(route); name.isNotEmpty())
                add(route.destination, name);
    for (const auto& route : patch.route.engine)
        if (route.enabled && route.target == dsp::EngineRouteTarget::Control)
            add(route.control, "Engine signal");
    for (const auto& lane : patch.rhythm)
        if (lane.present && lane.enabled)
            for (const auto& output : lane.route)
                if (output.enabled)
                    add(output.destination, "Arp " + juce::String(lane.id));
    for (const auto& macro : patch.macro) {
        if (!macro.present)
            continue;
        for (const auto& target : macro.target)
            add(target.control, "Relative macro"); // once per control: duplicates are dropped
    }
}

// `id` must be below kControlCount; both callers ensure it. Tempo sync comes last, as in "LFO 1 +
// Tempo sync".
juce::String Joined(juce::StringArray names, const dsp::Patch& patch, dsp::ControlId id)
{
    if (patch.tempo.control[id] != 0)
        names.addIfNotAlreadyThere("Tempo sync");
    return names.joinIntoString(" + ");
}

} // namespace

juce::String ModulationSourcesText(const dsp::Patch& patch, dsp::ControlId id)
{
    if (id >= dsp::kControlCount)
        return {};
    juce::StringArray names;
    VisitSources(patch, [&](dsp::ControlId control, const juce::String& name) {
        // Two routes from LFO 1 to the same control still list it once.
        if (control == id)
            names.addIfNotAlreadyThere(name);
    });
    return Joined(std::move(names), patch, id);
}

ModulationSourceTexts ModulationSourcesByControl(const dsp::Patch& patch)
{
    std::array<juce::StringArray, dsp::kControlCount> names;
    VisitSources(patch, [&](dsp::ControlId control, const juce::String& name) {
        if (control < dsp::kControlCount)
            names[control].addIfNotAlreadyThere(name);
    });
    ModulationSourceTexts texts;
    // Each list is moved out once, as it is not needed after its text is built.
    for (int id = 0; id < dsp::kControlCount; ++id)
        texts[static_cast<size_t>(id)] = Joined(std::move(names[static_cast<size_t>(id)]), patch,
                                                static_cast<dsp::ControlId>(id));
    return texts;
}

} // namespace kestrune::desktop
