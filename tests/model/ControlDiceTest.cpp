/*
 * Exercises the dice that randomise a group of controls, from the lock rules up to a full roll. A
 * roll takes the mutator's value for a control where the mutator moved it and falls back to a
 * hash-based jitter where it did not; locked, tempo-synced and retired members stay as they are.
 * Results depend only on patch, group and seed, so the tests recompute the expected values with
 * MutatePatch and JitterControlValue and compare. Field images then show that nothing outside the
 * group moved.
 */
#include "PatchFieldVisitor.h"
#include "VariationTestSupport.h"

#include "model/ControlAccess.h"
#include "model/ControlDice.h"
#include "model/ControlTable.h"
#include "model/DiceRandom.h"
#include "model/Locks.h"
#include "model/Mutation.h"
#include "model/SanitizePatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::SanitisedPatch;

namespace {

// The first seed from `from` on whose jitter of `id` satisfies `want`.
std::uint64_t SeedWith(ControlId id, const std::function<bool(float)>& want, std::uint64_t from = 0)
{
    // The search has no upper limit, so the condition must be one that some jitter in [-1, 1) can
    // meet. It is deterministic: each run finds the same seed.
    for (std::uint64_t seed = from;; ++seed)
        if (want(JitterUnit(seed, id)))
            return seed;
}

} // namespace

TEST(ControlDice, RangedControlsAndGroupLocks)
{
    EXPECT_FALSE(HasRangedControl({}));
    const ControlId unranged[] = {72, 226, 400};
    EXPECT_FALSE(HasRangedControl(unranged));
    const ControlId group[] = {9, 10, 72, 11};
    EXPECT_TRUE(HasRangedControl(group));

    // One locked member out of three does not make the group locked, so the first toggle locks the
    // rest. The second clears all three, including 10, which was locked beforehand: the earlier
    // mix is not remembered.
    auto p = SanitisedPatch([](Patch& q) { q.lock.control[10] = true; });
    EXPECT_FALSE(IsGroupLocked(*p, group));
    const Patch locked = ToggleGroupLock(*p, group);
    EXPECT_TRUE(locked.lock.control[9] && locked.lock.control[10] && locked.lock.control[11]);
    EXPECT_FALSE(locked.lock.control[72]) << "a control that is not ranged is never touched";
    EXPECT_TRUE(IsGroupLocked(locked, group));
    const Patch unlocked = ToggleGroupLock(locked, group);
    EXPECT_FALSE(unlocked.lock.control[9] || unlocked.lock.control[10] || unlocked.lock.control[11]);
    EXPECT_FALSE(IsGroupLocked(unlocked, group));
    EXPECT_FALSE(IsGroupLocked(*p, unranged)) << "nothing ranged, nothing to lock";

    // The bus lock already covers the whole group, so the toggle acts as an unlock. Control 9 has
    // no flag of its own to clear and must not gain one.
    auto bus = SanitisedPatch([](Patch& q) { q.lock.bus_filter = true; });
    const Patch toggled = ToggleGroupLock(*bus, group);
    EXPECT_FALSE(toggled.lock.control[9]) << "already locked another way: an unlock clears only own flags";
}

TEST(ControlDice, WhichControlsMayChange)
{
    struct Case {
        std::string name;
        std::function<void(Patch&)> setup;
        ControlId id;
        bool may;
    };
    const auto none = [](Patch&) {};
    const auto macro1 = [](Patch& q) {
        q.macro[1].present = true;
        q.macro[1].target[4].control = 9;
    };
    // Id 178 belongs to macro[1]. A macro may change only while it is present, is not locked
    // itself and drives no locked control, since moving it would move that target as well.
    const std::vector<Case> cases = {
        {"a free control", none, 9, true},
        {"its own lock", [](Patch& q) { q.lock.control[9] = true; }, 9, false},
        {"a section lock", [](Patch& q) { q.lock.voice = true; }, 139, false},
        {"synced to the tempo", [](Patch& q) { q.tempo.control[147] = 5; }, 147, false},
        {"retired", none, 72, false},
        {"past the table", none, 300, false},
        {"macro not present", none, 178, false},
        {"present macro, free targets", macro1, 178, true},
        {"present macro with a locked target",
         [&](Patch& q) { macro1(q); q.lock.control[9] = true; }, 178, false},
        {"present macro locked itself", [&](Patch& q) { macro1(q); q.lock.control[178] = true; }, 178, false},
    };
    for (const Case& c : cases) {
        Patch p;
        c.setup(p);
        EXPECT_EQ(CanRandomizeControl(p, c.id), c.may) << c.name;
    }
}

TEST(ControlDice, JitterFollowsTheHashAndReflectsAtTheEnds)
{
    // PARTIALS at 48 with a small positive jitter reflects to a position that rounds back to 48,
    // so the stepped rule moves it down a step.
    {
        // The jitter shifts the position by less than 0.18 * 0.05 = 0.009, which is about 0.42 of
        // a step over the range of 47. That is too little to leave 48 by rounding, so only the
        // stepped rule can produce 47.
        auto p = SanitisedPatch([](Patch& q) { q.add.partials = 48; });
        const std::uint64_t seed = SeedWith(58, [](float u) { return u > 0.0f && u < 0.05f; });
        EXPECT_EQ(JitterControlValue(*p, 58, seed), 47.0f);
        const std::uint64_t up = SeedWith(137, [](float u) { return u < 0.0f && u > -0.05f; });
        EXPECT_EQ(JitterControlValue(*p, 137, up), 2.0f) << "UNISON at 1 pushed down moves up";
    }
    // SUSTAIN pushed past an end reflects: 0.95 + 0.18 * 0.9 = 1.112 gives 0.888, and
    // 0.05 - 0.18 * 0.9 = -0.112 gives 0.112.
    struct Reflection {
        float sustain;
        bool (*jitter)(float u);
        float (*expected)(float shifted);
    };
    // The bounds on u make sure the end is crossed: 0.95 + 0.18 * 0.5 = 1.04 and 0.05 - 0.18 * 0.5
    // = -0.04. SUSTAIN runs linearly from 0 to 1, so its position and value are the same number.
    const Reflection reflections[] = {
        {0.95f, [](float u) { return u > 0.5f; }, [](float n) { return 2.0f - n; }},
        {0.05f, [](float u) { return u < -0.5f; }, [](float n) { return -n; }},
    };
    for (const Reflection& r : reflections) {
        auto p = SanitisedPatch([&](Patch& q) { q.env.sustain = r.sustain; });
        const std::uint64_t seed = SeedWith(16, r.jitter);
        const float u = JitterUnit(seed, 16);
        EXPECT_FLOAT_EQ(JitterControlValue(*p, 16, seed), r.expected(r.sustain + 0.18f * u)) << r.sustain;
    }
    // Every control stays in its range; away from the ends the value is the shifted position.
    auto p = SanitisedPatch();
    for (int id = 0; id < kControlCount; ++id) {
        const ControlDescriptor* d = FindControlDescriptor(static_cast<ControlId>(id));
        if (d == nullptr)
            continue;
        for (std::uint64_t seed : {1ULL, 2ULL, 77ULL, 0xFFFFFFFFULL}) {
            const float v = JitterControlValue(*p, d->id, seed);
            EXPECT_GE(v, d->min) << id;
            EXPECT_LE(v, d->max) << id;
            // The shift is applied to the normalized position, not the value, so an exponential
            // control moves by a factor. With u = 0.5, a CUTOFF of 5200 Hz moves by 0.09 and
            // becomes 5200 * 1200^0.09, about 9840 Hz.
            const float n = ValueToNormalized(d->id, GetControlValue(*p, d->id)) + 0.18f * JitterUnit(seed, d->id);
            // Positions at or beyond an end reflect, and stepped controls round and may be pushed
            // a step, so the plain formula holds for neither.
            if (n > 0.0f && n < 1.0f && d->scale != ControlScale::Stepped) {
                EXPECT_FLOAT_EQ(v, NormalizedToValue(d->id, n)) << id;
            }
        }
    }
}

TEST(ControlDice, GroupRollTakesMutatedOrJitteredValuesAndNothingElse)
{
    const auto p = SanitisedPatch([](Patch& q) {
        q.fx.reverb_mix = 0.3f;
        q.lock.control[11] = true;  // locked member
        q.tempo.control[147] = 6;   // synced member
    });
    const ControlId group[] = {9, 10, 11, 147, 150, 153, 72};
    for (std::uint64_t seed : {1ULL, 8ULL, 1234567ULL}) {
        const Patch rolled = RandomizeControlGroup(*p, group, seed);
        // The roll mutates as if the patch were Hybrid, at amount 0.72. The reference must use the
        // same architecture, amount and seed, or its values would not match.
        Patch hybrid = *p;
        hybrid.architecture = Architecture::Hybrid;
        const Patch mutated = MutatePatch(hybrid, seed, 0.72f);
        EXPECT_EQ(GetControlValue(rolled, 9), GetControlValue(mutated, 9)) << "cutoff comes from the mutator";
        EXPECT_EQ(GetControlValue(rolled, 10), GetControlValue(mutated, 10));
        EXPECT_EQ(GetControlValue(rolled, 150), JitterControlValue(*p, 150, seed)) << "reverb size is jittered";
        EXPECT_EQ(GetControlValue(rolled, 153), JitterControlValue(*p, 153, seed));
        EXPECT_EQ(GetControlValue(rolled, 11), GetControlValue(*p, 11)) << "locked";
        EXPECT_EQ(GetControlValue(rolled, 147), GetControlValue(*p, 147)) << "synced to the tempo";

        // Putting back the four free controls must give the starting patch again. This also proves
        // that the Hybrid setting used for the mutation does not leak into the result.
        Patch restored = rolled;
        for (ControlId id : {9, 10, 150, 153})
            SetControlValue(restored, id, GetControlValue(*p, id));
        EXPECT_TRUE(FieldImage(restored) == FieldImage(*p)) << "only the group's free controls changed";
        EXPECT_TRUE(FieldImage(RandomizeControlGroup(*p, group, seed)) == FieldImage(rolled));
    }
}

TEST(ControlDice, GroupRollChangesSomethingWhenItCan)
{
    // The mutator rarely moves UNISON; when it leaves it, the roll jitters it, which always
    // moves a stepped control by at least one step.
    const auto p = SanitisedPatch([](Patch& q) { q.unison.voices = 4; });
    const ControlId group[] = {137};
    for (std::uint64_t seed = 1; seed <= 30; ++seed)
        EXPECT_NE(RandomizeControlGroup(*p, group, seed).unison.voices, 4u) << seed;

    // A section lock covers all four members, so there is nothing left to roll and the patch comes
    // back unchanged. A group with no ranged control ends the same way.
    const auto locked = SanitisedPatch([](Patch& q) { q.lock.voice = true; });
    const ControlId voice[] = {137, 138, 139, 140};
    EXPECT_TRUE(IsGroupLocked(*locked, voice));
    EXPECT_TRUE(FieldImage(RandomizeControlGroup(*locked, voice, 5)) == FieldImage(*locked));
    const ControlId unranged[] = {72, 76};
    EXPECT_TRUE(FieldImage(RandomizeControlGroup(*p, unranged, 5)) == FieldImage(*p));
}
