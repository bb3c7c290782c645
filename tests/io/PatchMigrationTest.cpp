/*
 * Reads patch texts marked with different versions and checks which migration steps took effect.
 * StepsByVersion feeds the same fields through ReadPatchText under each version number, so a
 * difference between two cases comes from the version alone. Its table says what each version
 * loses or has reset, and Expected turns that into the control id to look for. A second test
 * checks that the patches of the morph pair go through the same steps as the main one.
 */
#include "io/PatchMigration.h"

#include "io/PatchTextReader.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::io {
namespace {

using dsp::ControlId;
using dsp::kNoControl;

// Every migrated field set against what each step would produce.
std::string OldPatchText(const std::string& version)
{
    // Each old id appears in several kinds of place, so a step that missed one of them shows up.
    // Control 12 is the counter-check that no step may touch. The FM outputs are 0, 1, 1, 0,
    // unlike the 1, 0, 0, 0 that a reset leaves.
    return test::PatchTextOf(
        {
            "fm.op1.output=0", "fm.op2.output=1", "fm.op3.output=1", "fm.op4.output=0",
            "macro.0.present=1", "macro.0.target.0.control=185", "macro.0.target.1.control=198",
            "macro.0.target.2.control=202", "macro.0.target.3.control=225", "macro.0.target.4.control=12",
            "mod.route0.enabled=1", "mod.route0.destination=202", "mod.route1.enabled=1",
            "mod.route1.destination=185", "mod.route2.enabled=1", "mod.route2.destination=198",
            "mod.route3.enabled=1", "mod.route3.destination=225", "mod.route4.enabled=1",
            "mod.route4.destination=12", "route.engine0.control=198", "route.engine1.control=225",
            "rhythm.0.present=1", "rhythm.0.route0.destination=185", "rhythm.0.route1.destination=202",
            // Opposite to what the envelopes give: the shared one is not neutral, slot 0's is.
            "env.release_enabled=0", "mix.engine0.amp_env.release_enabled=1",
        },
        version);
}

struct MigrationCase {
    std::uint32_t version;
    bool filtersOff;
    bool fmOutputsReset;
    bool loses185, loses198, loses202, loses225;
    bool releaseStagesDerived;
};

// Gives the id that should remain after migration. For id 202 this is kNoControl at version 16 and
// 202 at version 17; an id outside the four, such as 12, comes back as it is.
ControlId Expected(ControlId id, const MigrationCase& c)
{
    const bool lost = (id == 185 && c.loses185) || (id == 198 && c.loses198) || (id == 202 && c.loses202)
        || (id == 225 && c.loses225);
    return lost ? kNoControl : id;
}

TEST(PatchMigration, StepsByVersion)
{
    // The cases sit on both sides of each step: 185 is lost at 13 and kept at 14, 198 and the FM
    // outputs change over between 15 and 16, 202 between 16 and 17, and 225 between 17 and 18.
    // Filters go off at version 3 but not at 0 or 13. Version 99 stands for a number above the
    // newest step and is read without any migration.
    const MigrationCase cases[] = {
        // version, filters off, FM outputs reset, loses 185/198/202/225, release stages derived
        {0, false, true, true, true, true, true, true},
        {3, true, true, true, true, true, true, true},
        {13, false, true, true, true, true, true, true},
        {14, false, true, false, true, true, true, true},
        {15, false, true, false, true, true, true, false},
        {16, false, false, false, false, true, true, false},
        {17, false, false, false, false, false, true, false},
        {18, false, false, false, false, false, false, false},
        {99, false, false, false, false, false, false, false},
    };
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        const dsp::Patch p = ReadPatchText(OldPatchText(std::to_string(c.version))).patch;
        // OldPatchText sets no filter key, so a filter that is off was switched off by the
        // migration.
        for (int slot : {0, 1, 2, 4})
            EXPECT_EQ(p.mix.engine[slot].filter_enabled, !c.filtersOff) << "slot " << slot;
        const bool outputs[4] = {p.fm.output[0], p.fm.output[1], p.fm.output[2], p.fm.output[3]};
        if (c.fmOutputsReset)
            EXPECT_TRUE(outputs[0] && !outputs[1] && !outputs[2] && !outputs[3]);
        else
            EXPECT_TRUE(!outputs[0] && outputs[1] && outputs[2] && !outputs[3]);

        const dsp::MacroTarget* t = p.macro[0].target;
        EXPECT_EQ(t[0].control, Expected(185, c));
        EXPECT_EQ(t[1].control, Expected(198, c));
        EXPECT_EQ(t[2].control, Expected(202, c));
        EXPECT_EQ(t[3].control, Expected(225, c));
        EXPECT_EQ(t[4].control, 12);
        EXPECT_EQ(p.mod.route[0].destination, Expected(202, c));
        EXPECT_EQ(p.mod.route[1].destination, Expected(185, c));
        EXPECT_EQ(p.mod.route[2].destination, Expected(198, c));
        EXPECT_EQ(p.mod.route[3].destination, Expected(225, c));
        EXPECT_EQ(p.mod.route[4].destination, 12);
        EXPECT_EQ(p.route.engine[0].control, Expected(198, c));
        EXPECT_EQ(p.route.engine[1].control, Expected(225, c));
        // Sanitising resets a lane route left without a destination, so only
        // whether the old id survived is certain.
        EXPECT_EQ(p.rhythm[0].route[0].destination == 185, Expected(185, c) == 185);
        EXPECT_EQ(p.rhythm[0].route[1].destination == 202, Expected(202, c) == 202);

        EXPECT_TRUE(p.release_stages.assigned);
        // Up to version 14 the flags are derived from the envelopes, giving env on and source 0
        // off. From 15 on the stored flags hold, 0 and 1, which is the exact opposite, so neither
        // outcome can pass for the other.
        EXPECT_EQ(p.release_stages.env, c.releaseStagesDerived);
        EXPECT_EQ(p.release_stages.source[0], !c.releaseStagesDerived);
    }
}

TEST(PatchMigration, MorphPatchesMigrateWithTheMainPatch)
{
    // At version 16 control 202 is dropped while FM outputs are kept, so one text shows both a
    // step that runs on a morph patch and one that is skipped.
    const std::string text = test::PatchTextOf(
        {"macro.0.present=1", "macro.0.target.0.control=202", "morph.a.macro.0.present=1",
         "morph.a.macro.0.target.0.control=202", "morph.b.fm.op1.output=0", "morph.b.fm.op2.output=1"},
        "16");
    const PatchDocument d = ReadPatchText(text);
    // The lines below dereference the pair, so the test has to stop here without one.
    ASSERT_TRUE(d.snapshots);
    EXPECT_EQ(d.patch.macro[0].target[0].control, kNoControl);
    EXPECT_EQ(d.snapshots->a.macro[0].target[0].control, kNoControl);
    EXPECT_FALSE(d.snapshots->b.fm.output[0]); // version 16 keeps FM outputs
    EXPECT_TRUE(d.snapshots->b.fm.output[1]);
}

} // namespace
} // namespace kestrune::io
