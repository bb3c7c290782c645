/*
 * Gives a MIDI controller a modulation route in two passes, so learning a control again renumbers
 * its route instead of adding a second one.
 */
#include "model/MidiCcRoute.h"

#include "model/ControlTable.h"
#include "model/ModulationRouteUse.h"

#include <cstdint>

namespace kestrune::dsp {

bool AssignMidiCcRoute(Patch& patch, ControlId control, int cc)
{
    const ControlDescriptor* descriptor = FindControlDescriptor(control);
    if (descriptor == nullptr || !descriptor->modulatable || cc < 0 || cc > kMaxLearnableController)
        return false;
    for (ModulationRoute& route : patch.mod.route) {
        if (route.source == ModSourceKind::MidiCc && route.destination == control) {
            // Depth, mode and the enabled flag stay as they were, and random_locked does not
            // prevent the renumbering.
            route.cc = static_cast<std::uint8_t>(cc);
            return true;
        }
    }
    for (ModulationRoute& route : patch.mod.route) {
        if (route.random_locked || IsModulationRouteInUse(route))
            continue;
        // Starting from defaults clears any curve, slew or expression left behind in the unused
        // route.
        route = ModulationRoute{};
        route.enabled = true;
        route.source = ModSourceKind::MidiCc;
        route.destination = control;
        route.mode = ModMode::Absolute;
        route.cc = static_cast<std::uint8_t>(cc);
        route.depth = 1.0f;
        route.bias = 0.0f;
        return true;
    }
    return false;
}

} // namespace kestrune::dsp
