/*
 * Builds the list of built-in instruments and recognises which of them a patch carries. Each
 * builder names its entry with MakeInstrumentRecipe, writes the sound through a reference into the
 * entry's own patch, adds four gestures and ends with SetInstrumentExpression. The small setters
 * above the builders write one part of the patch each, and what a builder does not set keeps the
 * value the patch already had. The finished list is shared through ModellingInstruments, and
 * FindModellingInstrument walks it in order, so the order of building fixes the positions it
 * returns.
 */
#include "io/ModellingInstruments.h"

#include "io/ModellingInstrumentBuilding.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace kestrune::io {
namespace {

using Targets = std::initializer_list<GestureTarget>;

// Lets callers write the targets as a braced list. The view passed on points into that list's own
// array, which for a list written in the call lives just until the call's full expression ends.
void Gesture(ModellingInstrument& entry, std::string_view gesture, std::string_view description, Targets targets)
{
    AddInstrumentGesture(entry, gesture, description, {targets.begin(), targets.size()});
}

// The zero defaults let a builder name only the oscillators that sound. Designated initialisers
// must keep the order of the fields here.
struct OscillatorLevels {
    float sine = 0.0f, saw = 0.0f, square = 0.0f, triangle = 0.0f, noise = 0.0f;
};

// Writes all five levels, so an oscillator left out is silenced instead of keeping its earlier
// level: the nylon string's {.sine = 0.2f, .triangle = 0.8f} sets saw, square and noise to 0.
void SetOscillators(dsp::Patch& patch, const OscillatorLevels& levels)
{
    patch.osc.sine = levels.sine;
    patch.osc.saw = levels.saw;
    patch.osc.square = levels.square;
    patch.osc.triangle = levels.triangle;
    patch.osc.noise = levels.noise;
}

// The carrier and the first modulator at the levels every instrument but the cello plays them.
void SetCarrierAndModulator(dsp::Patch& patch, float modulatorRatio, float modulatorFeedback,
                            const dsp::EnvelopeParams& modulatorEnvelope, float twoToOne)
{
    // Only the carrier's level is set; its ratio, feedback and envelope stay as the patch had
    // them.
    patch.fm.op[0].level = 0.85f;
    dsp::FmOperator& modulator = patch.fm.op[1];
    modulator.level = 1.0f;
    modulator.ratio = modulatorRatio;
    modulator.feedback = modulatorFeedback;
    modulator.env = modulatorEnvelope;
    // For routes into operator 1 the matrix index is the source's zero-based index: 1 here for
    // operator 2, and 2 for operator 3 in BuildStruck.
    patch.fm.matrix[1] = twoToOne; // operator 2 into operator 1
}

void SetAdditive(dsp::Patch& patch, std::uint32_t partials, float slope, float oddEven, float stretch, float shimmer)
{
    // The list is matched by position, so the parameters must stay in the field order of
    // patch.add.
    patch.add = {partials, slope, oddEven, stretch, shimmer};
}

// A layer's amplitude envelope, its filter contour (attack 0.002 s, no sustain), cutoff and contour amount.
struct LayerShape {
    // Index into patch.mix.engine; must be one of its slots, such as kSub, kFm or kAdd.
    int slot;
    dsp::EnvelopeParams amplitude;
    float filterDecaySeconds;
    // Equals the release of the amplitude envelope in each shape below, so filter and loudness
    // fall over the same time after note-off.
    float filterReleaseSeconds;
    float cutoffHz;
    float filterAmount;
};

// Touches just the slots listed. For the nylon string's kSub entry the filter envelope becomes
// 0.002 s attack, 0.3 s decay, no sustain and 0.22 s release, at a cutoff of 2800 Hz with an
// amount of 0.25.
void ShapeLayers(dsp::Patch& patch, std::initializer_list<LayerShape> shapes)
{
    for (const LayerShape& shape : shapes) {
        dsp::SourceLayer& layer = patch.mix.engine[shape.slot];
        layer.amp_env = shape.amplitude;
        // With a sustain of 0 the contour is spent once attack and decay have run, so it colours
        // the onset and not the held note.
        layer.filter_env = InstrumentEnvelope(0.002f, shape.filterDecaySeconds, 0.0f, shape.filterReleaseSeconds);
        layer.filter_cutoff = shape.cutoffHz;
        layer.filter_amount = shape.filterAmount;
    }
}

// Gives the listed layers one rate and depth so that their pitch moves alike. Depth is in cents,
// 100 to a semitone: the cello's 5 is a twentieth of a semitone.
void SetVibrato(dsp::Patch& patch, std::initializer_list<int> slots, float rateHz, float depthCents)
{
    for (const int slot : slots) {
        patch.mix.engine[slot].vibrato_rate = rateHz;
        patch.mix.engine[slot].vibrato_depth = depthCents;
    }
}

// Short names for the engine slots, used as indices into patch.mix.engine.
constexpr int kSub = dsp::kSlotSubtractive;
constexpr int kFm = dsp::kSlotFm;
constexpr int kAdd = dsp::kSlotAdditive;

ModellingInstrument BuildNylonString()
{
    ModellingInstrument entry;
    MakeInstrumentRecipe(entry, "nylon_string", "Nylon string", "Plucked strings",
                         "A rounded string body with a brief, brighter pluck.", false);
    dsp::Patch& p = entry.document.patch;
    // The levels go in the order subtractive, FM, additive. They need not add up to 1: here they
    // make 1.2.
    SetInstrumentSources(p, 0.68f, 0.32f, 0.2f);
    SetOscillators(p, {.sine = 0.2f, .triangle = 0.8f});
    // The modulator has decayed after about 0.1 s while the FM layer itself takes 0.38 s, so the
    // bright contact is confined to the start of the pluck.
    SetCarrierAndModulator(p, 2.0f, 0.0f, InstrumentEnvelope(0.001f, 0.1f, 0.0f, 0.08f), 1.9f);
    SetAdditive(p, 9, 1.8f, 0.12f, 0.008f, 0.0f);
    ShapeLayers(p, {{kSub, InstrumentEnvelope(0.002f, 1.4f, 0.0f, 0.22f), 0.3f, 0.22f, 2800.0f, 0.25f},
                    {kFm, InstrumentEnvelope(0.001f, 0.38f, 0.0f, 0.12f), 0.12f, 0.12f, 6200.0f, 0.18f},
                    {kAdd, InstrumentEnvelope(0.003f, 1.1f, 0.0f, 0.24f), 0.45f, 0.24f, 4200.0f, 0.22f}});
    // Each target is a control id followed by a signed amount; a negative amount lowers the
    // control as the gesture is turned up.
    Gesture(entry, "Pluck", "More contact and attack brightness, with a small rise in body level.",
            {{46, 0.8f}, {74, 0.45f}, {89, 0.35f}});
    Gesture(entry, "Softness", "Round the contact and soften its high harmonics.",
            {{85, 1.5f}, {96, 1.5f}, {107, 1.5f}, {100, -0.65f}, {46, -0.3f}});
    // Six ids share the amount -1.2 so that they shorten together; changing one alone would let
    // part of the sound ring on past the rest.
    Gesture(entry, "Damping", "Shorten and darken the ringing string, including its note-off tail.",
            {{86, -1.2f}, {88, -1.2f}, {97, -1.2f}, {99, -1.2f}, {108, -1.2f}, {110, -1.2f}, {89, -0.35f},
             {111, -0.35f}});
    Gesture(entry, "Body", "Bring forward the warm fundamental and soften the upper resonances.",
            {{73, 0.3f}, {75, -0.35f}, {59, 0.3f}});
    SetInstrumentExpression(entry);
    return entry;
}

// The additive layer carries the ring: it has the highest source level, 0.7, and the longest
// decay, 2.8 s against 2.2 s and 0.55 s for the other two.
ModellingInstrument BuildHarp()
{
    ModellingInstrument entry;
    MakeInstrumentRecipe(entry, "harp", "Harp", "Plucked strings",
                         "A clear, delicate pluck with a longer harmonic ring.", false);
    dsp::Patch& p = entry.document.patch;
    SetInstrumentSources(p, 0.25f, 0.22f, 0.7f);
    // Set here to suit this instrument; builders without such a line, such as the nylon string's,
    // keep the gain already in the patch.
    p.gain = 0.2f;
    SetOscillators(p, {.sine = 0.5f, .triangle = 0.5f});
    SetCarrierAndModulator(p, 3.0f, 0.0f, InstrumentEnvelope(0.001f, 0.13f, 0.0f, 0.1f), 1.1f);
    SetAdditive(p, 12, 1.9f, -0.12f, 0.004f, 0.0f);
    ShapeLayers(p, {{kSub, InstrumentEnvelope(0.003f, 2.2f, 0.0f, 0.65f), 0.55f, 0.65f, 4000.0f, 0.12f},
                    {kFm, InstrumentEnvelope(0.002f, 0.55f, 0.0f, 0.25f), 0.16f, 0.25f, 7200.0f, 0.12f},
                    {kAdd, InstrumentEnvelope(0.004f, 2.8f, 0.0f, 0.85f), 0.75f, 0.85f, 6200.0f, 0.18f}});
    Gesture(entry, "Touch", "Emphasise the finger contact and upper string harmonics.",
            {{46, 0.75f}, {74, 0.4f}, {111, 0.4f}});
    // Ring and Damping below pull ids 86, 88, 108 and 110 in opposite directions, so raising both
    // makes them work against each other.
    Gesture(entry, "Ring", "Let the body and harmonics ring longer, including after release.",
            {{86, 0.8f}, {88, 0.8f}, {108, 0.8f}, {110, 0.8f}, {17, 0.8f}});
    Gesture(entry, "Warmth", "Round the bright string harmonics while retaining a clear fundamental.",
            {{59, 0.35f}, {111, -0.55f}, {89, -0.35f}});
    Gesture(entry, "Damping", "Settle the high harmonics more quickly and shorten the tail.",
            {{114, -0.8f}, {108, -0.65f}, {110, -0.65f}, {86, -0.65f}, {88, -0.65f}, {46, -0.25f}});
    SetInstrumentExpression(entry);
    return entry;
}

// The one instrument without FM: its second source level is 0, SetCarrierAndModulator is not
// called, and neither the vibrato nor the layer shapes name kFm. Bringing FM in means changing all
// of these.
ModellingInstrument BuildCello()
{
    ModellingInstrument entry;
    // The closing flag is true for the instruments whose amplitude envelopes hold a sustain and
    // false for the plucked and struck ones, which decay to 0.
    MakeInstrumentRecipe(entry, "cello", "Cello", "Bowed strings",
                         "A warm bowed string that swells into a sustained, moving tone.", true);
    dsp::Patch& p = entry.document.patch;
    SetInstrumentSources(p, 0.65f, 0.0f, 0.45f);
    p.gain = 0.21f;
    SetOscillators(p, {.saw = 0.72f, .triangle = 0.25f, .noise = 0.03f});
    SetAdditive(p, 16, 1.35f, 0.14f, 0.002f, 0.025f);
    SetVibrato(p, {kSub, kAdd}, 4.8f, 5.0f);
    // The additive layer starts 0.04 s slower than the subtractive one (0.16 s against 0.12 s), so
    // the upper harmonics swell in behind the body.
    ShapeLayers(p, {{kSub, InstrumentEnvelope(0.12f, 0.35f, 0.88f, 0.24f), 0.35f, 0.24f, 2600.0f, 0.1f},
                    {kAdd, InstrumentEnvelope(0.16f, 0.45f, 0.82f, 0.3f), 0.42f, 0.3f, 3400.0f, 0.08f}});
    Gesture(entry, "Pressure", "A stronger bow brings more harmonic energy and a little more level.",
            {{89, 0.5f}, {111, 0.45f}, {73, 0.22f}, {6, 0.7f}});
    Gesture(entry, "Attack", "Move from a quicker bow start to a gentler swell.",
            {{85, 1.25f}, {107, 1.25f}, {91, 1.0f}, {113, 1.0f}});
    Gesture(entry, "Warmth", "Emphasise the lower string body and soften its upper harmonics.",
            {{59, 0.3f}, {89, -0.55f}, {111, -0.55f}, {6, -0.4f}});
    // The two targets at 1.5 go with the two layers given vibrato above. The trumpet, horn and
    // flute, which give it to kSub and kFm, name 189 in place of 191.
    Gesture(entry, "Movement", "Add gentle vibrato and a little harmonic motion.",
            {{187, 1.5f}, {191, 1.5f}, {62, 1.0f}});
    SetInstrumentExpression(entry);
    return entry;
}

// Trumpet and horn: one onset time t sets the breath attack of both layers and the modulator's.
ModellingInstrument BuildBrass(bool horn)
{
    ModellingInstrument entry;
    if (horn)
        MakeInstrumentRecipe(entry, "horn", "Horn", "Brass",
                             "Rounded brass with a slow pressure rise and a mellow sustained body.", true);
    else
        MakeInstrumentRecipe(entry, "trumpet", "Trumpet", "Brass",
                             "Bright brass with a clear tongue attack and a sustained, expressive tone.", true);
    dsp::Patch& p = entry.document.patch;
    // The horn's 0.09 s gives attacks of 0.09 s (subtractive), 0.108 s (FM layer) and 0.135 s
    // (modulator); the trumpet's 0.025 s gives 0.025, 0.03 and 0.0375 s. The modulator is slowest
    // in both, so brightness opens after loudness.
    const float t = horn ? 0.09f : 0.025f;
    if (horn) {
        SetInstrumentSources(p, 0.72f, 0.25f, 0.0f);
        SetOscillators(p, {.saw = 0.55f, .triangle = 0.42f, .noise = 0.02f});
    } else {
        SetInstrumentSources(p, 0.52f, 0.52f, 0.0f);
        SetOscillators(p, {.saw = 0.82f, .triangle = 0.16f, .noise = 0.02f});
    }
    // The horn's weaker modulation, 0.75 against 1.75, and lower modulator sustain keep it
    // mellower than the trumpet while it holds.
    SetCarrierAndModulator(p, 1.0f, 0.03f, InstrumentEnvelope(1.5f * t, 0.22f, horn ? 0.65f : 0.78f, 0.1f),
                           horn ? 0.75f : 1.75f);
    SetVibrato(p, {kSub, kFm}, 5.2f, horn ? 2.0f : 3.0f);
    ShapeLayers(p, {{kSub, InstrumentEnvelope(t, 0.18f, 0.88f, 0.14f), 0.16f, 0.14f, horn ? 1800.0f : 3400.0f,
                     horn ? 0.1f : 0.2f},
                    {kFm, InstrumentEnvelope(1.2f * t, 0.22f, 0.85f, 0.12f), 0.18f, 0.12f, horn ? 2400.0f : 5200.0f,
                     0.12f}});
    Gesture(entry, "Breath", "Increase sustained energy and brightness together.",
            {{73, 0.27f}, {74, 0.27f}, {89, 0.45f}, {100, 0.45f}});
    // One set of targets serves both names. A list initialised as a named variable keeps its array
    // alive as long as the variable, so it may still be passed on below; a braced list assigned to
    // an existing Targets would leave it dangling.
    const Targets attackColour = {{46, 0.65f}, {28, -0.65f}, {92, -0.4f}, {6, 0.5f}};
    if (horn)
        Gesture(entry, "Bloom", "Open the brass colour as the pressure develops.", attackColour);
    else
        Gesture(entry, "Bite", "Bring forward the tongue attack and bright brass harmonics.", attackColour);
    Gesture(entry, "Roundness", "Soften the upper edge and favour the warmer brass body.",
            {{89, -0.65f}, {100, -0.65f}, {46, -0.3f}, {74, -0.2f}});
    Gesture(entry, "Expression", "Shape the breath onset and add restrained vibrato.",
            {{85, 0.65f}, {96, 0.65f}, {187, 1.5f}, {189, 1.5f}});
    SetInstrumentExpression(entry);
    return entry;
}

ModellingInstrument BuildFlute()
{
    ModellingInstrument entry;
    MakeInstrumentRecipe(entry, "flute", "Flute", "Woodwinds",
                         "A clear held tone with a soft blowing onset and a trace of breath.", true);
    dsp::Patch& p = entry.document.patch;
    SetInstrumentSources(p, 0.72f, 0.28f, 0.0f);
    SetOscillators(p, {.sine = 0.82f, .triangle = 0.16f, .noise = 0.02f});
    // The weakest modulation of all the FM settings here, 0.35, with an attack of 0.11 s, slower
    // than either layer: the note begins almost plain and gains its overtones as it settles.
    SetCarrierAndModulator(p, 1.0f, 0.0f, InstrumentEnvelope(0.11f, 0.25f, 0.65f, 0.12f), 0.35f);
    SetVibrato(p, {kSub, kFm}, 5.0f, 4.0f);
    // Contour amounts of 0.035 and 0.04, the smallest in the list, keep the onset from brightening
    // like a pluck.
    ShapeLayers(p, {{kSub, InstrumentEnvelope(0.055f, 0.25f, 0.94f, 0.12f), 0.15f, 0.12f, 5200.0f, 0.035f},
                    {kFm, InstrumentEnvelope(0.075f, 0.3f, 0.88f, 0.14f), 0.2f, 0.14f, 4300.0f, 0.04f}});
    Gesture(entry, "Breath", "Give the held tone more energy and harmonic presence.",
            {{73, 0.25f}, {74, 0.25f}, {46, 0.65f}});
    Gesture(entry, "Air", "Bring out the air at the edge of the note.", {{6, 1.4f}, {89, 0.4f}});
    Gesture(entry, "Softness", "Ease into and out of the note with a rounder tone.",
            {{85, 1.0f}, {96, 1.0f}, {28, 1.0f}, {88, 0.65f}, {99, 0.65f}, {46, -0.35f}});
    Gesture(entry, "Movement", "Add gentle pitch movement to the held breath.", {{187, 1.4f}, {189, 1.4f}});
    SetInstrumentExpression(entry);
    return entry;
}

ModellingInstrument BuildClarinet()
{
    ModellingInstrument entry;
    MakeInstrumentRecipe(entry, "clarinet", "Clarinet", "Woodwinds",
                         "A hollow reed tone with woody odd harmonics and a defined breath attack.", true);
    dsp::Patch& p = entry.document.patch;
    SetInstrumentSources(p, 0.28f, 0.42f, 0.45f);
    p.gain = 0.2f;
    SetOscillators(p, {.sine = 0.38f, .square = 0.6f, .noise = 0.02f});
    // With a carrier at ratio 1, a modulator at ratio 2 puts its sidebands on harmonics 1, 3, 5
    // and so on, which agrees with the square wave and the additive layer.
    SetCarrierAndModulator(p, 2.0f, 0.0f, InstrumentEnvelope(0.05f, 0.2f, 0.72f, 0.1f), 1.3f);
    // oddEven is 0.92 here against at most 0.14 elsewhere, for the hollow odd-harmonic colour, and
    // a stretch of 0 leaves the partials unstretched.
    SetAdditive(p, 13, 1.8f, 0.92f, 0.0f, 0.0f);
    ShapeLayers(p, {{kSub, InstrumentEnvelope(0.025f, 0.2f, 0.9f, 0.1f), 0.16f, 0.1f, 2500.0f, 0.1f},
                    {kFm, InstrumentEnvelope(0.035f, 0.2f, 0.9f, 0.1f), 0.18f, 0.1f, 4300.0f, 0.1f},
                    {kAdd, InstrumentEnvelope(0.03f, 0.24f, 0.87f, 0.12f), 0.2f, 0.12f, 3600.0f, 0.08f}});
    Gesture(entry, "Reed", "Strengthen the reed edge and upper odd harmonics.",
            {{46, 0.65f}, {59, -0.22f}, {100, 0.35f}});
    Gesture(entry, "Breath", "Coordinate the sustained body and brightness.",
            {{73, 0.22f}, {74, 0.22f}, {75, 0.22f}, {89, 0.35f}, {111, 0.35f}});
    Gesture(entry, "Air", "Add breath texture around the focused reed tone.", {{6, 1.5f}, {89, 0.35f}});
    // The amounts are negative because turning this up quickens the note, the reverse of the
    // flute's Softness.
    Gesture(entry, "Articulation", "Move from a rounded note entrance to a quicker tongue response.",
            {{85, -1.1f}, {96, -1.1f}, {107, -1.1f}, {28, -0.8f}, {88, -0.5f}, {99, -0.5f}, {110, -0.5f}});
    SetInstrumentExpression(entry);
    return entry;
}

// Marimba and bell: a struck FM voice whose second modulator adds the overtone.
ModellingInstrument BuildStruck(bool bell)
{
    ModellingInstrument entry;
    if (bell)
        MakeInstrumentRecipe(entry, "bell", "Bell", "Struck instruments",
                             "A bright metallic strike with inharmonic resonances and a long ring.", false);
    else
        MakeInstrumentRecipe(entry, "marimba", "Marimba", "Struck instruments",
                             "A rounded mallet strike with a brief woody overtone and a soft body.", false);
    dsp::Patch& p = entry.document.patch;
    // FM is the sole source, so just the kFm layer is shaped below.
    SetInstrumentSources(p, 0.0f, 1.0f, 0.0f);
    p.gain = 0.28f;
    dsp::FmOperator& overtone = p.fm.op[2];
    if (bell) {
        // A ratio that is not a whole number gives inharmonic partials: on a 220 Hz note 2.756
        // puts the modulator at about 606 Hz. The marimba's 4 and 10 are whole, so its overtones
        // stay in tune with the note.
        SetCarrierAndModulator(p, 2.756f, 0.0f, InstrumentEnvelope(0.001f, 1.8f, 0.0f, 0.7f), 3.2f);
        // Replaces the whole operator by position: ratio, level, feedback, envelope. Its 0.55 s
        // decay ends before the modulator's 1.8 s and the layer's 3.4 s, so the strike thins out
        // in stages.
        overtone = {5.404f, 0.35f, 0.0f, InstrumentEnvelope(0.001f, 0.55f, 0.0f, 0.1f)};
        p.fm.matrix[2] = 0.85f; // operator 3 into operator 1
        ShapeLayers(p, {{kFm, InstrumentEnvelope(0.001f, 3.4f, 0.0f, 1.1f), 0.7f, 1.1f, 8500.0f, 0.15f}});
    } else {
        // Modulator and overtone are gone within about 0.08 s of a 1.25 s body, which leaves
        // little but the carrier after the strike.
        SetCarrierAndModulator(p, 4.0f, 0.0f, InstrumentEnvelope(0.001f, 0.075f, 0.0f, 0.1f), 1.6f);
        overtone = {10.0f, 0.12f, 0.0f, InstrumentEnvelope(0.001f, 0.045f, 0.0f, 0.1f)};
        p.fm.matrix[2] = 0.22f;
        ShapeLayers(p, {{kFm, InstrumentEnvelope(0.003f, 1.25f, 0.0f, 0.28f), 0.1f, 0.28f, 3800.0f, 0.25f}});
    }
    Gesture(entry, "Hardness", "Bring out the strike and its brighter overtones.",
            {{46, 0.6f}, {47, 0.5f}, {100, 0.45f}, {96, -0.65f}});
    if (bell)
        Gesture(entry, "Material", "Shift the metallic overtone relationship around the bell's tuned body.",
                {{25, 0.08f}, {32, 0.07f}, {47, 0.35f}});
    else
        Gesture(entry, "Material", "Change the woody overtone balance while keeping the main pitch.",
                {{46, 0.35f}, {33, 0.6f}, {29, 0.45f}});
    Gesture(entry, "Ring", "Lengthen the body and overtone tails together.",
            {{97, 0.8f}, {99, 0.8f}, {29, 0.8f}, {31, 0.8f}, {36, 0.8f}, {38, 0.8f}, {17, 0.8f}});
    // Ids 29 and 36 move by -1.1 against -0.75 for 97 and 99, so the overtones shorten more than
    // the body.
    Gesture(entry, "Damping", "Settle the overtones faster and shorten the ringing body.",
            {{97, -0.75f}, {99, -0.75f}, {29, -1.1f}, {36, -1.1f}, {100, -0.4f}, {103, -0.7f}});
    SetInstrumentExpression(entry);
    return entry;
}

} // namespace

std::vector<ModellingInstrument> BuildModellingInstruments()
{
    std::vector<ModellingInstrument> instruments;
    // Matches the number of entries added below; it only saves reallocation, so a longer list
    // would still be correct.
    instruments.reserve(9);
    instruments.push_back(BuildNylonString());
    instruments.push_back(BuildHarp());
    instruments.push_back(BuildCello());
    instruments.push_back(BuildBrass(false));
    instruments.push_back(BuildBrass(true));
    instruments.push_back(BuildFlute());
    instruments.push_back(BuildClarinet());
    instruments.push_back(BuildStruck(false));
    instruments.push_back(BuildStruck(true));
    return instruments;
}

// The language initialises a local static once, even when several threads arrive together, and
// tries again on the next call if building throws. The reference stays usable until static objects
// are destroyed at exit.
const std::vector<ModellingInstrument>& ModellingInstruments()
{
    static const std::vector<ModellingInstrument> instruments = BuildModellingInstruments();
    return instruments;
}

int FindModellingInstrument(const dsp::Patch& patch)
{
    const std::vector<ModellingInstrument>& instruments = ModellingInstruments();
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        // The first section must exist, since front() on an empty vector is undefined.
        const std::vector<ModelControl>& playing = instruments[i].recipe.sections.front().controls;
        // all_of is true for an empty range, so an instrument without controls in its first
        // section would match any patch and hide those after it.
        if (std::all_of(playing.begin(), playing.end(),
                        [&patch](const ModelControl& control) { return control.MatchesMacro(patch); }))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace kestrune::io
