/*
 * Builds the library's sounds as patches in code: a base patch or a default one is taken, some
 * fields are overwritten, and the result is appended to one growing list. BuildFactoryLibrary then
 * makes a second pass over that list to set the release stages and derive the tags, so the
 * functions that append sounds leave both alone. The order of the appending calls is the order of
 * the list.
 */
#include "io/FactoryLibrary.h"

#include "io/FactoryLibraryVoices.h"
#include "io/FactoryPatchBuilding.h"
#include "model/SanitizePatch.h"

#include <algorithm>
#include <utility>

namespace kestrune::io {
namespace {

constexpr dsp::ControlId kFmMatrixTwoToOne = 46;
constexpr dsp::ControlId kAdditiveSlope = 59;
constexpr dsp::ControlId kAdditiveShimmer = 62;
constexpr dsp::ControlId kWholeSoundBrightness = 185;

// With resonance, drive, key tracking and envelope amount at zero, the bus filter rests at the
// given cutoff and leaves the tone to the sources.
void OpenBusFilter(dsp::Patch& patch, float cutoffHz)
{
    patch.filter.cutoff = cutoffHz;
    patch.filter.resonance = 0.0f;
    patch.filter.drive = 0.0f;
    patch.filter.keytrack = 0.0f;
    patch.filter.env = 0.0f;
}

// Each variant starts from its own fresh base patch and lists only its differences, so an edit to
// the base reaches all five sounds except where a variant overrides the field. SQUARE POCKET, for
// example, keeps the base's ladder model, its layer drive of 0.2 and its second oscillator tune of
// -12.
void AddLadderBasses(std::vector<FactorySound>& sounds)
{
    AddFactorySound(sounds, "BASS / WALNUT", MakeLadderBassBasePatch(), kLadderBassCollection,
                    "Round two-oscillator ladder bass with a triangle sub and short filter contour.");

    dsp::Patch pocket = MakeLadderBassBasePatch();
    dsp::SourceLayer& pocketLayer = pocket.mix.engine[dsp::kSlotSubtractive];
    pocket.osc.saw = 0.18f;
    pocket.osc.square = 0.72f;
    pocket.osc.pulse_width = 0.36f;
    pocket.classic.osc2Level = 0.16f;
    pocketLayer.filter_cutoff = 240.0f;
    pocketLayer.filter_resonance = 0.32f;
    pocketLayer.filter_amount = 0.46f;
    pocketLayer.filter_env.decay = 0.14f;
    pocket.env.sustain = 0.48f;
    AddFactorySound(sounds, "BASS / SQUARE POCKET", pocket, kLadderBassCollection,
                    "A hollow square-wave bass with a quick, rounded filter snap.");

    dsp::Patch copper = MakeLadderBassBasePatch();
    copper.osc.sine = 0.08f;
    copper.osc.saw = 0.92f;
    copper.classic.osc2Level = 0.4f;
    // Cancels the base's tune of -12 and, two lines on, its triangle wave, so the second
    // oscillator stops being a sub and becomes a near-unison saw. The small fine offset is what
    // makes the two saws beat against each other.
    copper.classic.osc2Tune = 0.0f;
    copper.classic.osc2Fine = 5.5f;
    copper.classic.osc2_wave = dsp::ClassicWave::Saw;
    copper.mix.engine[dsp::kSlotSubtractive].filter_cutoff = 580.0f;
    copper.mix.engine[dsp::kSlotSubtractive].drive = 0.36f;
    copper.fx.warmth = 0.28f;
    AddFactorySound(sounds, "BASS / DOUBLE COPPER", copper, kLadderBassCollection,
                    "Two gently detuned saws with a driven ladder edge.");

    dsp::Patch submarine = MakeLadderBassBasePatch();
    dsp::SourceLayer& submarineLayer = submarine.mix.engine[dsp::kSlotSubtractive];
    submarine.osc.sine = 0.6f;
    submarine.osc.saw = 0.35f;
    submarine.osc.square = 0.0f;
    submarine.classic.osc2Level = 0.12f;
    submarineLayer.filter_cutoff = 180.0f;
    submarineLayer.filter_resonance = 0.12f;
    submarineLayer.filter_amount = 0.16f;
    submarine.env = FactoryEnvelope(0.008f, 0.35f, 0.86f, 0.27f);
    AddFactorySound(sounds, "BASS / SUBMARINE", submarine, kLadderBassCollection,
                    "Deep sustained bass with restrained upper harmonics and a soft onset.");

    dsp::Patch amber = MakeLadderBassBasePatch();
    dsp::SourceLayer& amberLayer = amber.mix.engine[dsp::kSlotSubtractive];
    amberLayer.filter_cutoff = 310.0f;
    amberLayer.filter_resonance = 0.56f;
    amberLayer.filter_amount = 0.55f;
    amberLayer.filter_env.decay = 0.28f;
    amberLayer.drive = 0.28f;
    amber.env.decay = 0.18f;
    amber.env.sustain = 0.36f;
    amber.fx.saturation = 0.1f;
    AddFactorySound(sounds, "BASS / AMBER BITE", amber, kLadderBassCollection,
                    "A resonant, articulate bass for short rhythmic notes.");
}

struct EvolvingSound {
    const char* name;
    const char* description;
    dsp::ControlId secondRouteDestination; // kNoControl: only the brightness route
    const char* secondRouteExpression;
};

// Row order is part of the sound: the loop below derives partials, attack and brightness from the
// row index, so swapping two rows changes how both sound and not just where they are listed.
constexpr EvolvingSound kEvolvingSounds[] = {
    {"EVOLVE / BLUE HOUR", "A warm pad opening and closing over eight beats.", dsp::kNoControl, nullptr},
    {"EVOLVE / SLOW ORBIT", "FM color circles slowly above a steady additive body.", kFmMatrixTwoToOne,
     "oscillate(0.18, beats(16))"},
    {"EVOLVE / PAPER AURORA", "A delicate harmonic veil with a four-bar breathing contour.", kAdditiveSlope,
     "oscillate(0.12, beats(16))"},
    {"EVOLVE / TIDAL GLASS", "Long brightening motion and restrained harmonic air.", dsp::kNoControl, nullptr},
};

void AddEvolvingSounds(std::vector<FactorySound>& sounds)
{
    // Indexes 0 to 3 give 20, 24, 28 and 32 partials, attacks of 0.6, 0.85, 1.1 and 1.35, and
    // brightness from 3800 to 5600 in steps of 600. The bound is a plain 4, so it has to change
    // together with the table.
    for (int i = 0; i < 4; ++i) {
        const float step = static_cast<float>(i);
        dsp::Patch patch = MakeFmBasePatch();
        patch.architecture = dsp::Architecture::Hybrid;
        patch.hybrid = {0.25f, 0.25f, 0.5f, 0.0f};
        patch.gain = 0.19f;
        patch.unison.voices = 3;
        patch.unison.detune = 5.0f;
        dsp::FmOperator& modulator = patch.fm.op[1];
        modulator.ratio = 2.0f;
        modulator.level = 0.4f;
        modulator.feedback = 0.0f;
        modulator.env = FactoryEnvelope(0.8f, 2.0f, 0.6f, 2.5f);
        patch.fm.matrix[1] = 1.7f;
        patch.add.partials = 20u + 4u * static_cast<std::uint32_t>(i);
        patch.add.slope = 1.8f;
        patch.add.shimmer = 0.12f;
        patch.env = FactoryEnvelope(0.6f + 0.25f * step, 2.0f, 0.8f, 2.8f);
        // Has to come after the line above, since it copies the finished envelope. The base gave
        // this carrier a 0.002 attack and 0.65 sustain, which would not match a slowly rising pad.
        patch.fm.op[0].env = patch.env;
        patch.fx.chorus_mix = 0.08f;
        patch.fx.reverb_mix = 0.22f;
        patch.fx.reverb_decay = 4.5f;
        patch.fx.brightness = 3800.0f + 600.0f * step;

        const EvolvingSound& sound = kEvolvingSounds[i];
        SetFactoryExpressionRoute(patch, 0, kWholeSoundBrightness, "oscillate(0.25, beats(8))");
        // The null test must stay: the expression is passed as a string_view, which may not be
        // built from a null pointer. Rows without an expression keep route 1 as the base patch
        // left it.
        if (sound.secondRouteExpression != nullptr)
            SetFactoryExpressionRoute(patch, 1, sound.secondRouteDestination, sound.secondRouteExpression);
        AddFactorySound(sounds, sound.name, patch, kEvolvingCollection, sound.description);
    }
}

struct AtmosphereSound {
    const char* name;
    const char* description;
};

constexpr AtmosphereSound kAtmosphereSounds[] = {
    {"ATMOS / DISTANT CHOIR", "Soft additive choir, voiced for slow changes and spacious chords."},
    {"ATMOS / FROST WINDOW", "A warm harmonic bed moves gently."},
    {"ATMOS / LOW TIDE", "A restrained upper shimmer drifts through a spacious wash."},
    {"ATMOS / AFTER THE RAIN", "A spacious wash whose tone slowly opens and returns."},
};

void AddAtmosphereSounds(std::vector<FactorySound>& sounds)
{
    // The index again shapes the sound: stretch runs 0, 0.012, 0.024, 0.036 and reverb decay 5.5,
    // 6.1, 6.7, 7.3. The first row is purely additive and perfectly unstretched, and the last two
    // also set their own brightness.
    for (int j = 0; j < 4; ++j) {
        const float step = static_cast<float>(j);
        dsp::Patch patch;
        patch.architecture = j == 0 ? dsp::Architecture::Additive : dsp::Architecture::Hybrid;
        patch.hybrid = {0.08f, 0.1f, 0.64f, 0.0f};
        patch.gain = 0.18f;
        patch.unison.voices = 2;
        patch.unison.detune = 4.0f;
        patch.add.partials = 24;
        patch.add.slope = 1.8f;
        patch.add.stretch = 0.012f * step;
        patch.add.shimmer = 0.25f;
        patch.filter.cutoff = 8500.0f;
        patch.filter.resonance = 0.05f;
        patch.filter.env = 0.0f;
        patch.env = FactoryEnvelope(1.2f, 2.5f, 0.78f, 3.4f);
        patch.fm.op[0].env = patch.env;
        patch.fx.reverb_mix = 0.28f;
        patch.fx.reverb_decay = 5.5f + 0.6f * step;
        patch.fx.reverb_damping = 0.65f;
        patch.fx.warmth = 0.08f;
        if (j == 2)
            patch.fx.brightness = 2200.0f;
        else if (j == 3)
            patch.fx.brightness = 4000.0f;

        SetFactoryExpressionRoute(patch, 0, kAdditiveShimmer, "oscillate(0.15, beats(16))");
        if (j == 3)
            SetFactoryExpressionRoute(patch, 1, kWholeSoundBrightness, "oscillate(0.25, beats(16))");
        AddFactorySound(sounds, kAtmosphereSounds[j].name, patch, kAtmospheresCollection,
                        kAtmosphereSounds[j].description);
    }
}

// Every library sound releases through the shared envelope alone.
void SetLibraryReleaseStages(dsp::Patch& patch)
{
    patch.release_stages.env = true;
    for (bool& source : patch.release_stages.source)
        source = false;
    patch.release_stages.assigned = true;
}

} // namespace

dsp::Patch MakeFmBasePatch()
{
    dsp::Patch patch;
    patch.architecture = dsp::Architecture::Fm;
    patch.gain = 0.22f;
    OpenBusFilter(patch, 18000.0f);
    patch.unison.voices = 1;
    // Clears every matrix cell, and the loop below every operator level, so a sound built on this
    // base has only the modulation it adds itself. Operator 0 gets its level back after the loop;
    // set before it, the carrier would be silenced.
    std::fill(std::begin(patch.fm.matrix), std::end(patch.fm.matrix), 0.0f);
    for (dsp::FmOperator& op : patch.fm.op) {
        op.level = 0.0f;
        op.feedback = 0.0f;
    }
    patch.fm.op[0].level = 1.0f;
    patch.fm.op[0].env = FactoryEnvelope(0.002f, 1.8f, 0.65f, 0.7f);
    patch.fx.saturation = 0.025f;
    patch.fx.warmth = 0.1f;
    return patch;
}

dsp::Patch MakeLadderBassBasePatch()
{
    dsp::Patch patch;
    patch.architecture = dsp::Architecture::Subtractive;
    patch.gain = 0.25f;
    patch.osc.sine = 0.18f;
    patch.osc.saw = 0.74f;
    patch.osc.square = 0.08f;
    patch.classic.osc1Level = 0.8f;
    patch.classic.osc2Level = 0.22f;
    patch.classic.osc2Tune = -12.0f;
    patch.classic.osc2_wave = dsp::ClassicWave::Triangle;
    // The bass is shaped by the ladder in its source layer, at a cutoff of 380, so the bus filter
    // is opened wide to keep it from filtering the sound a second time.
    OpenBusFilter(patch, 24000.0f);
    dsp::SourceLayer& layer = patch.mix.engine[dsp::kSlotSubtractive];
    layer.filter_model = dsp::FilterModel::Ladder;
    layer.filter_cutoff = 380.0f;
    layer.filter_resonance = 0.22f;
    layer.filter_amount = 0.38f;
    // Separate from the main envelope below: the filter contour falls to a sustain of 0.06 while
    // the main one holds at 0.7, so a held note darkens quickly but stays loud.
    layer.filter_env = FactoryEnvelope(0.001f, 0.22f, 0.06f, 0.16f);
    layer.drive = 0.2f;
    patch.env = FactoryEnvelope(0.003f, 0.24f, 0.7f, 0.18f);
    patch.unison.voices = 1;
    patch.fx.saturation = 0.06f;
    patch.fx.delay_mix = 0.0f;
    patch.fx.reverb_mix = 0.0f;
    patch.fx.warmth = 0.2f;
    patch.performance.voice_mode = dsp::VoiceMode::Monophonic;
    return patch;
}

void AddFactorySound(std::vector<FactorySound>& sounds, std::string name, dsp::Patch patch,
                     std::string_view collection, std::string_view description)
{
    // The patch came in by value, so cleaning it up changes this copy and never the caller's
    // patch.
    dsp::SanitizePatch(patch);
    sounds.push_back(FactorySound{std::move(name), patch, collection, description, {}, nullptr});
}

std::vector<FactorySound> BuildFactoryLibrary()
{
    std::vector<FactorySound> sounds;
    sounds.reserve(28);
    AddOriginalSounds(sounds);
    AddFmSounds(sounds);
    AddLadderBasses(sounds);
    AddEvolvingSounds(sounds);
    AddAtmosphereSounds(sounds);

    std::erase_if(sounds, [](const FactorySound& sound) { return sound.name.empty(); });
    // Runs over the finished list so that the ORIGINALS, which do not pass through
    // AddFactorySound, are covered too. Tags are derived here because they depend on the final
    // collection, architecture and name, and the release stages are written after any sanitising
    // has been done.
    for (FactorySound& sound : sounds) {
        SetLibraryReleaseStages(sound.patch);
        sound.tags = FactoryLibraryTags(sound.collection, sound.patch.architecture, sound.name);
    }
    return sounds;
}

} // namespace kestrune::io
