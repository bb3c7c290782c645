// The generated factory sound library: its base patches, the computed sounds, their
// expression routes, release stages and tags.
#include "io/FactoryLibrary.h"
#include "io/FactoryPatchBuilding.h"
#include "model/ModulationRouteUse.h"
#include "model/SanitizePatch.h"
#include "tests/io/FactoryTestSupport.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::io {
namespace {

// Returns a reference into the caller's vector, so the tests keep that vector in a local for as
// long as they use the sound. The first match wins. A missing name throws, which fails the test
// instead of handing back some other sound.
const FactorySound& Find(const std::vector<FactorySound>& sounds, std::string_view name)
{
    for (const FactorySound& sound : sounds)
        if (sound.name == name)
            return sound;
    throw std::out_of_range("no factory sound " + std::string(name));
}

// The four arguments are the stages only. The curves are compared too, against those
// FactoryEnvelope sets, so a sound with a curve of its own needs a separate check, as BLACK GLASS
// has for its release curve.
void ExpectEnvelope(const dsp::EnvelopeParams& env, float attack, float decay, float sustain, float release)
{
    test::ExpectEnvelopeEq(env, FactoryEnvelope(attack, decay, sustain, release));
}

TEST(FactoryLibrary, FmBasePatchIsOneOpenSineCarrier)
{
    const dsp::Patch p = MakeFmBasePatch();
    EXPECT_EQ(p.architecture, dsp::Architecture::Fm);
    EXPECT_FLOAT_EQ(p.gain, 0.22f);
    EXPECT_FLOAT_EQ(p.filter.cutoff, 18000.0f);
    EXPECT_EQ(p.filter.resonance + p.filter.drive + p.filter.keytrack + p.filter.env, 0.0f);
    EXPECT_EQ(p.unison.voices, 1u);
    // With no modulation between operators, no feedback, and a level only on the first operator, a
    // single plain carrier is left.
    for (float cell : p.fm.matrix)
        EXPECT_EQ(cell, 0.0f);
    EXPECT_FLOAT_EQ(p.fm.op[0].level, 1.0f);
    // Starts at 1 because operator 0 is the one that sounds. The message adds 1, so operators are
    // counted from 1 in the output.
    for (int op = 1; op < dsp::kFmOperatorCount; ++op)
        EXPECT_EQ(p.fm.op[op].level + p.fm.op[op].feedback, 0.0f) << "operator " << op + 1;
    EXPECT_EQ(p.fm.op[0].feedback, 0.0f);
    ExpectEnvelope(p.fm.op[0].env, 0.002f, 1.8f, 0.65f, 0.7f);
    EXPECT_FLOAT_EQ(p.fx.saturation, 0.025f);
    EXPECT_FLOAT_EQ(p.fx.warmth, 0.1f);
}

TEST(FactoryLibrary, LadderBassBasePatchIsAMonoLadderBass)
{
    const dsp::Patch p = MakeLadderBassBasePatch();
    const dsp::SourceLayer& layer = p.mix.engine[dsp::kSlotSubtractive];
    EXPECT_EQ(p.architecture, dsp::Architecture::Subtractive);
    EXPECT_FLOAT_EQ(p.gain, 0.25f);
    EXPECT_FLOAT_EQ(p.osc.saw, 0.74f);
    EXPECT_FLOAT_EQ(p.classic.osc2Tune, -12.0f);
    EXPECT_EQ(p.classic.osc2_wave, dsp::ClassicWave::Triangle);
    // The patch has two separate cutoffs: this one on the patch's own filter, and the ladder's on
    // the subtractive layer, which sits far lower at 380. A change to the bass tone belongs in the
    // layer.
    EXPECT_FLOAT_EQ(p.filter.cutoff, 24000.0f);
    EXPECT_EQ(layer.filter_model, dsp::FilterModel::Ladder);
    EXPECT_FLOAT_EQ(layer.filter_cutoff, 380.0f);
    EXPECT_FLOAT_EQ(layer.filter_amount, 0.38f);
    // The filter contour falls to 0.06 while the amplitude envelope holds at 0.7, so the tone
    // settles while the note stays up. Swapping the two would change the sound even though both
    // are valid envelopes.
    ExpectEnvelope(layer.filter_env, 0.001f, 0.22f, 0.06f, 0.16f);
    ExpectEnvelope(p.env, 0.003f, 0.24f, 0.7f, 0.18f);
    EXPECT_FLOAT_EQ(layer.drive, 0.2f);
    EXPECT_EQ(p.performance.voice_mode, dsp::VoiceMode::Monophonic);
    EXPECT_EQ(p.fx.delay_mix + p.fx.reverb_mix, 0.0f);
}

TEST(FactoryLibrary, WalnutIsTheSanitisedBassBase)
{
    const std::vector<FactorySound> sounds = BuildFactoryLibrary();
    dsp::Patch base = MakeLadderBassBasePatch();
    // Library sounds are sanitised when they are added, so the base must go through the same step
    // before the two can be compared.
    dsp::SanitizePatch(base);
    // Taken as a copy, since its release stages are overwritten before the comparison.
    dsp::Patch walnut = Find(sounds, "BASS / WALNUT").patch;
    walnut.release_stages = base.release_stages; // the finishing pass sets them for every sound
    EXPECT_EQ(test::FirstDifference(test::PatchOnlyText(walnut), test::PatchOnlyText(base)), "");
}

TEST(FactoryLibrary, ComputedEvolvingSounds)
{
    const std::vector<FactorySound> sounds = BuildFactoryLibrary();
    // The order matters, because the position in this array is the i in the formulas below.
    const char* const names[] = {"EVOLVE / BLUE HOUR", "EVOLVE / SLOW ORBIT", "EVOLVE / PAPER AURORA",
                                 "EVOLVE / TIDAL GLASS"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const dsp::Patch& p = Find(sounds, names[i]).patch;
        EXPECT_EQ(p.architecture, dsp::Architecture::Hybrid);
        EXPECT_FLOAT_EQ(p.hybrid.additive, 0.5f);
        // The partials run 20, 24, 28, 32 over the four sounds. The attack rises in the same way
        // from 0.6 in steps of 0.25 to 1.35, and the brightness from 3800 in steps of 600 to 5600.
        EXPECT_EQ(p.add.partials, 20u + 4u * static_cast<unsigned>(i));
        ExpectEnvelope(p.env, 0.6f + 0.25f * static_cast<float>(i), 2.0f, 0.8f, 2.8f);
        ExpectEnvelope(p.fm.op[0].env, 0.6f + 0.25f * static_cast<float>(i), 2.0f, 0.8f, 2.8f);
        // The second operator's envelope doesn't depend on i: it is the same in all four sounds,
        // unlike the first operator's, which follows the amplitude envelope.
        ExpectEnvelope(p.fm.op[1].env, 0.8f, 2.0f, 0.6f, 2.5f);
        EXPECT_FLOAT_EQ(p.fx.brightness, 3800.0f + 600.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(p.fm.matrix[1], 1.7f);
        EXPECT_EQ(p.unison.voices, 3u);
    }
}

TEST(FactoryLibrary, ComputedAtmospheres)
{
    const std::vector<FactorySound> sounds = BuildFactoryLibrary();
    struct Case {
        const char* name;
        dsp::Architecture architecture;
        float stretch;
        float reverbDecay;
        float brightness;
    };
    // Stretch grows by 0.012 and reverb decay by 0.6 from row to row, so the fourth row has 3 *
    // 0.012 = 0.036 and 5.5 + 3 * 0.6 = 7.3. Architecture and brightness follow no such step and
    // are listed for each sound.
    const Case cases[] = {
        {"ATMOS / DISTANT CHOIR", dsp::Architecture::Additive, 0.0f, 5.5f, 24000.0f},
        {"ATMOS / FROST WINDOW", dsp::Architecture::Hybrid, 0.012f, 6.1f, 24000.0f},
        {"ATMOS / LOW TIDE", dsp::Architecture::Hybrid, 0.024f, 6.7f, 2200.0f},
        {"ATMOS / AFTER THE RAIN", dsp::Architecture::Hybrid, 0.036f, 7.3f, 4000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dsp::Patch& p = Find(sounds, c.name).patch;
        EXPECT_EQ(p.architecture, c.architecture);
        EXPECT_NEAR(p.add.stretch, c.stretch, 1e-6);
        // The tolerance leaves room for rounding in stepped values. Near 7.3 it is about twenty
        // float steps, where EXPECT_FLOAT_EQ would allow four.
        EXPECT_NEAR(p.fx.reverb_decay, c.reverbDecay, 1e-5);
        EXPECT_FLOAT_EQ(p.fx.brightness, c.brightness);
        EXPECT_FLOAT_EQ(p.hybrid.additive, 0.64f);
        EXPECT_EQ(p.add.partials, 24u);
        ExpectEnvelope(p.env, 1.2f, 2.5f, 0.78f, 3.4f);
        EXPECT_FLOAT_EQ(p.fx.reverb_damping, 0.65f);
    }
}

TEST(FactoryLibrary, SpecifiedOriginalAndFmValues)
{
    // The references below point into this vector, so it has to live until the end of the test.
    const std::vector<FactorySound> sounds = BuildFactoryLibrary();
    const dsp::Patch& glass = Find(sounds, "BLACK GLASS").patch;
    EXPECT_EQ(glass.unison.voices, 5u);
    EXPECT_FLOAT_EQ(glass.fm.matrix[1], 2.3f);
    EXPECT_EQ(glass.add.partials, 22u);
    EXPECT_FLOAT_EQ(glass.env.release_curve, -0.58f);
    EXPECT_FLOAT_EQ(glass.fx.reverb_decay, 3.8f);

    const dsp::Patch& porcelain = Find(sounds, "FM / PORCELAIN").patch;
    EXPECT_FLOAT_EQ(porcelain.fm.op[1].ratio, 2.756f);
    EXPECT_FLOAT_EQ(porcelain.fm.op[2].ratio, 5.404f);
    EXPECT_FLOAT_EQ(porcelain.fm.matrix[2], 1.8f);
    ExpectEnvelope(porcelain.fm.op[0].env, 0.001f, 4.0f, 0.0f, 2.7f);
    ExpectEnvelope(porcelain.env, 0.001f, 3.6f, 0.03f, 2.8f);

    const dsp::Patch& amber = Find(sounds, "BASS / AMBER BITE").patch;
    EXPECT_FLOAT_EQ(amber.mix.engine[dsp::kSlotSubtractive].filter_resonance, 0.56f);
    EXPECT_FLOAT_EQ(amber.mix.engine[dsp::kSlotSubtractive].filter_env.decay, 0.28f);
    EXPECT_FLOAT_EQ(amber.env.sustain, 0.36f);
    const dsp::Patch& copper = Find(sounds, "BASS / DOUBLE COPPER").patch;
    EXPECT_EQ(copper.classic.osc2_wave, dsp::ClassicWave::Saw);
    EXPECT_FLOAT_EQ(copper.classic.osc2Fine, 5.5f);
}

// Holds just what differs from route to route. The source, mode, depth and enabled state are the
// same for each expected route and are checked directly in the loop.
struct ExpectedRoute {
    dsp::ControlId destination;
    const char* text;
};

TEST(FactoryLibrary, ExpressionRoutesAreValidAndOnlyWhereListed)
{
    // Destination 185 is driven at two speeds: over 8 beats in the evolving sounds and over 16 in
    // ATMOS / AFTER THE RAIN, which is why that row spells out its own route.
    const ExpectedRoute brightness8 = {185, "oscillate(0.25, beats(8))"};
    const ExpectedRoute shimmer16 = {62, "oscillate(0.15, beats(16))"};
    const std::vector<std::pair<const char*, std::vector<ExpectedRoute>>> cases = {
        {"EVOLVE / BLUE HOUR", {brightness8}},
        {"EVOLVE / SLOW ORBIT", {brightness8, {46, "oscillate(0.18, beats(16))"}}},
        {"EVOLVE / PAPER AURORA", {brightness8, {59, "oscillate(0.12, beats(16))"}}},
        {"EVOLVE / TIDAL GLASS", {brightness8}},
        {"ATMOS / DISTANT CHOIR", {shimmer16}},
        {"ATMOS / FROST WINDOW", {shimmer16}},
        {"ATMOS / LOW TIDE", {shimmer16}},
        {"ATMOS / AFTER THE RAIN", {shimmer16, {185, "oscillate(0.25, beats(16))"}}},
    };
    const std::vector<FactorySound> sounds = BuildFactoryLibrary();
    for (const FactorySound& sound : sounds) {
        SCOPED_TRACE(sound.name);
        // Stays empty for a sound that isn't listed, and then every one of its route slots must be
        // unused. This is what catches a route on a sound that should have none.
        std::vector<ExpectedRoute> expected;
        for (const auto& [name, routes] : cases)
            if (sound.name == name)
                expected = routes;
        for (int r = 0; r < dsp::kModulationRouteCount; ++r) {
            const dsp::ModulationRoute& route = sound.patch.mod.route[r];
            // Slot r is matched with entry r, so the order within a row counts. EVOLVE / SLOW
            // ORBIT lists two routes: slots 0 and 1 are compared with them, and from slot 2 on
            // nothing may be in use.
            if (static_cast<std::size_t>(r) >= expected.size()) {
                EXPECT_FALSE(dsp::IsModulationRouteInUse(route)) << "route " << r + 1;
                continue;
            }
            EXPECT_TRUE(route.enabled);
            EXPECT_EQ(route.source, dsp::ModSourceKind::Expression);
            EXPECT_EQ(route.destination, expected[r].destination);
            EXPECT_EQ(route.mode, dsp::ModMode::Transform);
            EXPECT_EQ(route.depth, 1.0f);
            EXPECT_TRUE(route.expression.valid);
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(route.expression.text, expected[r].text);
        }
    }
}

TEST(FactoryLibrary, EverySoundReleasesThroughTheSharedEnvelopeOnly)
{
    // The range-for keeps the returned vector alive for the whole loop, so no local is needed
    // here.
    for (const FactorySound& sound : BuildFactoryLibrary()) {
        SCOPED_TRACE(sound.name);
        const dsp::ReleaseStages& stages = sound.patch.release_stages;
        EXPECT_TRUE(stages.assigned);
        EXPECT_TRUE(stages.env);
        // No single source may have a release stage of its own, because the shared envelope alone
        // is to end the note.
        for (bool source : stages.source)
            EXPECT_FALSE(source);
        EXPECT_EQ(sound.snapshots, nullptr);
    }
}

TEST(FactoryLibrary, AddedSoundsAreSanitisedAndBare)
{
    std::vector<FactorySound> sounds;
    // Both settings are ones that sanitising must change: the gain of 5 comes back as 1, and the
    // retired architecture comes back as Hybrid.
    dsp::Patch loud;
    loud.gain = 5.0f;
    loud.architecture = dsp::Architecture::Retired;
    AddFactorySound(sounds, "LOUD", loud, kFmCollection, "too loud");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "LOUD");
    EXPECT_EQ(sounds[0].collection, "FM");
    EXPECT_EQ(sounds[0].description, "too loud");
    EXPECT_FLOAT_EQ(sounds[0].patch.gain, 1.0f);
    EXPECT_EQ(sounds[0].patch.architecture, dsp::Architecture::Hybrid);
    // Adding a sound sets no tags, even for the FM collection. The tags the list shows are given
    // to library sounds in a later step.
    EXPECT_TRUE(sounds[0].tags.empty());
    EXPECT_EQ(sounds[0].snapshots, nullptr);
}

TEST(FactoryLibrary, TagsFollowCollectionArchitectureAndName)
{
    using Tags = std::vector<std::string>;
    // The tags are the collection in lower case, the architecture word, then words drawn from the
    // name. Here the first two are both "fm", which is kept once.
    EXPECT_EQ(FactoryLibraryTags("FM", dsp::Architecture::Fm, "FM / POCKET BASS"), (Tags{"fm", "bass"}));
    EXPECT_EQ(FactoryLibraryTags("LADDER BASSES", dsp::Architecture::Subtractive, "BASS / WALNUT"),
              (Tags{"ladder basses", "subtractive", "bass", "warm", "mono"}));
    EXPECT_EQ(FactoryLibraryTags("FM", dsp::Architecture::Fm, "silk bass"), (Tags{"fm"})); // case-sensitive
    // A number that has no word of its own gives "unknown" rather than an error. Retired does have
    // a word, although no sound added through AddFactorySound keeps that architecture.
    EXPECT_EQ(FactoryLibraryTags("ORIGINALS", static_cast<dsp::Architecture>(9), "X"), (Tags{"originals", "unknown"}));
    EXPECT_EQ(ArchitectureTagWord(dsp::Architecture::Retired), "retired");
}

} // namespace
} // namespace kestrune::io
