/*
 * Pins down which controls and panels a lock in a patch reaches, by setting lock flags and
 * comparing complete sets of ids with literal ranges. The helpers turn per-id queries into sets,
 * so a control locked by mistake fails a case just as a missing one does. The main table gives a
 * fresh patch to each case and reads it through both the control query and the panel query. The
 * remaining tests cover ids without a live control, the panel-to-control mapping on its own, and
 * the function that picks the flag for a section.
 */
#include "model/ControlTable.h"
#include "model/LockPanels.h"
#include "model/Locks.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kestrune::dsp;

namespace {

// Ids from inclusive ranges; a single id is written {id, id}.
std::set<int> Ids(std::initializer_list<std::pair<int, int>> ranges)
{
    // Both ends count: {0, 3} gives 0, 1, 2 and 3. Overlapping ranges do no harm because the set
    // drops duplicates, while a range with its ends swapped silently adds nothing.
    std::set<int> ids;
    for (auto [lo, hi] : ranges)
        for (int id = lo; id <= hi; ++id)
            ids.insert(id);
    return ids;
}

// Asks about ids up to 299 rather than stopping at kControlCount, so an id with no live control
// that is wrongly reported as locked turns up in the set and breaks the comparison.
std::set<int> LockedControls(const Patch& p)
{
    std::set<int> ids;
    for (int id = 0; id < 300; ++id)
        if (IsControlLocked(p, static_cast<ControlId>(id)))
            ids.insert(id);
    return ids;
}

// A panel's own flag does not by itself put it in this set: the cases that set only
// kPanelModulation or kPanelKeyboard expect no held panel. The scan goes up to 29, past value 22,
// which PanelCoverage treats as covering nothing.
std::set<int> HeldPanels(const Patch& p)
{
    std::set<int> panels;
    for (int panel = 0; panel < 30; ++panel)
        if (IsPanelLocked(p, static_cast<LockPanel>(panel)))
            panels.insert(panel);
    return panels;
}

// Keeps the ids that have a descriptor, so gaps in the numbering stay out. The whole-sound case
// uses this set instead of literal ranges and therefore follows the control table when it changes.
std::set<int> LiveControls()
{
    std::set<int> ids;
    for (int id = 0; id < kControlCount; ++id)
        if (FindControlDescriptor(static_cast<ControlId>(id)) != nullptr)
            ids.insert(id);
    return ids;
}

// One row of the table: lock changes a default patch, and the two sets must then match exactly.
// Rows with an empty heldPanels still test something, namely that no panel becomes held.
struct LockCase {
    std::string name;
    std::function<void(Patch&)> lock;
    std::set<int> lockedControls;
    std::set<int> heldPanels;
};

} // namespace

TEST(Locks, EachLockProtectsExactlyItsControlsAndPanels)
{
    // Sections overlap on purpose. The subtractive and additive shape rows both contain 14 to 17,
    // the shared envelope, and 91 to 94 appear under both the subtractive filter and its shape. A
    // weight and its level lock as a pair: setting either 69 or 73 yields both. Moving a control
    // to another section therefore may mean changing several rows.
    const std::vector<LockCase> cases = {
        {"nothing locked", [](Patch&) {}, {}, {}},
        {"whole sound", [](Patch& p) { p.lock.panel[kPanelWholeSound] = true; }, LiveControls(),
         Ids({{0, 3}, {5, 21}})},
        {"space", [](Patch& p) { p.lock.space = true; },
         Ids({{129, 131}, {133, 135}, {141, 153}, {176, 176}, {185, 185}, {194, 197}, {219, 220}}),
         Ids({{6, 6}, {16, 19}})},
        {"motion", [](Patch& p) { p.lock.motion = true; }, Ids({{154, 157}, {186, 191}, {221, 222}}),
         Ids({{0, 3}})},
        {"voice", [](Patch& p) { p.lock.voice = true; }, Ids({{1, 1}, {14, 17}, {137, 140}}), {}},
        {"bus filter", [](Patch& p) { p.lock.bus_filter = true; }, Ids({{9, 13}}), {}},
        {"mixer", [](Patch& p) { p.lock.mixer = true; },
         Ids({{0, 0}, {69, 71}, {73, 75}, {77, 79}, {81, 83}, {129, 131}, {133, 135}, {204, 207}, {219, 220},
              {223, 223}}),
         Ids({{5, 5}, {11, 15}, {21, 21}})},
        {"subtractive level locks its weight", [](Patch& p) { p.lock.control[73] = true; }, Ids({{69, 69}, {73, 73}}),
         {}},
        {"subtractive weight locks its level", [](Patch& p) { p.lock.control[69] = true; }, Ids({{69, 69}, {73, 73}}),
         {}},
        {"wavetable weight locks its level", [](Patch& p) { p.lock.control[204] = true; },
         Ids({{204, 205}}), {}},
        {"subtractive filter", [](Patch& p) { p.lock.filter[0] = true; }, Ids({{77, 77}, {89, 95}}), {}},
        {"subtractive shape", [](Patch& p) { p.lock.shape[0] = true; }, Ids({{14, 17}, {85, 88}, {91, 94}}), {}},
        {"additive shape holds the shared envelope", [](Patch& p) { p.lock.shape[2] = true; },
         Ids({{14, 17}, {107, 110}, {113, 116}}), {}},
        {"subtractive source", [](Patch& p) { p.lock.source[0] = true; },
         Ids({{2, 8}, {158, 164}, {186, 187}}), {}},
        {"wavetable source", [](Patch& p) { p.lock.source[4] = true; },
         Ids({{202, 203}, {221, 222}, {225, 225}}), {}},
        {"wavetable filter", [](Patch& p) { p.lock.filter[4] = true; }, Ids({{206, 206}, {212, 218}, {224, 224}}),
         {}},
        {"fm mix", [](Patch& p) { p.lock.mix[1] = true; },
         Ids({{0, 0}, {70, 70}, {74, 74}, {78, 78}, {82, 82}, {130, 130}, {134, 134}}), {}},
        {"wavetable mix", [](Patch& p) { p.lock.mix[4] = true; },
         Ids({{0, 0}, {204, 207}, {219, 220}, {223, 223}}), {}},
        {"locked macro protects its targets",
         [](Patch& p) {
             // Control 179 belongs to macro 2, so locking it extends to what that macro drives.
             // Target 5 points at control 9, which gives the expected set {9, 179}.
             p.macro[2].present = true;
             p.macro[2].target[5].control = 9;
             p.lock.control[179] = true;
         },
         Ids({{9, 9}, {179, 179}}), {}},
        {"a locked macro that is not present protects nothing else",
         [](Patch& p) {
             // The same target and lock as in the row before, but present keeps its default.
             // Control 9 then stays out of the set, so a leftover target in an absent macro must
             // not lock anything.
             p.macro[2].target[5].control = 9;
             p.lock.control[179] = true;
         },
         Ids({{179, 179}}), {}},
        {"panel: all mix strips", [](Patch& p) { p.lock.panel[kPanelAllMixStrips] = true; },
         Ids({{0, 0}, {69, 71}, {73, 75}, {89, 89}, {100, 100}, {111, 111}, {129, 131}, {133, 135}, {146, 146},
              {149, 149}, {185, 185}, {194, 194}, {204, 205}, {212, 212}, {219, 220}, {223, 224}}),
         Ids({{11, 15}, {21, 21}})},
        {"panel: FM source", [](Patch& p) { p.lock.panel[kPanelFmSource] = true; },
         Ids({{18, 57}, {70, 70}, {74, 74}, {78, 78}, {82, 82}, {96, 106}, {130, 130}, {134, 134}, {188, 189},
              {198, 201}}),
         Ids({{12, 12}})},
        {"panel: additive source holds its strip only", [](Patch& p) { p.lock.panel[kPanelAdditiveSource] = true; },
         Ids({{58, 62}, {71, 71}, {75, 75}, {79, 79}, {83, 83}, {107, 117}, {131, 131}, {135, 135}, {190, 191}}),
         Ids({{13, 13}})},
        {"panel: wavetable source", [](Patch& p) { p.lock.panel[kPanelWavetableSource] = true; },
         Ids({{202, 225}}), Ids({{21, 21}})},
        {"panel: effects", [](Patch& p) { p.lock.panel[kPanelEffects] = true; },
         Ids({{141, 153}, {176, 176}, {185, 185}}), Ids({{16, 19}})},
        {"panel: subtractive strip holds no output levels",
         [](Patch& p) { p.lock.panel[kPanelSubtractiveStrip] = true; }, Ids({{69, 69}, {73, 73}, {89, 89}, {129, 129}, {133, 133}}),
         {}},
        {"panel: modulation", [](Patch& p) { p.lock.panel[kPanelModulation] = true; }, Ids({{154, 157}}), {}},
        {"panel: keyboard", [](Patch& p) { p.lock.panel[kPanelKeyboard] = true; }, Ids({{1, 1}}), {}},
        {"panels without controls",
         [](Patch& p) {
             for (LockPanel panel : {kPanelEngineRoutes, kPanelStepSequence, kPanelSpareSource, kPanelSpareStrip})
                 p.lock.panel[panel] = true;
         },
         {}, Ids({{14, 14}})}, // the spare strip is held through the spare source panel
    };
    for (const LockCase& c : cases) {
        // A new patch for each row keeps flags from one case out of the next.
        auto p = std::make_unique<Patch>();
        c.lock(*p);
        EXPECT_EQ(LockedControls(*p), c.lockedControls) << c.name;
        EXPECT_EQ(HeldPanels(*p), c.heldPanels) << c.name;
    }
}

TEST(Locks, RetiredAndUnknownIdsAreNeverLocked)
{
    auto p = std::make_unique<Patch>();
    p->lock.panel[kPanelWholeSound] = true;
    // Sets the flag of ids without a descriptor too, on top of the whole-sound lock. A false
    // answer below can then come only from the id itself, not from a flag that was left clear.
    for (int id = 0; id < kControlCount; ++id)
        p->lock.control[id] = true;
    for (ControlId id : {63, 72, 120, 136, 170, 193, 226, 300, 65535})
        EXPECT_FALSE(IsControlLocked(*p, id)) << id;
}

TEST(Locks, PanelCoverage)
{
    EXPECT_TRUE(PanelCoversControl(kPanelAllMixStrips, 89));
    EXPECT_TRUE(PanelCoversControl(kPanelAllMixStrips, 194));
    EXPECT_TRUE(PanelCoversControl(kPanelSubtractiveSource, 186)); // through the slot set
    // Control 188 is in the FM source row of the table above, so the subtractive panel must not
    // claim it through the slots.
    EXPECT_FALSE(PanelCoversControl(kPanelSubtractiveSource, 188));
    for (int id = 0; id < 300; ++id) {
        const auto c = static_cast<ControlId>(id);
        // Values 22 and 255 name no panel, and the query must answer false for them like it does
        // for the four panels without controls.
        for (LockPanel empty : {kPanelEngineRoutes, kPanelStepSequence, kPanelSpareSource, kPanelSpareStrip,
                                static_cast<LockPanel>(22), static_cast<LockPanel>(255)})
            EXPECT_FALSE(PanelCoversControl(empty, c)) << int(empty) << " " << id;
        // An id without a descriptor belongs to no panel, whichever panel is asked.
        if (FindControlDescriptor(c) == nullptr) {
            for (int panel = 0; panel < kLockPanelCount; ++panel)
                EXPECT_FALSE(PanelCoversControl(static_cast<LockPanel>(panel), c)) << panel << " " << id;
        }
    }
}

TEST(Locks, LockFlagForNamesTheSectionFlag)
{
    auto p = std::make_unique<Patch>();
    PatchLocks& lock = p->lock;
    // Engine numbers past the last one fall back to index 4, so 9 picks shape[4].
    EXPECT_EQ(&LockFlagFor(*p, 9, kLockKindShape, false), &lock.shape[4]);
    // With the last argument true, the filter kind leads to bus_filter whatever the engine, here 0
    // and 7. The source kind ignores that argument and still picks source[2].
    EXPECT_EQ(&LockFlagFor(*p, 0, kLockKindFilter, true), &lock.bus_filter);
    EXPECT_EQ(&LockFlagFor(*p, 7, kLockKindFilter, true), &lock.bus_filter);
    EXPECT_EQ(&LockFlagFor(*p, 1, kLockKindFilter, false), &lock.filter[1]);
    EXPECT_EQ(&LockFlagFor(*p, 2, kLockKindSource, true), &lock.source[2]);
    EXPECT_EQ(&LockFlagFor(*p, 2, kLockKindSpace, false), &lock.space);
    EXPECT_EQ(&LockFlagFor(*p, 2, kLockKindMotion, false), &lock.motion);
    EXPECT_EQ(&LockFlagFor(*p, 3, kLockKindMix, false), &lock.mix[3]);
    // Two fallbacks at once: the unknown kind 77 is handled as a mix lock, and engine 200 becomes
    // 4.
    EXPECT_EQ(&LockFlagFor(*p, 200, 77, false), &lock.mix[4]);

    // The result must refer to the flag inside the patch, not to a copy. Writing through it sets
    // shape[0], which covers 85 to 88, so control 85 reads as locked.
    LockFlagFor(*p, 0, kLockKindShape, false) = true; // toggling through the reference
    EXPECT_TRUE(IsControlLocked(*p, 85));
}
