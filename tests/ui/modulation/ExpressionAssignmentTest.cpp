// Opening and applying expression drafts against the routes of a real patch, as one table of
// cases, then the two text helpers the builder shares.
#include "engine/ExpressionCompiler.h"
#include "model/ControlTable.h"
#include "model/Patch.h"
#include "ui/modulation/ExpressionAssignment.h"
#include "ui/modulation/ExpressionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace kestrune::desktop {
namespace {

using dsp::ControlId;
using dsp::ModMode;
using dsp::ModSourceKind;
using dsp::Patch;
using Status = ExpressionApplyResult::Status;

// Exercises the two steps of an expression draft: Begin records the control and any route it
// already has, and Apply checks that record against the current patch, compiles the text and
// returns the route to store without writing it. Each table row prepares a patch, begins, edits
// the patch behind the draft and applies, so one loop covers target, slot choice, conflicts and
// compile errors. The small route builders fill chosen slots so that a row can tell which one was
// taken. The remaining tests cover the settings an existing route keeps, the reset of a record,
// and the text helpers.
constexpr ControlId kSaw = 3, kCutoff = 9, kResonance = 10, kMacro1 = 177;

// Searches upwards from id 0, so the lowest retired control is returned, or kNoControl when there
// is none.
ControlId RetiredControl()
{
    for (ControlId id = 0; id < dsp::kControlCount; ++id)
        if (dsp::IsRetiredControl(id))
            return id;
    return dsp::kNoControl;
}

// An applied expression route, as the patch keeps one.
void ExpressionRoute(Patch& p, int slot, ControlId to, const char* text, ModMode mode = ModMode::Transform)
{
    auto& r = p.mod.route[slot];
    // Starting from an empty route keeps settings from an earlier use of the slot, such as a lock
    // or a bias, out of the new one.
    r = {};
    r.enabled = true;
    r.source = ModSourceKind::Expression;
    r.destination = to;
    r.mode = mode;
    r.depth = 1.0f;
    r.expression = dsp::CompileExpression(text).program;
    // A failed assertion leaves only this helper, with the route already written; the calling test
    // records the failure and goes on.
    ASSERT_TRUE(r.expression.valid) << text;
}

// The source is left at its default, which is what makes this a route that Begin does not take for
// an expression.
void LfoRoute(Patch& p, int slot, ControlId to)
{
    auto& r = p.mod.route[slot];
    r = {};
    r.enabled = true;
    r.destination = to;
    r.depth = 0.4f;
}

// The defaults describe a fresh route: enabled, a transform, depth 1, neither locked nor bypassed.
// A row lists values only up to the last one that differs, and for a status other than kApplied
// only the status is compared.
struct Expected {
    int status;
    std::uint64_t slot = 0;
    bool enabled = true;
    ModMode mode = ModMode::Transform;
    float depth = 1.0f;
    bool randomLocked = false;
    bool bypassed = false;
};

struct Case {
    const char* what;
    std::function<void(Patch&)> setup;
    ControlId target;
    // -1 takes the control's lowest expression route if it has one, -2 asks for a new route
    // regardless, and 0 or more considers that slot alone.
    int preferredSlot;
    // After Begin: the target and slot the record holds (found when the slot is 0 or more).
    ControlId beginTarget;
    // -1 means that Begin found no route to edit, either because the target was refused or because
    // a new route will be made.
    int beginSlot;
    std::function<void(Patch&)> elsewhere; // edits made while the draft is open
    std::string text;
    Expected expected;
    // For a compile error, an empty message means that only the presence of a character position
    // is checked; for other results the text must match exactly, so empty means no message.
    const char* message = "";
};

TEST(ExpressionAssignment, BeginAndApplyAgainstThePatchRoutes)
{
    const auto none = [](Patch&) {};
    const auto onCutoffAt = [](int slot, const char* text, ModMode mode = ModMode::Transform) {
        // Captured by copy, because the returned function runs long after the parameters of this
        // call are gone.
        return [=](Patch& p) { ExpressionRoute(p, slot, kCutoff, text, mode); };
    };
    const auto allInUseOrLocked = [](Patch& p) {
        for (int i = 0; i < dsp::kModulationRouteCount; ++i)
            LfoRoute(p, i, kResonance);
        for (int i : {3, 11, 20}) {
            // The reset has to come before the lock, since an empty route would clear it again.
            // Slots 3, 11 and 20 end up free but locked, and all the others are in use.
            p.mod.route[i] = {};
            p.mod.route[i].random_locked = true; // free but protected
        }
    };
    // 1 + 255 = 256 characters, one over the limit. The trailing blanks count, although the
    // trimmed text would be just "x".
    const std::string longText = "x" + std::string(255, ' ');
    const Case cases[] = {
        {"no control: no draft", none, dsp::kNoControl, -1, dsp::kNoControl, -1, none, "x", {Status::kNoTarget}},
        {"a retired control has no descriptor", none, RetiredControl(), -1, dsp::kNoControl, -1, none, "x",
         {Status::kNoTarget}},
        {"a macro control is not modulatable", none, kMacro1, -1, dsp::kNoControl, -1, none, "x", {Status::kNoTarget}},
        {"a new route goes to the first free slot as a transform of depth 1", [](Patch& p) { LfoRoute(p, 0, kCutoff); },
         kCutoff, -1, kCutoff, -1, none, "x * 0.5", {Status::kApplied, 1}},
        {"the preferred slot only: route 5 is another control's, so a new route is made",
         [](Patch& p) {
             ExpressionRoute(p, 5, kResonance, "x");
             // This route is on the target, yet asking for slot 5 rules it out: Begin records -1,
             // and Apply picks slot 0, the lowest free one.
             ExpressionRoute(p, 9, kCutoff, "x * 2");
         },
         kCutoff, 5, kCutoff, -1, none, "x * 0.5", {Status::kApplied, 0}},
        {"with no preferred slot the lower of two routes is taken",
         [](Patch& p) {
             // Slot 12 is written before slot 7 to show that the slot number decides, not the
             // order in which the routes were made.
             ExpressionRoute(p, 12, kCutoff, "x * 2");
             ExpressionRoute(p, 7, kCutoff, "x * 3");
         },
         kCutoff, -1, kCutoff, 7, none, "x * 0.5", {Status::kApplied, 7}},
        {"slot -2 asks for a new route beside the control's own",
         [](Patch& p) { ExpressionRoute(p, 7, kCutoff, "x * 3"); }, kCutoff, -2, kCutoff, -1, none, "x * 0.5",
         {Status::kApplied, 0}},
        {"the preferred slot is taken when it holds this control's route",
         [](Patch& p) {
             // Without a preferred slot this lower route would win; asking for 12 selects the
             // other one.
             ExpressionRoute(p, 7, kCutoff, "x * 3");
             ExpressionRoute(p, 12, kCutoff, "x * 2");
         },
         kCutoff, 12, kCutoff, 12, none, "x * 0.5", {Status::kApplied, 12}},
        {"an LFO route on the control is not an expression", [](Patch& p) { LfoRoute(p, 0, kCutoff); }, kCutoff, 0,
         kCutoff, -1, none, "x", {Status::kApplied, 1}},
        {"bypassed elsewhere: still applied, and stays off", onCutoffAt(4, "x * 2"), kCutoff, -1, kCutoff, 4,
         [](Patch& p) {
             // Neither flag counts as a changed assignment. The result must carry the patch's
             // present flags, not those recorded by Begin, or applying would switch a bypassed
             // route back on.
             p.mod.route[4].enabled = false;
             p.mod.route[4].bypassed = true;
         },
         "x * 0.5", {Status::kApplied, 4, false, ModMode::Transform, 1.0f, false, true}},
        {"random-locked elsewhere: still applied, and stays locked", onCutoffAt(4, "x * 2"), kCutoff, -1, kCutoff, 4,
         [](Patch& p) { p.mod.route[4].random_locked = true; }, "x * 0.5",
         {Status::kApplied, 4, true, ModMode::Transform, 1.0f, true}},
        {"depth changed elsewhere", onCutoffAt(4, "x * 2"), kCutoff, -1, kCutoff, 4,
         [](Patch& p) { p.mod.route[4].depth = 0.5f; }, "x * 0.5", {Status::kAssignmentChanged},
         kAssignmentChangedMessage},
        {"expression changed elsewhere", onCutoffAt(4, "x * 2"), kCutoff, -1, kCutoff, 4,
         [](Patch& p) { ExpressionRoute(p, 4, kCutoff, "x * 3"); }, "x * 0.5", {Status::kAssignmentChanged},
         kAssignmentChangedMessage},
        {"route removed elsewhere", onCutoffAt(4, "x * 2"), kCutoff, -1, kCutoff, 4,
         [](Patch& p) { p.mod.route[4] = {}; }, "x * 0.5", {Status::kAssignmentChanged}, kAssignmentChangedMessage},
        {"every free route is random-locked", allInUseOrLocked, kSaw, -1, kSaw, -1, none, "x * 0.5",
         {Status::kNoFreeRoute}, kNoFreeRouteMessage},
        {"a free but random-locked route is skipped",
         [](Patch& p) {
             // Slot 0 is empty but locked and slot 1 is in use, so the new route lands in slot 2.
             p.mod.route[0].random_locked = true;
             LfoRoute(p, 1, kResonance);
         },
         kSaw, -1, kSaw, -1, none, "x", {Status::kApplied, 2}},
        {"256 characters do not compile", none, kCutoff, -1, kCutoff, -1, none, longText, {Status::kCompileError},
         "expression too long (255 characters maximum)"},
        {"a compile error carries the position", none, kCutoff, -1, kCutoff, -1, none, "x * (", {Status::kCompileError}},
        {"a shape is stored as a transform over an add route", onCutoffAt(2, "x * 2", ModMode::Add), kCutoff, -1,
         kCutoff, 2, none, "rampDown(0.5,2s)", {Status::kApplied, 2, true, ModMode::Transform}},
        {"a plain value keeps the route's absolute mode", onCutoffAt(2, "x * 2", ModMode::Absolute), kCutoff, -1,
         kCutoff, 2, none, "x * 0.5", {Status::kApplied, 2, true, ModMode::Absolute}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Patch patch;
        c.setup(patch);
        ExpressionAssignment assignment;
        assignment.Begin(patch, c.target, c.preferredSlot);
        EXPECT_EQ(assignment.target, c.beginTarget);
        EXPECT_EQ(assignment.slot, c.beginSlot);
        EXPECT_EQ(assignment.found, c.beginSlot >= 0);
        // The record must hold an exact copy of the route, since Apply later uses it to notice
        // edits made elsewhere.
        if (c.beginSlot >= 0) {
            EXPECT_EQ(std::memcmp(&assignment.route, &patch.mod.route[c.beginSlot], sizeof assignment.route), 0);
        }

        c.elsewhere(patch);
        // Both copies are taken after the outside edits, so the comparisons below show what Apply
        // alone changed.
        const Patch before = patch;
        const ExpressionAssignment record = assignment;
        const ExpressionApplyResult result = assignment.Apply(patch, c.text);
        EXPECT_EQ(std::memcmp(&patch, &before, sizeof patch), 0) << "the patch is only read";
        EXPECT_EQ(std::memcmp(&assignment, &record, sizeof record), 0) << "applying keeps the record";

        // A wrong status ends the whole test, so the rows after it are not run.
        ASSERT_EQ(result.status, c.expected.status) << result.message;
        if (result.status == Status::kCompileError) {
            // The compiler's own error text must come through unchanged.
            EXPECT_EQ(result.message, dsp::CompileExpression(c.text).error);
            if (*c.message != '\0')
                EXPECT_EQ(result.message, c.message);
            else
                EXPECT_NE(result.message.find(" (at character "), std::string::npos) << result.message;
        } else {
            EXPECT_EQ(result.message, c.message);
        }
        if (result.status != Status::kApplied) {
            // A refused draft must hand back a default route, leaving nothing half built that a
            // caller could store.
            const dsp::ModulationRoute empty;
            EXPECT_EQ(std::memcmp(&result.route, &empty, sizeof empty), 0) << "the empty route";
            continue;
        }
        const auto& r = result.route;
        EXPECT_EQ(result.slot, c.expected.slot);
        EXPECT_EQ(r.source, ModSourceKind::Expression);
        EXPECT_EQ(r.destination, c.target);
        EXPECT_EQ(r.enabled, c.expected.enabled);
        // A shape such as rampDown turns an Add route into a transform, while "x * 0.5" leaves an
        // Absolute route as it was.
        EXPECT_EQ(r.mode, c.expected.mode);
        EXPECT_EQ(r.depth, c.expected.depth);
        // No row sets a bias, so zero is right for new and existing routes alike.
        EXPECT_EQ(r.bias, 0.0f);
        EXPECT_EQ(r.random_locked, c.expected.randomLocked);
        EXPECT_EQ(r.bypassed, c.expected.bypassed);
        const auto compiled = dsp::CompileExpression(c.text).program;
        EXPECT_EQ(std::memcmp(&r.expression, &compiled, sizeof compiled), 0) << "the compiled draft";
    }
}

TEST(ExpressionAssignment, AnExistingRouteKeepsItsOtherSettings)
{
    Patch patch;
    ExpressionRoute(patch, 6, kSaw, "x * 2", ModMode::Add);
    auto& r = patch.mod.route[6];
    // These values differ from what the helper writes (a depth of -0.3 against 1, for example), so
    // a route rebuilt from scratch would be noticed.
    r.curve = dsp::ModCurve::Squared;
    r.cc = 74;
    r.depth = -0.3f;
    r.bias = 0.125f;
    r.slew = 0.05f;
    r.slew_division = 9;
    ExpressionAssignment assignment;
    // Begin has to follow the edits above: a depth changed after it would make Apply answer
    // kAssignmentChanged.
    assignment.Begin(patch, kSaw, -1);
    const auto result = assignment.Apply(patch, "x * 0.5");
    ASSERT_EQ(result.status, Status::kApplied);
    EXPECT_EQ(result.route.curve, dsp::ModCurve::Squared);
    EXPECT_EQ(result.route.cc, 74);
    EXPECT_EQ(result.route.depth, -0.3f);
    EXPECT_EQ(result.route.bias, 0.125f);
    EXPECT_EQ(result.route.slew, 0.05f);
    EXPECT_EQ(result.route.slew_division, 9);
    EXPECT_EQ(result.route.mode, ModMode::Add);

    // The patch still holds the route in slot 6, so the kNoTarget below comes from the cleared
    // record and not from the patch.
    assignment.Reset();
    EXPECT_EQ(assignment.target, dsp::kNoControl);
    EXPECT_EQ(assignment.slot, -1);
    EXPECT_FALSE(assignment.found);
    EXPECT_EQ(assignment.Apply(patch, "x").status, Status::kNoTarget);
}

TEST(ExpressionText, TrimmingAndIdentities)
{
    // An identity is judged by its spelling, not its value: after trimming, only nothing, "x" or
    // "input" in lower case counts here. "x*1" gives the same value but is not one.
    struct Row {
        const char* text;
        const char* trimmed;
        bool identity;
    };
    const Row rows[] = {
        {"  x \n", "x", true},
        {"\t\r\n", "", true},
        {"", "", true},
        {"  input  ", "input", true},
        {"X", "X", false},
        {"x*1", "x*1", false},
        {"Input", "Input", false},
        {" x * 2 ", "x * 2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TrimExpressionText(row.text), row.trimmed);
        // The helper gets the untrimmed text, so it has to ignore the surrounding blanks itself.
        EXPECT_EQ(IsIdentityExpression(row.text), row.identity);
    }
}

} // namespace
} // namespace kestrune::desktop
