// The built-in modelling instruments: their identities, recipes, sounds, gestures
// and expression routes, how a sound is recognised, and each one played and saved.
#include "io/ModellingInstruments.h"

#include "io/ModellingInstrumentBuilding.h"
#include "io/PatchFile.h"
#include "io/PatchTextWriter.h"
#include "model/RelativeMacro.h"
#include "model/SanitizePatch.h"
#include "tests/io/FactoryTestSupport.h"
#include "tests/io/NotePlayback.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::io {
namespace {

// Holds the built-in instruments against tables of literal values. A position from 0 to 8, the
// picker order, is the key shared by the list, the identity table and the later rows, so moving an
// instrument shifts what the tables are compared with. The tests go from names and recipes to
// layers, envelopes, operators and gestures, then recognise, save, reopen and play the sounds. The
// list is read through const references, so a test that alters a sound works on its own copy. A
// position outside the list throws here instead of reading past the end.
const ModellingInstrument& Instrument(int position) { return ModellingInstruments().at(position); }

// Clears the whole field before copying, so no bytes of a longer old name stay behind the new one.
// The name must leave room for its closing zero within kMacroNameBytes.
void SetMacroName(dsp::Patch& patch, int slot, const char* name)
{
    std::memset(patch.macro[slot].name, 0, dsp::kMacroNameBytes);
    std::strcpy(patch.macro[slot].name, name);
}

// What sets one instrument apart. Values shared by the sustained or by the fading ones are chosen
// from the flag in the tests, such as a release of 1.2 against 3.0.
struct Identity {
    const char* id;
    const char* name;
    const char* family;
    bool sustained;
    dsp::Architecture architecture;
    bool layerOn[3]; // subtractive, FM, additive
    float gain;
    // In macro slot order: entry g is the label of control 177 + g and the tail of macro g's name.
    const char* gestures[4];
};

using A = dsp::Architecture;
// Rows must keep the picker order, since they are matched by index and not by id.
constexpr Identity kIdentities[] = {
    {"nylon_string", "Nylon string", "Plucked strings", false, A::Hybrid, {true, true, true}, 0.24f,
     {"Pluck", "Softness", "Damping", "Body"}},
    {"harp", "Harp", "Plucked strings", false, A::Hybrid, {true, true, true}, 0.2f,
     {"Touch", "Ring", "Warmth", "Damping"}},
    {"cello", "Cello", "Bowed strings", true, A::Hybrid, {true, false, true}, 0.21f,
     {"Pressure", "Attack", "Warmth", "Movement"}},
    {"trumpet", "Trumpet", "Brass", true, A::Hybrid, {true, true, false}, 0.24f,
     {"Breath", "Bite", "Roundness", "Expression"}},
    {"horn", "Horn", "Brass", true, A::Hybrid, {true, true, false}, 0.24f,
     {"Breath", "Bloom", "Roundness", "Expression"}},
    {"flute", "Flute", "Woodwinds", true, A::Hybrid, {true, true, false}, 0.24f,
     {"Breath", "Air", "Softness", "Movement"}},
    {"clarinet", "Clarinet", "Woodwinds", true, A::Hybrid, {true, true, true}, 0.2f,
     {"Reed", "Breath", "Air", "Articulation"}},
    {"marimba", "Marimba", "Struck instruments", false, A::Fm, {false, true, false}, 0.28f,
     {"Hardness", "Material", "Ring", "Damping"}},
    {"bell", "Bell", "Struck instruments", false, A::Fm, {false, true, false}, 0.28f,
     {"Hardness", "Material", "Ring", "Damping"}},
};

TEST(ModellingInstruments, NineInstrumentsInPickerOrderWithTheirRecipes)
{
    ASSERT_EQ(ModellingInstruments().size(), 9u);
    for (int position = 0; position < 9; ++position) {
        const Identity& expected = kIdentities[position];
        const ModellingInstrument& instrument = Instrument(position);
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(instrument.id, expected.id);
        EXPECT_EQ(instrument.name, expected.name);
        EXPECT_EQ(instrument.family, expected.family);
        EXPECT_EQ(instrument.document.name, expected.name);
        EXPECT_EQ(instrument.document.tags, (std::vector<std::string>{"Modelling", expected.family, "Instrument"}));
        EXPECT_FALSE(instrument.document.snapshots);

        const ModelRecipe& recipe = instrument.recipe;
        EXPECT_EQ(recipe.name, expected.name);
        EXPECT_EQ(recipe.patch, std::string(expected.id) + ".kestrune");
        EXPECT_EQ(recipe.description, instrument.description);
        EXPECT_EQ(recipe.note, expected.sustained
                                   ? "Hold a note to sustain it. Play softly or firmly to change the tone."
                                   : "Each note rings and fades. Play softly or firmly to change the attack.");
        // Stops here if the count is off, since sections[0] is read next and begin() + 1 is taken
        // further down.
        ASSERT_EQ(recipe.sections.size(), 2u);
        const ModelSection& playing = recipe.sections[0];
        EXPECT_EQ(playing.title, "PLAYING");
        EXPECT_EQ(playing.description, "Shape the instrument with four connected gestures.");
        ASSERT_EQ(playing.controls.size(), 4u);
        for (int g = 0; g < 4; ++g) {
            const ModelControl& control = playing.controls[g];
            // Recipe and sound must agree on this text, because it is how a control finds its
            // macro: for the horn and g = 1, control 178 and macro slot 1 both carry Horn / Bloom.
            const std::string macroName = std::string(expected.name) + " / " + expected.gestures[g];
            EXPECT_EQ(control.id, 177 + g);
            EXPECT_EQ(control.label, expected.gestures[g]);
            EXPECT_EQ(control.macroName, macroName);
            const dsp::RelativeMacro& macro = instrument.document.patch.macro[g];
            EXPECT_TRUE(macro.present);
            EXPECT_STREQ(macro.name, macroName.c_str());
            EXPECT_EQ(macro.amount, 0.0f);
        }
        for (int slot = 4; slot < dsp::kMacroCount; ++slot)
            EXPECT_FALSE(instrument.document.patch.macro[slot].present);
        // The controls here are plain ids, so their macro names must be empty. The whole list is
        // compared, which fixes the wording and the order too, the same for all nine.
        const std::vector<ModelSection> space = {
            {"SPACE",
             "Set the output and the room around the instrument.",
             {{0, "Output", "Final level, keeping the instrument's internal balance.", ""},
              {149, "Room", "Amount of shared room around the instrument.", ""},
              {150, "Size", "Size of the shared room.", ""}}}};
        EXPECT_EQ(std::vector<ModelSection>(recipe.sections.begin() + 1, recipe.sections.end()), space);
    }
}

TEST(ModellingInstruments, SoundsPlayTheirLayersThroughCutoffTrackingRoutes)
{
    constexpr dsp::ControlId kLayerCutoff[] = {89, 100, 111};
    for (int position = 0; position < 9; ++position) {
        const Identity& expected = kIdentities[position];
        const dsp::Patch& p = Instrument(position).document.patch;
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(p.architecture, expected.architecture);
        EXPECT_FLOAT_EQ(p.gain, expected.gain);
        EXPECT_FLOAT_EQ(p.fx.reverb_mix, expected.sustained ? 0.1f : 0.12f);
        EXPECT_FLOAT_EQ(p.env.release, expected.sustained ? 1.2f : 3.0f);
        // Counts routes apart from slots, since routes are packed without gaps. The cello has
        // layers 0 and 2 on: route 0 goes to 89 and route 1, not route 2, goes to 111.
        int route = 0;
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(p.mix.engine[slot].enabled, expected.layerOn[slot]) << "layer " << slot;
            if (!expected.layerOn[slot])
                continue;
            const dsp::ModulationRoute& r = p.mod.route[route++];
            EXPECT_TRUE(r.enabled);
            EXPECT_EQ(r.source, dsp::ModSourceKind::Expression);
            EXPECT_EQ(r.destination, kLayerCutoff[slot]);
            EXPECT_EQ(r.mode, dsp::ModMode::Transform);
            EXPECT_EQ(r.depth, 1.0f);
            EXPECT_TRUE(r.expression.valid);
            EXPECT_STREQ(r.expression.text, p.mod.route[0].expression.text);
        }
        for (; route < dsp::kModulationRouteCount; ++route)
            EXPECT_FALSE(p.mod.route[route].enabled) << "route " << route;
        EXPECT_FALSE(p.mix.engine[dsp::kSlotWavetable].enabled);
        EXPECT_EQ(p.hybrid.wavetable, 0.0f);
    }
}

// The base every instrument starts from, seen where no builder changes it.
TEST(ModellingInstruments, BaseSoundShowsWhereBuildersLeaveIt)
{
    // No instrument departs from the values below, so a builder that begins to change one fails
    // here under its instrument's name.
    for (const ModellingInstrument& instrument : ModellingInstruments()) {
        const dsp::Patch& p = instrument.document.patch;
        SCOPED_TRACE(instrument.name);
        EXPECT_EQ(p.quality, dsp::Quality::Factor2);
        EXPECT_FLOAT_EQ(p.velocity_sensitivity, 0.72f);
        EXPECT_FLOAT_EQ(p.osc.drift_cents, 0.12f);
        EXPECT_FLOAT_EQ(p.filter.cutoff, 22000.0f);
        EXPECT_FLOAT_EQ(p.filter.resonance, 0.02f);
        EXPECT_EQ(p.filter.keytrack + p.filter.env + p.filter.drive, 0.0f);
        EXPECT_EQ(p.unison.voices, 1u);
        EXPECT_EQ(p.unison.detune, 0.0f);
        EXPECT_FALSE(p.fx.saturation_enabled || p.fx.tone_enabled || p.fx.chorus_enabled || p.fx.delay_enabled);
        EXPECT_TRUE(p.fx.reverb_enabled);
        EXPECT_FLOAT_EQ(p.fx.reverb_size, 0.38f);
        EXPECT_FLOAT_EQ(p.fx.reverb_decay, 1.1f);
        EXPECT_FLOAT_EQ(p.fx.reverb_damping, 0.62f);
        EXPECT_FLOAT_EQ(p.fx.warmth, 0.04f);
        EXPECT_EQ(p.performance.voice_limit, 8);
        // The fourth operator is silent in all nine sounds, so its envelope still shows what the
        // base gives an operator.
        const dsp::FmOperator& fourth = p.fm.op[3];
        EXPECT_EQ(fourth.level, 0.0f);
        EXPECT_FLOAT_EQ(fourth.env.release, 3.0f);
        EXPECT_FLOAT_EQ(fourth.env.attack_curve, -0.25f);
        EXPECT_EQ(p.fm.matrix[3] + p.fm.matrix[4] + p.fm.matrix[15], 0.0f);
        // The wavetable slot is switched off in each instrument, so its settings still show the
        // base of a source layer.
        const dsp::SourceLayer& wavetable = p.mix.engine[dsp::kSlotWavetable];
        EXPECT_FLOAT_EQ(wavetable.filter_cutoff, 12000.0f);
        EXPECT_FLOAT_EQ(wavetable.reverb_send, 0.65f);
        EXPECT_FALSE(wavetable.delay_send_enabled);
        EXPECT_FLOAT_EQ(wavetable.amp_env.release, 0.2f);
        EXPECT_FLOAT_EQ(wavetable.amp_env.attack_curve, -0.25f);
        EXPECT_TRUE(p.release_stages.assigned && p.release_stages.env);
        // Slots 0 to 3 are set on; the closing sanitise turns the spare slot 3 off again.
        for (int slot = 0; slot < dsp::kSourceSlotCount; ++slot)
            EXPECT_EQ(p.release_stages.source[slot], slot < dsp::kSlotSpare) << "slot " << slot;
    }
}

// One layer of one instrument. The filter envelope's attack and sustain have no field, as they are
// 0.002 and 0 in each layer.
struct LayerRow {
    int position;
    int slot;
    float attack, decay, sustain, release;
    float filterDecay, filterRelease, cutoffHz, amount;
};

// Nineteen rows, one for each layer that kIdentities switches on; a new layer needs a row or its
// values go unchecked. In each row the filter release equals the amplitude release, and sustain is
// zero just for the plucked and struck instruments.
constexpr LayerRow kLayers[] = {
    {0, 0, 0.002f, 1.4f, 0.0f, 0.22f, 0.3f, 0.22f, 2800.0f, 0.25f},
    {0, 1, 0.001f, 0.38f, 0.0f, 0.12f, 0.12f, 0.12f, 6200.0f, 0.18f},
    {0, 2, 0.003f, 1.1f, 0.0f, 0.24f, 0.45f, 0.24f, 4200.0f, 0.22f},
    {1, 0, 0.003f, 2.2f, 0.0f, 0.65f, 0.55f, 0.65f, 4000.0f, 0.12f},
    {1, 1, 0.002f, 0.55f, 0.0f, 0.25f, 0.16f, 0.25f, 7200.0f, 0.12f},
    {1, 2, 0.004f, 2.8f, 0.0f, 0.85f, 0.75f, 0.85f, 6200.0f, 0.18f},
    {2, 0, 0.12f, 0.35f, 0.88f, 0.24f, 0.35f, 0.24f, 2600.0f, 0.1f},
    {2, 2, 0.16f, 0.45f, 0.82f, 0.3f, 0.42f, 0.3f, 3400.0f, 0.08f},
    {3, 0, 0.025f, 0.18f, 0.88f, 0.14f, 0.16f, 0.14f, 3400.0f, 0.2f},
    {3, 1, 0.03f, 0.22f, 0.85f, 0.12f, 0.18f, 0.12f, 5200.0f, 0.12f},
    {4, 0, 0.09f, 0.18f, 0.88f, 0.14f, 0.16f, 0.14f, 1800.0f, 0.1f},
    {4, 1, 0.108f, 0.22f, 0.85f, 0.12f, 0.18f, 0.12f, 2400.0f, 0.12f},
    {5, 0, 0.055f, 0.25f, 0.94f, 0.12f, 0.15f, 0.12f, 5200.0f, 0.035f},
    {5, 1, 0.075f, 0.3f, 0.88f, 0.14f, 0.2f, 0.14f, 4300.0f, 0.04f},
    {6, 0, 0.025f, 0.2f, 0.9f, 0.1f, 0.16f, 0.1f, 2500.0f, 0.1f},
    {6, 1, 0.035f, 0.2f, 0.9f, 0.1f, 0.18f, 0.1f, 4300.0f, 0.1f},
    {6, 2, 0.03f, 0.24f, 0.87f, 0.12f, 0.2f, 0.12f, 3600.0f, 0.08f},
    {7, 1, 0.003f, 1.25f, 0.0f, 0.28f, 0.1f, 0.28f, 3800.0f, 0.25f},
    {8, 1, 0.001f, 3.4f, 0.0f, 1.1f, 0.7f, 1.1f, 8500.0f, 0.15f},
};

TEST(ModellingInstruments, LayersHaveTheirEnvelopesAndFilters)
{
    for (const LayerRow& row : kLayers) {
        const ModellingInstrument& instrument = Instrument(row.position);
        SCOPED_TRACE(instrument.name + " layer " + std::to_string(row.slot));
        const dsp::SourceLayer& layer = instrument.document.patch.mix.engine[row.slot];
        // The expected envelope comes from InstrumentEnvelope itself, so a row fixes the four
        // arguments and not anything else that helper sets.
        test::ExpectEnvelopeEq(layer.amp_env, InstrumentEnvelope(row.attack, row.decay, row.sustain, row.release));
        test::ExpectEnvelopeEq(layer.filter_env, InstrumentEnvelope(0.002f, row.filterDecay, 0.0f, row.filterRelease));
        EXPECT_FLOAT_EQ(layer.filter_cutoff, row.cutoffHz);
        EXPECT_FLOAT_EQ(layer.filter_amount, row.amount);
    }
}

// Brass onsets follow one time t: the FM layer's attack is 1.2 t, the modulator's 1.5 t.
TEST(ModellingInstruments, StruckAndBrassOperatorsFollowTheirOnsets)
{
    // For the horn t is 0.09, the attack of its layer 0 in kLayers: the FM layer has 1.2 x 0.09 =
    // 0.108 there and the modulator 1.5 x 0.09 = 0.135 here. The trumpet's t of 0.025 gives 0.03
    // and 0.0375. A changed onset must therefore be changed in both tables.
    const struct {
        int position;
        float modulatorRatio, modulatorAttack, modulatorDecay, twoToOne;
        float overtoneRatio, overtoneLevel, threeToOne;
    } rows[] = {
        {3, 1.0f, 0.0375f, 0.22f, 1.75f, 1.0f, 0.0f, 0.0f},
        {4, 1.0f, 0.135f, 0.22f, 0.75f, 1.0f, 0.0f, 0.0f},
        {7, 4.0f, 0.001f, 0.075f, 1.6f, 10.0f, 0.12f, 0.22f},
        {8, 2.756f, 0.001f, 1.8f, 3.2f, 5.404f, 0.35f, 0.85f},
    };
    for (const auto& row : rows) {
        const dsp::Patch& p = Instrument(row.position).document.patch;
        SCOPED_TRACE(Instrument(row.position).name);
        // Operators are counted from 0, so the modulator is op[1] and the overtone op[2]. The
        // brass rows leave op[2] at level 0, while the marimba and the bell give it 0.12 and 0.35.
        EXPECT_FLOAT_EQ(p.fm.op[0].level, 0.85f);
        EXPECT_FLOAT_EQ(p.fm.op[1].level, 1.0f);
        EXPECT_FLOAT_EQ(p.fm.op[1].ratio, row.modulatorRatio);
        EXPECT_FLOAT_EQ(p.fm.op[1].env.attack, row.modulatorAttack);
        EXPECT_FLOAT_EQ(p.fm.op[1].env.decay, row.modulatorDecay);
        EXPECT_FLOAT_EQ(p.fm.matrix[1], row.twoToOne);
        EXPECT_FLOAT_EQ(p.fm.op[2].ratio, row.overtoneRatio);
        EXPECT_FLOAT_EQ(p.fm.op[2].level, row.overtoneLevel);
        EXPECT_FLOAT_EQ(p.fm.matrix[2], row.threeToOne);
    }
    EXPECT_EQ(Instrument(2).document.patch.fm.op[0].level, 0.0f); // the cello's operators stay silent
}

// Each gesture's targets in order: a run such as "86, 88, 97 each -1.2" is one target per id.
TEST(ModellingInstruments, GesturesMoveTheirTargetsExponentially)
{
    // The braces in the middle of a target leave its mode at the default; the mode is not read
    // from this table, and Exponential is expected outright below.
    const struct {
        int position;
        int macro;
        std::vector<dsp::MacroTarget> targets;
    } rows[] = {
        {0, 2, {{86, {}, -1.2f}, {88, {}, -1.2f}, {97, {}, -1.2f}, {99, {}, -1.2f}, {108, {}, -1.2f},
                {110, {}, -1.2f}, {89, {}, -0.35f}, {111, {}, -0.35f}}},
        {1, 1, {{86, {}, 0.8f}, {88, {}, 0.8f}, {108, {}, 0.8f}, {110, {}, 0.8f}, {17, {}, 0.8f}}},
        {2, 3, {{187, {}, 1.5f}, {191, {}, 1.5f}, {62, {}, 1.0f}}},
        {3, 1, {{46, {}, 0.65f}, {28, {}, -0.65f}, {92, {}, -0.4f}, {6, {}, 0.5f}}},
        {4, 1, {{46, {}, 0.65f}, {28, {}, -0.65f}, {92, {}, -0.4f}, {6, {}, 0.5f}}},
        {5, 1, {{6, {}, 1.4f}, {89, {}, 0.4f}}},
        {6, 3, {{85, {}, -1.1f}, {96, {}, -1.1f}, {107, {}, -1.1f}, {28, {}, -0.8f}, {88, {}, -0.5f},
                {99, {}, -0.5f}, {110, {}, -0.5f}}},
        {7, 1, {{46, {}, 0.35f}, {33, {}, 0.6f}, {29, {}, 0.45f}}},
        {8, 1, {{25, {}, 0.08f}, {32, {}, 0.07f}, {47, {}, 0.35f}}},
        {8, 2, {{97, {}, 0.8f}, {99, {}, 0.8f}, {29, {}, 0.8f}, {31, {}, 0.8f}, {36, {}, 0.8f}, {38, {}, 0.8f},
                {17, {}, 0.8f}}},
    };
    for (const auto& row : rows) {
        const dsp::RelativeMacro& macro = Instrument(row.position).document.patch.macro[row.macro];
        SCOPED_TRACE(macro.name);
        for (std::size_t i = 0; i < dsp::kMacroTargetCount; ++i) {
            const dsp::MacroTarget& target = macro.target[i];
            // Past the listed targets the slots must be empty: the horn's Bloom lists four, so
            // target 4 onward must hold kNoControl. Order counts, as targets are compared by
            // index.
            if (i >= row.targets.size()) {
                EXPECT_EQ(target.control, dsp::kNoControl) << "target " << i;
                continue;
            }
            EXPECT_EQ(target.control, row.targets[i].control) << "target " << i;
            EXPECT_EQ(target.mode, dsp::RelativeMode::Exponential) << "target " << i;
            EXPECT_FLOAT_EQ(target.depth, row.targets[i].depth) << "target " << i;
        }
    }
}

TEST(ModellingInstruments, FindsTheInstrumentWhoseGesturesASoundCarries)
{
    for (int position = 0; position < 9; ++position)
        EXPECT_EQ(FindModellingInstrument(Instrument(position).document.patch), position) << kIdentities[position].name;
    // A default patch carries no gestures; -1 stands for no instrument, a value no position can
    // have.
    EXPECT_EQ(FindModellingInstrument(dsp::Patch{}), -1);

    dsp::Patch renamed = Instrument(4).document.patch;
    SetMacroName(renamed, 0, "Horn / Breath!");
    EXPECT_EQ(FindModellingInstrument(renamed), -1);

    // The name bytes stay in the field here; clearing the present flag alone must end the match.
    dsp::Patch removed = Instrument(4).document.patch;
    removed.macro[0].present = false;
    EXPECT_EQ(FindModellingInstrument(removed), -1);

    // Only the macro names count: the trumpet's names over the horn's sound are a trumpet.
    dsp::Patch hornSound = Instrument(4).document.patch;
    // Copies the names and nothing else, so gain, layers and macro targets stay the horn's. The
    // present flags are already set on these slots.
    for (int slot = 0; slot < 4; ++slot)
        std::memcpy(hornSound.macro[slot].name, Instrument(3).document.patch.macro[slot].name, dsp::kMacroNameBytes);
    EXPECT_EQ(FindModellingInstrument(hornSound), 3);
}

// Saved as a patch file and opened again, each instrument is the same sound under
// lower-case tags, and is still recognised.
TEST(ModellingInstruments, SavedInstrumentOpensAsTheSameSound)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "kestrune-modelling-instruments";
    // Removes what an interrupted run may have left, so that each file read below was written by
    // this run.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int position = 0; position < 9; ++position) {
        const ModellingInstrument& instrument = Instrument(position);
        SCOPED_TRACE(instrument.name);
        const fs::path path = folder / instrument.recipe.patch;
        WritePatchFile(path, instrument.document);
        const PatchDocument opened = ReadPatchFile(path);
        EXPECT_EQ(opened.name, instrument.name);
        std::string family = instrument.family;
        // The family Plucked strings is expected back as plucked strings. The cast to unsigned
        // char is needed because tolower is undefined for negative values other than EOF.
        for (char& c : family)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(opened.tags, (std::vector<std::string>{"modelling", family, "instrument"}));
        // The two documents differ in the case of their tags yet must write the same text, which
        // compares the whole saved sound in one step.
        EXPECT_EQ(WritePatchText(opened), WritePatchText(instrument.document));
        EXPECT_EQ(FindModellingInstrument(opened.patch), position);
    }
    fs::remove_all(folder);
}

TEST(ModellingInstruments, EachInstrumentPlaysSoftAndFirmNotes)
{
    for (const ModellingInstrument& instrument : ModellingInstruments()) {
        SCOPED_TRACE(instrument.name);
        // The soft note is the likelier one to fall below kAudible and the firm one to reach the
        // limiter, so both ends are held to both bounds.
        for (const float velocity : {0.2f, 1.0f}) {
            const test::NoteLevels levels = test::PlayNote(instrument.document.patch, 60, velocity);
            EXPECT_TRUE(levels.finite);
            EXPECT_GT(levels.peak, test::kAudible) << "velocity " << velocity;
            EXPECT_LE(levels.peak, test::kLimiterCeiling + 1e-6f);
        }
    }
}

} // namespace
} // namespace kestrune::io
