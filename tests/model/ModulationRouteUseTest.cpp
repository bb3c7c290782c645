/*
 * Defines when a modulation route counts as occupied: it differs from a default route in some
 * setting and its source and destination are both usable. The first test covers routes that stay
 * free despite changes, the second changes one setting at a time and expects the route to become
 * used.
 */
#include "model/ModulationRouteUse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace kestrune::dsp;

TEST(ModulationRouteUse, TheEmptyRouteAndOutOfRangeRoutesAreFree)
{
    EXPECT_FALSE(IsModulationRouteInUse(ModulationRoute{}));

    // Being enabled is not enough, because a route without a valid control to aim at stays free.
    // The same holds below for a source value out of range, even with a changed depth.
    ModulationRoute noTarget;
    noTarget.enabled = true;
    noTarget.destination = kNoControl;
    EXPECT_FALSE(IsModulationRouteInUse(noTarget));
    noTarget.destination = 65535;
    EXPECT_FALSE(IsModulationRouteInUse(noTarget));

    ModulationRoute badSource;
    badSource.depth = 0.9f;
    badSource.source = static_cast<ModSourceKind>(10);
    EXPECT_FALSE(IsModulationRouteInUse(badSource));

    // Only the text of the expression counts, not the rest of its program.
    ModulationRoute staleProgram;
    staleProgram.expression.valid = true;
    staleProgram.expression.count = 3;
    staleProgram.expression.text_hash = 42;
    EXPECT_FALSE(IsModulationRouteInUse(staleProgram));
}

TEST(ModulationRouteUse, AnyChangedSettingPutsTheRouteInUse)
{
    // Each row starts from a default route, so the named field alone must tip the result.
    // Destination 0 is a real control and not a marker for none. The not-a-number depth guards
    // against a tolerance test: every ordered comparison with NaN is false, so such a test would
    // take it for unchanged.
    const struct {
        const char* field;
        std::function<void(ModulationRoute&)> change;
    } cases[] = {
        {"enabled", [](ModulationRoute& r) { r.enabled = true; }},
        {"bypassed", [](ModulationRoute& r) { r.bypassed = true; }},
        {"random_locked", [](ModulationRoute& r) { r.random_locked = true; }},
        {"source", [](ModulationRoute& r) { r.source = ModSourceKind::Expression; }},
        {"source envelope", [](ModulationRoute& r) { r.source = ModSourceKind::Envelope; }},
        {"destination", [](ModulationRoute& r) { r.destination = 0; }},
        {"mode", [](ModulationRoute& r) { r.mode = ModMode::Transform; }},
        {"curve", [](ModulationRoute& r) { r.curve = ModCurve::Sign; }},
        {"cc", [](ModulationRoute& r) { r.cc = 2; }},
        {"depth", [](ModulationRoute& r) { r.depth = 0.5f; }},
        {"depth not a number", [](ModulationRoute& r) { r.depth = std::nanf(""); }},
        {"bias", [](ModulationRoute& r) { r.bias = -0.1f; }},
        {"slew", [](ModulationRoute& r) { r.slew = 0.01f; }},
        {"slew_division", [](ModulationRoute& r) { r.slew_division = 3; }},
        {"expression text", [](ModulationRoute& r) { r.expression.text[0] = 'x'; }},
    };
    for (const auto& c : cases) {
        ModulationRoute route;
        c.change(route);
        EXPECT_TRUE(IsModulationRouteInUse(route)) << c.field;
    }
}
