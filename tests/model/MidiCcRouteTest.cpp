/*
 * Checks how a MIDI controller is bound to a control through the patch's modulation routes, both
 * when a route is made or renumbered and when the request is refused. Snapshots of the patch
 * fields taken before and after a call show that nothing else changed.
 */
#include "PatchFieldVisitor.h"

#include "model/MidiCcRoute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;

TEST(MidiCcRoute, LearnCreatesOneAbsoluteRouteAndThenOnlyRenumbersIt)
{
    // Slots 0 to 2 are each unavailable for a different reason, so the new route must land in slot
    // 3.
    auto p = std::make_unique<Patch>();
    p->mod.route[0].enabled = true;     // in use
    p->mod.route[1].random_locked = true; // protected
    p->mod.route[2].depth = 0.7f;         // in use by a changed value
    p->mod.route[3].slew = 0.4f;          // a leftover value in a free slot...
    p->mod.route[3].destination = kNoControl; // ...which is free because it aims at no control
    ASSERT_TRUE(AssignMidiCcRoute(*p, 10, 74));
    const ModulationRoute& r = p->mod.route[3];
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.source, ModSourceKind::MidiCc);
    EXPECT_EQ(r.destination, 10);
    EXPECT_EQ(r.mode, ModMode::Absolute);
    EXPECT_EQ(r.cc, 74);
    EXPECT_EQ(r.depth, 1.0f);
    EXPECT_EQ(r.bias, 0.0f);
    EXPECT_EQ(r.slew, 0.0f) << "reset to the default route first";
    EXPECT_EQ(r.curve, ModCurve::Linear);

    p->mod.route[3].enabled = false; // a disabled controller route is found all the same
    const auto before = FieldImage(*p);
    ASSERT_TRUE(AssignMidiCcRoute(*p, 10, 1));
    // Puts the old number back so the rest can be compared in one go. The snapshot was taken with
    // the route disabled, so equality also shows that learning neither enables it again nor adds a
    // second route.
    p->mod.route[3].cc = 74;
    EXPECT_TRUE(FieldImage(*p) == before) << "only the controller number changed";
}

TEST(MidiCcRoute, Refusals)
{
    auto p = std::make_unique<Patch>();
    const auto fresh = FieldImage(*p);
    EXPECT_FALSE(AssignMidiCcRoute(*p, 9, 120));
    EXPECT_FALSE(AssignMidiCcRoute(*p, 9, -1));
    EXPECT_FALSE(AssignMidiCcRoute(*p, 177, 5)) << "macro controls are not modulatable";
    EXPECT_FALSE(AssignMidiCcRoute(*p, 72, 5)) << "retired";
    EXPECT_FALSE(AssignMidiCcRoute(*p, kNoControl, 5));
    EXPECT_TRUE(FieldImage(*p) == fresh);
    // 119 is the highest number accepted; 120 and -1 were refused above.
    EXPECT_TRUE(AssignMidiCcRoute(*p, 9, 119));

    for (ModulationRoute& r : p->mod.route)
        r.enabled = true;
    // Slot 0 is back to defaults except for its random lock, which alone must rule it out. Control
    // 11 is used because a route already bound to the control would just be renumbered.
    p->mod.route[0] = ModulationRoute{};
    p->mod.route[0].random_locked = true;
    const auto full = FieldImage(*p);
    EXPECT_FALSE(AssignMidiCcRoute(*p, 11, 7)) << "every route is in use or random-locked";
    EXPECT_TRUE(FieldImage(*p) == full);
}
