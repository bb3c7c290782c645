/*
 * Holds the authored settings of two collections, which take different paths into the list. The
 * ORIGINALS each start from a default patch and are appended as they are, so they inherit every
 * default they do not overwrite. The FM sounds start from MakeFmBasePatch, where a lone carrier
 * sounds, add one or two modulators, and go through AddFactorySound to be sanitised. In both, the
 * order of the calls is the list order, and tags are left empty for BuildFactoryLibrary to fill.
 */
#include "io/FactoryLibraryVoices.h"

#include "io/FactoryLibrary.h"
#include "io/FactoryPatchBuilding.h"

#include <utility>

namespace kestrune::io {
namespace {

constexpr std::uint8_t kDottedEighth = 15; // row "1/8 D" of the tempo divisions
constexpr dsp::ControlId kDelayTime = 147;

// Nothing here corrects an out-of-range value, so what a patch function writes is what the list
// receives; new ORIGINALS need values that are already valid.
void AddOriginal(std::vector<FactorySound>& sounds, std::string name, const dsp::Patch& patch)
{
    sounds.push_back(FactorySound{std::move(name), patch, kOriginalsCollection, {}, {}, nullptr});
}

// Saw, sine and additive body through a gently driven bus, wide five-voice unison and a long room.
dsp::Patch BlackGlass()
{
    dsp::Patch p;
    p.architecture = dsp::Architecture::Hybrid;
    p.gain = 0.22f;
    p.hybrid = {0.38f, 0.3f, 0.38f, 0.0f};
    p.osc.sine = 0.16f;
    p.osc.saw = 0.52f;
    p.osc.square = 0.04f;
    p.filter.cutoff = 6900.0f;
    p.filter.resonance = 0.22f;
    p.filter.drive = 0.13f;
    p.fm.op[1].ratio = 2.0f;
    p.fm.op[1].level = 0.56f;
    p.fm.matrix[1] = 2.3f;
    p.add.partials = 22;
    p.add.slope = 1.35f;
    p.add.shimmer = 0.22f;
    // This form sets the members by position, so reordering the unison struct would change the
    // sound without necessarily failing to compile.
    p.unison = {5, 7.5f, 0.9f, 0.55f, 1.0f};
    p.env = FactoryEnvelope(0.012f, 0.34f, 0.67f, 0.7f, -0.42f, -0.5f, -0.58f);
    p.fx.saturation = 0.08f;
    p.fx.reverb_mix = 0.18f;
    p.fx.reverb_decay = 3.8f;
    return p;
}

// A narrow pulse and a fifth above through a resonant, driven bus filter that snaps shut.
dsp::Patch CopperTeeth()
{
    dsp::Patch p;
    p.architecture = dsp::Architecture::Subtractive;
    p.gain = 0.12f;
    p.osc.sine = 0.0f;
    p.osc.saw = 0.7f;
    p.osc.square = 0.45f;
    p.osc.pulse_width = 0.3f;
    p.classic.osc2Level = 0.35f;
    p.classic.osc2Tune = 7.0f;
    p.filter.cutoff = 1400.0f;
    p.filter.resonance = 0.55f;
    p.filter.drive = 0.35f;
    p.filter.env = 0.6f;
    p.env = FactoryEnvelope(0.002f, 0.28f, 0.35f, 0.22f);
    p.fx.saturation = 0.12f;
    return p;
}

// Two inharmonic modulators over a sine carrier: a glassy strike that keeps a restless edge.
dsp::Patch GlassAnimal()
{
    dsp::Patch p;
    p.architecture = dsp::Architecture::Fm;
    p.gain = 0.22f;
    // Ratios 3.5 and 7.01 put the sidebands off the carrier's harmonics: for a carrier at 1, the
    // first pair from 3.5 lands at 4.5 and 2.5. This modulator sustains at 0.25 and keeps the
    // edge, while the next one decays to zero and only colours the strike.
    p.fm.op[1] = FactoryOperator(3.5f, 0.6f, 0.0f, FactoryEnvelope(0.002f, 0.9f, 0.25f, 0.7f));
    p.fm.op[2] = FactoryOperator(7.01f, 0.3f, 0.0f, FactoryEnvelope(0.001f, 0.25f, 0.0f, 0.2f));
    p.fm.matrix[1] = 2.2f;
    p.fm.matrix[2] = 0.8f;
    // This sound does not start from MakeFmBasePatch, which empties the whole matrix, so a cell
    // that must be silent has to be zeroed by hand.
    p.fm.matrix[6] = 0.0f;
    p.env = FactoryEnvelope(0.003f, 1.4f, 0.25f, 0.9f);
    p.fx.reverb_mix = 0.2f;
    return p;
}

// Many slightly stretched partials with strong shimmer in a large, slow room.
dsp::Patch CathedralDust()
{
    dsp::Patch p;
    p.architecture = dsp::Architecture::Additive;
    p.gain = 0.2f;
    p.add = {36, 1.6f, -0.2f, 0.004f, 0.45f};
    p.unison.voices = 3;
    p.unison.detune = 6.0f;
    p.env = FactoryEnvelope(0.9f, 2.5f, 0.75f, 4.5f);
    p.fx.reverb_mix = 0.4f;
    p.fx.reverb_size = 0.9f;
    p.fx.reverb_decay = 8.0f;
    return p;
}

// Buzzy detuned saws and the sync wavetable, softened by a low bus filter and chorus.
dsp::Patch NeonFur()
{
    dsp::Patch p;
    p.architecture = dsp::Architecture::Hybrid;
    p.gain = 0.2f;
    // The fourth weight goes with the wavetable set below: NEON FUR and SLOW SIGNAL both give it a
    // share, while BLACK GLASS, which sets no table, leaves it at 0.
    p.hybrid = {0.7f, 0.15f, 0.2f, 0.35f};
    p.osc.saw = 0.8f;
    p.osc.noise = 0.05f;
    p.wavetable.table = 10; // Sync
    p.wavetable.position = 0.4f;
    p.filter.cutoff = 3200.0f;
    p.filter.resonance = 0.25f;
    p.unison = {4, 14.0f, 0.85f, 0.35f, 1.0f};
    p.env = FactoryEnvelope(0.02f, 0.5f, 0.7f, 0.6f);
    p.fx.chorus_mix = 0.3f;
    return p;
}

// A mono square-and-saw lead with a pulse sub through the bus ladder, pushed into warmth.
dsp::Patch NineVolts()
{
    dsp::Patch p;
    p.architecture = dsp::Architecture::Subtractive;
    p.gain = 0.22f;
    p.osc.sine = 0.0f;
    p.osc.saw = 0.6f;
    p.osc.square = 0.6f;
    p.classic.osc2Level = 0.5f;
    p.classic.osc2Tune = -12.0f;
    p.classic.osc2_wave = dsp::ClassicWave::Pulse;
    p.classic.osc2PulseWidth = 0.3f;
    // Here the ladder is the bus filter itself. The LADDER BASSES do the reverse: they put the
    // ladder in the source layer and open the bus.
    p.filter.model = dsp::FilterModel::Ladder;
    p.filter.cutoff = 900.0f;
    p.filter.resonance = 0.4f;
    p.filter.drive = 0.5f;
    p.filter.env = 0.55f;
    p.env = FactoryEnvelope(0.004f, 0.3f, 0.6f, 0.2f);
    p.fx.saturation = 0.2f;
    p.fx.warmth = 0.3f;
    p.performance.voice_mode = dsp::VoiceMode::Monophonic;
    return p;
}

// An additive body under the vocal wavetable, arriving slowly and trailing echoes.
dsp::Patch SlowSignal()
{
    dsp::Patch p;
    p.architecture = dsp::Architecture::Hybrid;
    p.gain = 0.2f;
    p.hybrid = {0.2f, 0.0f, 0.5f, 0.4f};
    p.wavetable.table = 2; // Vocal
    p.wavetable.position = 0.6f;
    p.env = FactoryEnvelope(1.5f, 3.0f, 0.8f, 4.0f);
    p.fx.delay_mix = 0.2f;
    p.fx.delay_time = 0.45f;
    // Each repeat returns at 0.4 of the one before, so the echoes fall to 0.4, 0.16 and 0.064 and
    // die away within a few repeats.
    p.fx.delay_feedback = 0.4f;
    p.fx.reverb_mix = 0.3f;
    return p;
}

void AddFm(std::vector<FactorySound>& sounds, const char* name, const dsp::Patch& patch, const char* description)
{
    AddFactorySound(sounds, name, patch, kFmCollection, description);
}

} // namespace

void AddOriginalSounds(std::vector<FactorySound>& sounds)
{
    AddOriginal(sounds, "BLACK GLASS", BlackGlass());
    AddOriginal(sounds, "COPPER TEETH", CopperTeeth());
    AddOriginal(sounds, "GLASS ANIMAL", GlassAnimal());
    AddOriginal(sounds, "CATHEDRAL DUST", CathedralDust());
    AddOriginal(sounds, "NEON FUR", NeonFur());
    AddOriginal(sounds, "NINE VOLTS", NineVolts());
    AddOriginal(sounds, "SLOW SIGNAL", SlowSignal());
}

void AddFmSounds(std::vector<FactorySound>& sounds)
{
    // A 1:1 body modulator and a short 14:1 tine, velocity shaping both.
    dsp::Patch tines = MakeFmBasePatch();
    // The base patch zeroed all modulator levels and matrix cells, so a modulator is heard only
    // when both its operator and its cell are set: operator 1 goes with matrix[1], operator 2 with
    // matrix[2]. The same pairing holds for every FM sound below.
    tines.fm.op[1] = FactoryOperator(1.0f, 0.5f, 0.0f, FactoryEnvelope(0.002f, 1.6f, 0.2f, 0.6f));
    // Decays to nothing in 0.12 while the body modulator takes 1.6, so the tine marks the attack
    // and then leaves the rounder tone alone.
    tines.fm.op[2] = FactoryOperator(14.0f, 0.35f, 0.0f, FactoryEnvelope(0.001f, 0.12f, 0.0f, 0.1f));
    tines.fm.matrix[1] = 1.4f;
    tines.fm.matrix[2] = 1.2f;
    tines.fm.op[0].env = FactoryEnvelope(0.002f, 2.8f, 0.25f, 0.7f);
    tines.env = FactoryEnvelope(0.002f, 3.0f, 0.3f, 0.6f);
    tines.velocity_sensitivity = 0.55f;
    tines.fx.chorus_mix = 0.2f;
    tines.fx.reverb_mix = 0.12f;
    AddFm(sounds, "FM / VELVET TINES", tines,
          "Rounded electric keys with a short high tine; play softly or as close chords.");

    // A fast-decaying, slightly self-modulated 1:1 pluck with a 3:1 click for the wood.
    dsp::Patch wire = MakeFmBasePatch();
    wire.fm.op[1] = FactoryOperator(1.0f, 0.8f, 0.6f, FactoryEnvelope(0.001f, 0.35f, 0.0f, 0.2f));
    wire.fm.op[2] = FactoryOperator(3.0f, 0.3f, 0.0f, FactoryEnvelope(0.001f, 0.06f, 0.0f, 0.05f));
    wire.fm.matrix[1] = 3.0f;
    wire.fm.matrix[2] = 2.0f;
    wire.fm.op[0].env = FactoryEnvelope(0.001f, 0.9f, 0.0f, 0.25f);
    wire.env = FactoryEnvelope(0.001f, 0.8f, 0.0f, 0.2f);
    wire.gain = 0.24f;
    AddFm(sounds, "FM / RUBBER WIRE", wire, "Plucked low-register wire with a woody attack and tight tail.");

    dsp::Patch porcelain = MakeFmBasePatch();
    // Neither 2.756 nor 5.404 is a whole number, so the sidebands miss the harmonic series; with
    // the carrier at 1, the first pair from 2.756 lands at 3.756 and 1.756. The higher modulator
    // decays in 1.3 against 2.4, which is why the bell softens as it rings.
    porcelain.fm.op[1] = FactoryOperator(2.756f, 0.66f, 0.0f, FactoryEnvelope(0.001f, 2.4f, 0.0f, 1.8f));
    porcelain.fm.op[2] = FactoryOperator(5.404f, 0.3f, 0.0f, FactoryEnvelope(0.001f, 1.3f, 0.0f, 1.0f));
    porcelain.fm.matrix[1] = 3.3f;
    porcelain.fm.matrix[2] = 1.8f;
    porcelain.fm.op[0].env = FactoryEnvelope(0.001f, 4.0f, 0.0f, 2.7f);
    porcelain.env = FactoryEnvelope(0.001f, 3.6f, 0.03f, 2.8f);
    porcelain.fx.reverb_mix = 0.22f;
    porcelain.fx.reverb_decay = 4.8f;
    AddFm(sounds, "FM / PORCELAIN", porcelain, "Inharmonic bell, bright at the strike and softer through its decay.");

    // The modulator's slower attack makes the brightness swell in after the note.
    dsp::Patch brass = MakeFmBasePatch();
    // The modulator's attack of 0.08 has to stay longer than the carrier's 0.06 and the main
    // envelope's 0.05, or the swell is lost.
    brass.fm.op[1] = FactoryOperator(1.0f, 0.7f, 0.3f, FactoryEnvelope(0.08f, 0.6f, 0.7f, 0.4f));
    brass.fm.matrix[1] = 2.0f;
    brass.fm.op[0].env = FactoryEnvelope(0.06f, 0.4f, 0.85f, 0.35f);
    brass.env = FactoryEnvelope(0.05f, 0.3f, 0.9f, 0.35f);
    brass.mix.engine[dsp::kSlotFm].vibrato_rate = 5.0f;
    brass.mix.engine[dsp::kSlotFm].vibrato_depth = 6.0f;
    brass.fx.warmth = 0.15f;
    brass.fx.reverb_mix = 0.1f;
    AddFm(sounds, "FM / SOFT BRASS", brass, "A swelling harmonic brass voice; controlled brightness for chord playing.");

    // A 2:1 modulator leaves only odd harmonics: the hollow of a clarinet.
    dsp::Patch reed = MakeFmBasePatch();
    // With the carrier at 1, sidebands fall at 3, 5 and so on above it, and those below fold back
    // onto 1 and 3, so no even harmonic appears. A ratio of 1 or 3 would bring even ones in.
    reed.fm.op[1] = FactoryOperator(2.0f, 0.6f, 0.0f, FactoryEnvelope(0.03f, 0.5f, 0.8f, 0.3f));
    reed.fm.matrix[1] = 1.6f;
    reed.fm.op[0].env = FactoryEnvelope(0.04f, 0.3f, 0.9f, 0.3f);
    reed.env = FactoryEnvelope(0.04f, 0.3f, 0.9f, 0.3f);
    reed.mix.engine[dsp::kSlotFm].vibrato_rate = 5.2f;
    reed.mix.engine[dsp::kSlotFm].vibrato_depth = 12.0f;
    reed.fx.reverb_mix = 0.15f;
    AddFm(sounds, "FM / NIGHT REED", reed, "Odd-harmonic reed with gentle vibrato; a lyrical middle-register voice.");

    dsp::Patch pocket = MakeFmBasePatch();
    // The modulator drops to a sustain of 0.15 within 0.18 while the carrier holds at 0.45, giving
    // a bright bite that settles into a nearly plain fundamental.
    pocket.fm.op[1] = FactoryOperator(1.0f, 0.9f, 0.0f, FactoryEnvelope(0.001f, 0.18f, 0.15f, 0.1f));
    pocket.fm.matrix[1] = 2.4f;
    pocket.fm.op[0].env = FactoryEnvelope(0.001f, 0.6f, 0.45f, 0.12f);
    pocket.env = FactoryEnvelope(0.001f, 0.5f, 0.6f, 0.12f);
    pocket.gain = 0.26f;
    AddFm(sounds, "FM / POCKET BASS", pocket, "Compact percussive bass with a rounded fundamental and quick bite.");

    // High, quickly fading modulators and an echo on the dotted eighth of the patch tempo.
    dsp::Patch seeds = MakeFmBasePatch();
    seeds.fm.op[1] = FactoryOperator(4.0f, 0.5f, 0.0f, FactoryEnvelope(0.001f, 0.25f, 0.0f, 0.2f));
    seeds.fm.op[2] = FactoryOperator(9.0f, 0.2f, 0.0f, FactoryEnvelope(0.001f, 0.08f, 0.0f, 0.05f));
    seeds.fm.matrix[1] = 1.8f;
    seeds.fm.matrix[2] = 0.9f;
    seeds.fm.op[0].env = FactoryEnvelope(0.001f, 0.7f, 0.0f, 0.4f);
    seeds.env = FactoryEnvelope(0.001f, 0.6f, 0.0f, 0.5f);
    seeds.fx.delay_mix = 0.3f;
    seeds.fx.delay_time = 0.375f;
    seeds.fx.delay_feedback = 0.38f;
    // Indexed by control and holding a division row, this entry ties the echo to the tempo. The
    // 0.375 above agrees with it at 120 beats per minute: a beat lasts 0.5 seconds, and a dotted
    // eighth is three quarters of that.
    seeds.tempo.control[kDelayTime] = kDottedEighth;
    seeds.fx.reverb_mix = 0.12f;
    AddFm(sounds, "FM / GLASS SEEDS", seeds, "Delicate glass plucks with a dotted-eighth echo.");

    // Modulators with long attacks bring the upper harmonics in well after the onset.
    dsp::Patch silk = MakeFmBasePatch();
    silk.unison.voices = 3;
    silk.unison.detune = 9.0f;
    // Attacks are staggered on purpose: carrier 0.5, this modulator 1.8, the next 3.0. Bringing
    // them closer together would make the harmonics arrive with the note.
    silk.fm.op[1] = FactoryOperator(2.0f, 0.5f, 0.0f, FactoryEnvelope(1.8f, 2.5f, 0.7f, 2.5f));
    silk.fm.op[2] = FactoryOperator(3.0f, 0.2f, 0.0f, FactoryEnvelope(3.0f, 3.0f, 0.6f, 3.0f));
    silk.fm.matrix[1] = 1.2f;
    silk.fm.matrix[2] = 0.6f;
    silk.fm.op[0].env = FactoryEnvelope(0.5f, 2.0f, 0.85f, 2.5f);
    silk.env = FactoryEnvelope(0.6f, 2.0f, 0.85f, 2.5f);
    silk.gain = 0.2f;
    silk.fx.chorus_mix = 0.2f;
    silk.fx.reverb_mix = 0.3f;
    silk.fx.reverb_decay = 4.0f;
    AddFm(sounds, "FM / SILK CURRENT", silk, "Soft detuned FM pad with slowly arriving upper harmonics.");
}

} // namespace kestrune::io
