/*
 * Tests the handles that move related controls of several layers together: which controls form a
 * group, which macro stands in for it, and what a drag changes. The first two tests look at groups
 * and handle lookup on plain patches. The drag tests start from a sanitised reference, drag a copy
 * of it, and compare field images, so a stray change in any visited field fails them. Controls
 * that are meant to move are checked first, then set equal, so that the image comparison covers
 * the rest.
 */
#include "PatchFieldVisitor.h"
#include "VariationTestSupport.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/RelativeGroups.h"
#include "model/SanitizePatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::SanitisedPatch;

namespace {

// Keeps the order of the group, so the tests below check the order of the ids as well as their
// presence.
std::vector<ControlId> Ids(const RelativeControlGroup& g) { return {g.ids, g.ids + g.count}; }

// A weight of zero leaves that source out of the groups, which is how the tests choose the layers
// that are present.
void Hybrid(Patch& p, float sub, float fm, float add, float wave)
{
    p.architecture = Architecture::Hybrid;
    p.hybrid = {sub, fm, add, wave};
}

void SetMacroTargets(Patch& p, int m, std::initializer_list<ControlId> ids)
{
    RelativeMacro& macro = p.macro[m];
    // Starting from a default macro clears targets left by an earlier call. The list must fit the
    // target array, since the loop below does not check its length.
    macro = RelativeMacro{};
    macro.present = true;
    int i = 0;
    for (ControlId id : ids)
        macro.target[i++].control = id;
}

float Normalized(const Patch& p, ControlId id) { return ValueToNormalized(id, GetControlValue(p, id)); }

} // namespace

TEST(RelativeGroups, ContentsAndLabels)
{
    struct Case {
        std::string name;
        std::function<void(Patch&)> setup;
        int kind;
        std::vector<ControlId> ids;
        std::string label;
    };
    // An untouched Patch already counts as subtractive, so no setup is needed.
    const auto subtractive = [](Patch&) {};
    const auto subAndFm = [](Patch& p) { Hybrid(p, 0.6f, 0.4f, 0.0f, 0.0f); };
    const auto fmOnly = [](Patch& p) { p.architecture = Architecture::Fm; };
    const auto additiveWithWaveRoute = [](Patch& p) {
        p.architecture = Architecture::Additive;
        // The architecture alone would give only the additive layer; this route brings in the
        // wavetable layer, seen as controls 211 and 217 in the tails case.
        p.route.engine[3].enabled = true;
        p.route.engine[3].source = EngineSignalSource::WavetableAudio;
    };
    // The ids follow a pattern: layer controls of the first three slots lie 11 apart (attacks 85
    // and 96), a filter envelope control lies 6 above its amplitude counterpart (91 and 102), and
    // the FM operators lie 7 apart (21, 28, 35, 42). In the groups the shared envelope control
    // comes after the layers.
    const std::vector<Case> cases = {
        {"cutoffs, subtractive", subtractive, kGroupCutoffs, {89, 9}, "ALL CUTOFFS"},
        {"attacks, subtractive and fm", subAndFm, kGroupAttacks, {85, 96, 14, 91, 102, 21, 28, 35, 42},
         "ALL ATTACKS"},
        {"sustains, fm", fmOnly, kGroupSustains, {98, 16, 104, 23, 30, 37, 44}, "ALL SUSTAINS"},
        {"tails, additive with a wavetable route", additiveWithWaveRoute, kGroupTails, {110, 211, 17, 116, 217},
         "ALL TAILS"},
        {"cutoffs, hybrid", subAndFm, kGroupCutoffs, {89, 100, 9}, "ALL CUTOFFS"},
        {"width ignores the sources", subAndFm, kGroupWidth, {139}, "WIDTH"},
        {"unknown kind", subtractive, 5, {}, ""},
        {"negative kind", subtractive, -1, {}, ""},
    };
    for (const Case& c : cases) {
        Patch p;
        c.setup(p);
        const RelativeControlGroup g = BuildRelativeGroup(p, c.kind);
        EXPECT_EQ(Ids(g), c.ids) << c.name;
        EXPECT_EQ(std::string(g.label), c.label) << c.name;
    }
}

TEST(RelativeGroups, MacroMatchingAndHandleControls)
{
    Patch p;
    const RelativeControlGroup cutoffs = BuildRelativeGroup(p, kGroupCutoffs); // [89, 9]
    SetMacroTargets(p, 0, {89, 9, 10}); // one target too many
    SetMacroTargets(p, 1, {9, 89});     // same set in another order, but not present
    p.macro[1].present = false;
    SetMacroTargets(p, 3, {9, 89});
    SetMacroTargets(p, 5, {89, 9});
    // Macros 3 and 5 both hold the right set, and the lower index wins. The order of the targets
    // inside a macro does not matter.
    EXPECT_EQ(FindMacroMatchingGroup(p, cutoffs), 3);
    // Macro controls are numbered from 177, so macro 3 is control 180. Without the group flag the
    // next line gets the layer's own cutoff, although a macro matches.
    EXPECT_EQ(RelativeGroupControl(p, 0, true, kGroupCutoffs), 180);
    EXPECT_EQ(RelativeGroupControl(p, 0, false, kGroupCutoffs), 89);
    EXPECT_EQ(RelativeGroupControl(p, 0, true, kGroupAttacks), 85) << "no macro matches the attacks";
    // Slots 4 and 2 are not sounding in this subtractive patch, yet their ids are returned: this
    // lookup does not test whether a layer is present.
    EXPECT_EQ(RelativeGroupControl(p, 4, false, kGroupTails), 211);
    EXPECT_EQ(RelativeGroupControl(p, 2, false, kGroupSustains), 109);
    EXPECT_EQ(RelativeGroupControl(p, 1, true, kGroupWidth), 139);
    EXPECT_EQ(RelativeGroupControl(p, 3, false, kGroupAttacks), kNoControl);
    EXPECT_EQ(RelativeGroupControl(p, 0, false, 9), kNoControl);

    const RelativeControlGroup empty{};
    EXPECT_EQ(FindMacroMatchingGroup(p, empty), -1) << "every present macro has targets";
    // A present macro without targets equals the empty group, so the search now finds it; the
    // absent macros before it are passed over.
    SetMacroTargets(p, 6, {});
    EXPECT_EQ(FindMacroMatchingGroup(p, empty), 6);
}

TEST(RelativeGroups, DragMatchingAMacroMovesOnlyTheMacro)
{
    const auto reference = SanitisedPatch([](Patch& p) {
        Hybrid(p, 0.6f, 0.4f, 0.0f, 0.0f);
        SetMacroTargets(p, 2, {87, 98, 16, 93, 104, 23, 30, 37, 44}); // exactly "ALL SUSTAINS"
    });
    auto target = std::make_unique<Patch>(*reference);
    // Sustains follow the vertical movement, so the 0.3 across is ignored and the -0.25 raises the
    // normalised value of control 179, macro 2, by 0.25.
    DragRelativeGroup(*target, *reference, 0, true, kGroupSustains, 0.3f, -0.25f);
    EXPECT_NEAR(target->macro[2].amount, NormalizedToValue(179, Normalized(*reference, 179) + 0.25f), 1e-6f)
        << "a negative dy raises the macro";
    EXPECT_GT(target->macro[2].amount, reference->macro[2].amount);
    // Putting the amount back cancels the one expected change, so any difference left in the
    // images would be an unwanted one.
    target->macro[2].amount = reference->macro[2].amount;
    EXPECT_TRUE(FieldImage(*target) == FieldImage(*reference)) << "nothing but macro control 179 moved";
}

TEST(RelativeGroups, DragMovesTheHandlesOfPresentLayers)
{
    const auto reference = SanitisedPatch([](Patch& p) {
        Hybrid(p, 0.6f, 0.4f, 0.0f, 0.0f);
        // Switched off so that a cutoff drag has to show that it turns the filter on again.
        p.mix.engine[1].filter_enabled = false;
    });
    struct Case {
        std::string name;
        int slot;
        bool group;
        int kind;
        float dx, dy;
        std::vector<std::pair<ControlId, float>> moved; // control, normalised offset
    };
    // Attacks and tails take dx, sustains and width take -dy, and a cutoff handle takes dx for
    // cutoff and -dy for resonance. In the last cutoff case dx = -0.1 and dy = -0.05 therefore
    // give -0.1 and +0.05.
    const std::vector<Case> cases = {
        {"one attack", 0, false, kGroupAttacks, 0.1f, 0.4f, {{85, 0.1f}}},
        {"all attacks: layers and shared, not filter envelopes or operators", 0, true, kGroupAttacks, 0.1f, 0.4f,
         {{85, 0.1f}, {96, 0.1f}, {14, 0.1f}}},
        {"all sustains follow the vertical drag upwards", 1, true, kGroupSustains, 0.4f, 0.1f,
         {{87, -0.1f}, {98, -0.1f}, {16, -0.1f}}},
        {"one tail", 1, false, kGroupTails, -0.05f, 0.0f, {{99, -0.05f}}},
        {"width", 0, false, kGroupWidth, 0.3f, 0.1f, {{139, -0.1f}}},
        {"all cutoffs move layer cutoff and resonance, never the bus", 0, true, kGroupCutoffs, -0.1f, -0.05f,
         {{89, -0.1f}, {90, 0.05f}, {100, -0.1f}, {101, 0.05f}}},
        {"a slot that is not present", 2, false, kGroupAttacks, 0.1f, 0.1f, {}},
    };
    for (const Case& c : cases) {
        auto target = std::make_unique<Patch>(*reference);
        DragRelativeGroup(*target, *reference, c.slot, c.group, c.kind, c.dx, c.dy);
        auto expected = std::make_unique<Patch>(*reference);
        // Offsets apply to the normalised position and are converted back to a value, so one
        // offset means different amounts for different controls.
        for (const auto& [id, offset] : c.moved)
            SetControlValue(*expected, id, NormalizedToValue(id, Normalized(*reference, id) + offset));
        if (c.kind == kGroupCutoffs)
            expected->mix.engine[1].filter_enabled = true;
        SanitizePatch(*expected);
        // The tolerance grows with the value: about 0.00001 near zero and about 0.01 at 1000.
        for (const auto& [id, offset] : c.moved)
            EXPECT_NEAR(GetControlValue(*target, id), GetControlValue(*expected, id),
                        1e-5f * (1.0f + std::fabs(GetControlValue(*expected, id))))
                << c.name << ": control " << id;
        // Copying the expected values over removes the rounding differences just allowed, which
        // the exact image comparison would otherwise report.
        for (const auto& [id, offset] : c.moved)
            SetControlValue(*target, id, GetControlValue(*expected, id));
        EXPECT_TRUE(FieldImage(*target) == FieldImage(*expected)) << c.name << ": only the listed controls moved";
    }
}

TEST(RelativeGroups, CutoffHandleWithoutMovementLeavesTheFilterSwitch)
{
    const auto reference = SanitisedPatch([](Patch& p) { p.mix.engine[0].filter_enabled = false; });
    auto target = std::make_unique<Patch>(*reference);
    // A drag of zero must not count as a movement; otherwise touching the handle would switch the
    // filter on.
    DragRelativeGroup(*target, *reference, 0, false, kGroupCutoffs, 0.0f, 0.0f);
    EXPECT_TRUE(FieldImage(*target) == FieldImage(*reference));
    // One bad offset drops the whole drag: the valid dy of 0.2 must not move the resonance or flip
    // the switch either.
    DragRelativeGroup(*target, *reference, 0, false, kGroupCutoffs, std::nanf(""), 0.2f);
    EXPECT_TRUE(FieldImage(*target) == FieldImage(*reference)) << "an offset that is not a number";
}
