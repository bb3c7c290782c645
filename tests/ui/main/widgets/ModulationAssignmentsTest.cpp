// Assigning, editing, clearing and badging a control's modulation routes.
#include "ui/main/ModulationAssignments.h"

#include "model/ControlTable.h"
#include "model/MidiCcRoute.h"
#include "model/ModulationRouteUse.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// Runs the assignment functions on bare dsp::Patch values and checks the route records they leave
// behind. This helper finds a control whose descriptor marks it modulatable, with skip picking a
// later one, so the tests need no fixed control ids. AssignmentSlotsOf turns such a control into
// indexes into patch.mod.route, and the tests read or alter the records there directly. Calls that
// must change nothing are checked by comparing the patch byte for byte with a copy taken just
// before.
dsp::ControlId Modulatable(int skip = 0)
{
    for (int c = 0; c < dsp::kControlCount; ++c)
        if (const auto* d = dsp::FindControlDescriptor(static_cast<dsp::ControlId>(c)); d && d->modulatable)
            if (skip-- == 0)
                return static_cast<dsp::ControlId>(c);
    // ADD_FAILURE does not stop the test, so it runs on with control 0 but is already marked
    // failed.
    ADD_FAILURE();
    return 0;
}

int RoutesTo(const dsp::Patch& patch, dsp::ControlId id) { return static_cast<int>(AssignmentSlotsOf(patch, id).size()); }

TEST(AssignModulationRoute, DepthDependsOnTheSourceAndRepeatsKeepOneRoute)
{
    const auto id = Modulatable();
    for (int kind = 0; kind < 8; ++kind) {
        dsp::Patch patch{};
        ASSERT_EQ(AssignModulationRoute(patch, id, static_cast<std::uint8_t>(kind)), AssignOutcome::Mapped);
        // The reference stays bound to this slot, so the checks after the second assignment look
        // at the same record.
        auto& route = patch.mod.route[AssignmentSlotsOf(patch, id).at(0)];
        EXPECT_FLOAT_EQ(route.depth, kind == 0 ? 0.45f : 0.25f) << kind;
        // Both fields are moved off their defaults to show that a repeat resets them: for kind 0
        // the depth goes 0.45, 0.8, 0.45 and the bias ends at 0.
        route.depth = 0.8f;
        route.bias = 0.3f;
        ASSERT_EQ(AssignModulationRoute(patch, id, static_cast<std::uint8_t>(kind)), AssignOutcome::Mapped);
        EXPECT_EQ(RoutesTo(patch, id), 1) << kind;
        EXPECT_FLOAT_EQ(route.depth, kind == 0 ? 0.45f : 0.25f) << kind;
        EXPECT_EQ(route.bias, 0.0f);
    }
}

TEST(AssignModulationRoute, BypassedRouteIsOnlyReenabledAndAFullPatchIsLeftAlone)
{
    const auto id = Modulatable();
    dsp::Patch patch{};
    AssignModulationRoute(patch, id, 1);
    auto& route = patch.mod.route[AssignmentSlotsOf(patch, id)[0]];
    route.depth = 0.8f;
    // Toggling through the menu choice sets bypassed as well as clearing enabled, which is the
    // state the Reenabled outcome depends on here.
    ASSERT_TRUE(ApplyAssignmentChoice(patch, id, AssignmentSlotsOf(patch, id)[0], kToggleBypass));
    ASSERT_FALSE(route.enabled);
    EXPECT_EQ(AssignModulationRoute(patch, id, 1), AssignOutcome::Reenabled);
    EXPECT_TRUE(route.enabled);
    EXPECT_FALSE(route.bypassed);
    // The edited depth survives, unlike a repeat on an active route, which would put it back to
    // 0.25 for kind 1.
    EXPECT_FLOAT_EQ(route.depth, 0.8f);

    dsp::Patch full{};
    // The routes go to another control, so assigning to id finds nothing to reuse and has to look
    // for a free slot.
    const auto other = Modulatable(1);
    for (int kind = 0; kind < 7; ++kind)
        ASSERT_EQ(AssignModulationRoute(full, other, static_cast<std::uint8_t>(kind)), AssignOutcome::Mapped);
    // Seven kinds on one control fill seven routes; random-locked routes are not free either.
    for (int r = 7; r < dsp::kModulationRouteCount; ++r)
        full.mod.route[r].random_locked = true;
    const auto before = full;
    EXPECT_EQ(AssignModulationRoute(full, id, 7), AssignOutcome::NoFreeRoute);
    EXPECT_EQ(std::memcmp(&before, &full, sizeof full), 0);
}

TEST(ApplyAssignmentChoice, ItemsEditOnlyTheRouteStillAimedAtTheControl)
{
    const auto id = Modulatable();
    // Each case starts from a kind 0 route at depth 0.45, so a row showing 0.45 means the depth
    // was not touched. The depth and flags of the kRemove row are not compared, because its route
    // is no longer in use. Choice 9 matches no item and reports no change.
    const struct { int choice; bool changed; float depth; bool enabled; bool bypassed; bool inUse; } cases[] = {
        {kDepthQuarter, true, 0.25f, true, false, true}, {kDepthHalf, true, 0.5f, true, false, true},
        {kDepthFull, true, 1.0f, true, false, true},     {kInvertHalf, true, -0.5f, true, false, true},
        {kToggleBypass, true, 0.45f, false, true, true}, {kRemove, true, 0.25f, false, false, false},
        {kEditExpression, false, 0.45f, true, false, true}, {9, false, 0.45f, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        dsp::Patch patch{};
        AssignModulationRoute(patch, id, 0);
        const int slot = AssignmentSlotsOf(patch, id)[0];
        EXPECT_EQ(ApplyAssignmentChoice(patch, id, slot, c.choice), c.changed);
        const auto& route = patch.mod.route[slot];
        EXPECT_EQ(dsp::IsModulationRouteInUse(route), c.inUse);
        if (c.inUse) {
            EXPECT_FLOAT_EQ(route.depth, c.depth);
            EXPECT_EQ(route.enabled, c.enabled);
            EXPECT_EQ(route.bypassed, c.bypassed);
        }
        // A slot that now aims elsewhere, or lies outside the table, is left alone.
        const auto before = patch;
        // The slot index is the same but the control differs, as when a route is re-aimed while
        // its menu is open.
        EXPECT_FALSE(ApplyAssignmentChoice(patch, Modulatable(1), slot, c.choice));
        EXPECT_FALSE(ApplyAssignmentChoice(patch, id, 24, c.choice));
        EXPECT_FALSE(ApplyAssignmentChoice(patch, id, -1, c.choice));
        EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
    }
}

TEST(ClearModulationRoutes, ResetsEveryRouteToTheControlAndNoOther)
{
    const auto id = Modulatable(), other = Modulatable(1);
    dsp::Patch patch{};
    AssignModulationRoute(patch, id, 1);
    AssignModulationRoute(patch, id, 3);
    AssignModulationRoute(patch, other, 2);
    // One of the two routes is switched off first, so the clear has to deal with an enabled and a
    // disabled route.
    patch.mod.route[AssignmentSlotsOf(patch, id)[1]].enabled = false;
    ClearModulationRoutes(patch, id);
    EXPECT_EQ(RoutesTo(patch, id), 0);
    EXPECT_EQ(RoutesTo(patch, other), 1);
}

TEST(ControlBadge, LockThenTheStrongestKindOfModulation)
{
    const auto id = Modulatable();
    // Each part of the badge brings its own two leading spaces. With an LFO, a MIDI CC and an
    // expression route together just FXN is shown, MIDI stands for a CC route, and a star is the
    // weakest mark. LOCK comes in front of the mark instead of replacing it.
    const struct { bool lock; bool lfo; bool cc; bool expression; bool engine; const char* badge; } cases[] = {
        {false, false, false, false, false, ""},       {true, false, false, false, false, "  LOCK"},
        {true, true, false, false, false, "  LOCK  *"}, {false, false, true, false, false, "  MIDI"},
        {false, true, true, true, false, "  FXN"},      {false, false, false, false, true, "  *"}};
    for (const auto& c : cases) {
        dsp::Patch patch{};
        patch.lock.control[id] = c.lock;
        if (c.lfo)
            AssignModulationRoute(patch, id, 1);
        if (c.cc)
            dsp::AssignMidiCcRoute(patch, id, 74);
        if (c.expression) {
            // The last slot is written by hand, which keeps clear of the route assigned above at
            // the low end of the table.
            auto& route = patch.mod.route[dsp::kModulationRouteCount - 1];
            route.enabled = true;
            route.destination = id;
            route.source = dsp::ModSourceKind::Expression;
        }
        // A patch bay cable aimed at the control earns the same star as an ordinary modulation
        // route.
        if (c.engine) {
            patch.route.engine[0].enabled = true;
            patch.route.engine[0].control = id;
        }
        EXPECT_EQ(ControlBadge(patch, id), c.badge) << c.badge;
    }
}

} // namespace
} // namespace kestrune::desktop
