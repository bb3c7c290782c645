/*
 * Checks which parts of a source patch CopyLockedSections carries into a generated one. Each test
 * sets locks on the source, copies into a fresh copy of the generated patch and compares records
 * or values with both originals. The cases go from everything locked and nothing locked to single
 * panels, shapes, controls, routes, lanes and macros. Negative checks matter as much as positive
 * ones, since copying too much would also be wrong.
 */
#include "VariationTestSupport.h"

#include "model/ControlAccess.h"
#include "model/EnvelopeRules.h"
#include "model/LockPanels.h"
#include "model/LockedSections.h"
#include "model/Locks.h"
#include "model/RandomPatch.h"
#include "model/RhythmLanes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::SameRecord;

namespace {

// Two unrelated random sounds: the current one and a freshly generated one.
struct Fixture {
    // Fixed seeds keep the two sounds the same on every run. The negative checks below need them
    // to differ in the compared parts.
    std::unique_ptr<Patch> source = std::make_unique<Patch>(RandomizePatch(11, Architecture::Hybrid));
    std::unique_ptr<Patch> generated = std::make_unique<Patch>(RandomizePatch(22, Architecture::Hybrid));

    // Leaves both originals untouched, so a test can add a lock and call it again to see the
    // effect of that lock alone.
    std::unique_ptr<Patch> Copied() const
    {
        auto out = std::make_unique<Patch>(*generated);
        CopyLockedSections(*source, *out);
        return out;
    }
};

} // namespace

TEST(CopyLockedSections, WholeSoundLockedGivesTheSource)
{
    Fixture f;
    f.source->lock.panel[kPanelWholeSound] = true;
    f.source->gain = 5.0f; // even values a sanitiser would change come over as they are
    EXPECT_TRUE(FieldImage(*f.Copied()) == FieldImage(*f.source));
}

TEST(CopyLockedSections, NothingLockedCopiesOnlyTheAlwaysCopiedParts)
{
    Fixture f;
    // These settings give the parts that are copied without a lock recognisable values, so that
    // leaving one out shows in the image.
    f.source->tempo.control[147] = 17;
    f.source->macro[2].present = true;
    f.source->macro[2].target[0].control = 9;
    f.source->performance.voice_limit = 3;
    f.source->mod.route[6].depth = 0.4f; // off but in use
    // Emptied so that the copy has to fill the stages itself, as EnsureReleaseStages does for the
    // expected patch.
    f.generated->release_stages = {};

    // Starts from the generated patch and adds just the parts that come over, so the full image
    // comparison also rejects extra copying.
    auto expected = std::make_unique<Patch>(*f.generated);
    expected->lock = f.source->lock;
    expected->tempo = f.source->tempo;
    for (int m = 0; m < kMacroCount; ++m)
        expected->macro[m] = f.source->macro[m];
    // Only the voice limit is taken from the performance settings; the rest stays generated.
    expected->performance.voice_limit = 3;
    EnsureReleaseStages(*expected);
    expected->mod.route[6] = f.source->mod.route[6];
    EXPECT_TRUE(FieldImage(*f.Copied()) == FieldImage(*expected));
}

TEST(CopyLockedSections, SourcePanelBringsItsLayerAndSectionLocks)
{
    Fixture f;
    // Differs from the generated Hybrid, so the architecture check can't pass by chance.
    f.source->architecture = Architecture::Fm;
    f.source->lock.panel[kPanelFmSource] = true;
    const auto out = f.Copied();
    const auto image = FieldImage(*out);
    const auto sourceImage = FieldImage(*f.source);
    EXPECT_EQ(out->architecture, Architecture::Fm);
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->mix.engine[kSlotFm]));
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->fm));
    EXPECT_EQ(out->hybrid.fm, f.source->hybrid.fm); // through the slot's mix lock
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->env)); // through the slot's shape lock
    // The panel covers its own slot only, so the subtractive layer must not come along.
    EXPECT_FALSE(SameRecord(*out, image, sourceImage, out->mix.engine[kSlotSubtractive]));
}

TEST(CopyLockedSections, ShapeLockCopiesEnvelopesAndCoveredControls)
{
    Fixture f;
    // Locks the shape of slot 0 only. The shared envelopes in env come over with it, while slot 1
    // keeps its generated ones.
    f.source->lock.shape[0] = true;
    const auto out = f.Copied();
    const auto image = FieldImage(*out);
    const auto sourceImage = FieldImage(*f.source);
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->mix.engine[0].amp_env));
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->mix.engine[0].filter_env));
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->env));
    EXPECT_FALSE(SameRecord(*out, image, sourceImage, out->mix.engine[1].amp_env));
}

TEST(CopyLockedSections, SingleControlsCopyValuesAndFullSetsCopyWholeEnvelopes)
{
    Fixture f;
    // Control 86 is the amp decay of slot 0. Locked alone it brings one number, so the attack and
    // even the decay curve stay generated.
    f.source->lock.control[86] = true;
    auto out = f.Copied();
    const EnvelopeParams& generatedAmp = f.generated->mix.engine[0].amp_env;
    EXPECT_EQ(out->mix.engine[0].amp_env.decay, f.source->mix.engine[0].amp_env.decay);
    EXPECT_EQ(out->mix.engine[0].amp_env.attack, generatedAmp.attack);
    EXPECT_EQ(out->mix.engine[0].amp_env.decay_curve, generatedAmp.decay_curve);

    // With 85 to 88 all locked the envelope counts as a whole, and the fields that stayed
    // generated above now come over too.
    for (int id = 85; id <= 88; ++id)
        f.source->lock.control[id] = true;
    out = f.Copied();
    EXPECT_TRUE(SameRecord(*out, FieldImage(*out), FieldImage(*f.source), out->mix.engine[0].amp_env));

    // Oscillator 2's wave comes along only when all four of its controls (161-164) are locked.
    f.source->classic.osc2_wave = ClassicWave::Triangle;
    // The two waves are set to different values, because random sounds might agree by chance.
    f.generated->classic.osc2_wave = ClassicWave::Pulse;
    // Three of the four locks must not be enough, which shows that the rule needs the full set.
    for (int id = 161; id <= 163; ++id)
        f.source->lock.control[id] = true;
    EXPECT_EQ(f.Copied()->classic.osc2_wave, ClassicWave::Pulse);
    f.source->lock.control[164] = true;
    EXPECT_EQ(f.Copied()->classic.osc2_wave, ClassicWave::Triangle);
}

TEST(CopyLockedSections, RoutesAimedAtLockedControlsComeBackWithTheirLfo)
{
    Fixture f;
    f.source->lock.control[10] = true;
    ModulationRoute& route = f.source->mod.route[4];
    route.enabled = true;
    // Lfo2 is stored at index 1, which is why lfo[1] must come over below and lfo[0] must not.
    route.source = ModSourceKind::Lfo2;
    route.destination = 10;
    f.generated->mod.route[4].enabled = true;
    // Aims elsewhere, so slot 4 can match only if the destination in the source is what counts.
    f.generated->mod.route[4].destination = 59;
    f.generated->mod.route[7].enabled = true;
    f.generated->mod.route[7].destination = 10; // a new route onto the locked control is taken back too
    const auto out = f.Copied();
    const auto image = FieldImage(*out);
    const auto sourceImage = FieldImage(*f.source);
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->mod.route[4]));
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->mod.route[7]));
    EXPECT_TRUE(SameRecord(*out, image, sourceImage, out->mod.lfo[1]));
    EXPECT_FALSE(SameRecord(*out, image, sourceImage, out->mod.lfo[0]));
}

TEST(CopyLockedSections, LockedLanesAndLockedMacrosSurvive)
{
    Fixture f;
    f.source->rhythm[3].random_locked = true; // not present, still kept
    f.source->rhythm[3].level = 0.11f;
    // The lane must land in slot 0, since the next line copies it from there.
    ASSERT_EQ(AddRhythmLane(f.generated->rhythm, true), 0);
    // Puts a present lane where the source has a locked but absent one, so the copy must overwrite
    // it and not merely fill a gap.
    f.generated->rhythm[3] = f.generated->rhythm[0];

    f.source->macro[3].target[0].control = 60; // a macro that is not present locks nothing...
    f.source->lock.control[180] = true;
    // Rules out a control lock as the reason for the match checked at the end, which leaves the
    // macro's target.
    ASSERT_FALSE(IsControlLocked(*f.source, 60));

    const auto out = f.Copied();
    EXPECT_TRUE(SameRecord(*out, FieldImage(*out), FieldImage(*f.source), out->rhythm[3]));
    EXPECT_EQ(GetControlValue(*out, 60), GetControlValue(*f.source, 60)); // ...but its targets come over
}

TEST(CopyLockedSections, ReleaseSwitchFollowsALockedReleaseControl)
{
    Fixture f;
    // The two slots hold opposite switches in both sounds. Only the FM release is locked, so FM
    // must read false from the source while additive keeps the generated true.
    f.source->release_stages.source[kSlotFm] = false;
    f.generated->release_stages.source[kSlotFm] = true;
    f.generated->release_stages.source[kSlotAdditive] = true;
    f.source->release_stages.source[kSlotAdditive] = false;
    f.source->lock.control[99] = true; // FM amp RELEASE
    const auto out = f.Copied();
    EXPECT_FALSE(out->release_stages.source[kSlotFm]);
    EXPECT_TRUE(out->release_stages.source[kSlotAdditive]);
}
