// The engine renders qualifying voices side by side in vector lanes; these scripts of notes are
// rendered with the lanes on and off and must give the same samples bit for bit, including
// voices that start at different times (their filter cadences differ), releases, steals, kills,
// note expression, patch changes mid-note that start a filter crossfade, and every oversampling,
// for the classic, the additive and the FM source and for hybrid voices, with rhythm lanes routed
// onto the voices' controls while their gains glide and once they settle; the sources' meters too.
#include "tests/engine/synth/EngineTestSupport.h"

#include "model/ControlAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

enum class Step { NoteOn, NoteOff, Kill, Expression, ChangePatch, RestorePatch, ReleaseAll };

struct ScriptEvent {
    std::size_t at; // output sample before which the event happens
    Step step;
    int note = 60;  // NoteOn: the note; NoteOff, Kill, Expression: index of the started note
    NoteExpression expression = {};
};

struct LaneCase {
    const char* name;
    Patch (*patch)();
    Patch (*changed)(); // the patch of ChangePatch
    Quality quality;
    std::size_t block;
    bool restore = false; // the first patch again after the change, as automation back and forth
    bool sweep = false;   // the cutoff moved before every block, as a host's automation moves it
    int script = 0;       // kScripts
};

// The effects are on so that the voices' sends reach the output.
Patch Default()
{
    Patch p = WithVoiceLimit(Patch{}, 16);
    p.fx.delay_mix = 0.3f;
    p.fx.reverb_mix = 0.3f;
    return p;
}

Patch FewVoices() // later notes steal
{
    Patch p = Default();
    p.performance.voice_limit = 5;
    return p;
}

Patch Bright()
{
    Patch p = Default();
    p.filter.cutoff = 12000.0f;
    p.filter.resonance = 0.9f;
    p.filter.drive = 0.8f;
    p.filter.env = 0.9f;
    p.mix.engine[kSlotSubtractive].drive = 0.5f;
    p.mix.engine[kSlotSubtractive].filter_mode = FilterMode::HighPass;
    p.mix.engine[kSlotSubtractive].filter_resonance = 0.7f;
    p.mix.engine[kSlotSubtractive].level = 1.4f;
    return p;
}

Patch BandAndNotch()
{
    Patch p = Default();
    p.filter.mode = FilterMode::BandPass;
    p.mix.engine[kSlotSubtractive].filter_mode = FilterMode::Notch;
    p.mix.engine[kSlotSubtractive].delay_send_enabled = false;
    p.mix.engine[kSlotSubtractive].reverb_send = 0.4f;
    return p;
}

Patch Dry() // no sends: the decimators' send channels hold zeros
{
    Patch p = Default();
    p.mix.engine[kSlotSubtractive].delay_send_enabled = false;
    p.mix.engine[kSlotSubtractive].reverb_send_enabled = false;
    return p;
}

Patch QuietLayerLoudReverb() // the reverb send, louder than the layer, leads the level follower
{
    Patch p = Default();
    p.mix.engine[kSlotSubtractive].level = 0.1f;
    p.mix.engine[kSlotSubtractive].delay_send_enabled = false;
    return p;
}

Patch BusyOscillators()
{
    Patch p = Default();
    p.unison.voices = 3;
    p.osc.noise = 0.2f;
    p.osc.triangle = 0.3f;
    p.classic.osc2Level = 0.6f;
    p.classic.osc2_wave = ClassicWave::Pulse;
    p.mix.engine[kSlotSubtractive].vibrato_depth = 25.0f;
    return p;
}

Patch NoiseAndTriangles()
{
    Patch p = Default();
    p.osc.noise = 0.2f;
    p.osc.triangle = 0.3f;
    p.osc.pulse_width = 0.3f;
    p.classic.osc2Level = 0.5f;
    p.classic.osc2_wave = ClassicWave::Triangle;
    p.classic.osc2Tune = 7.0f;
    return p;
}

Patch Sines()
{
    Patch p = Default();
    p.osc.saw = 0.0f;
    p.osc.sine = 0.5f;
    p.classic.osc2Level = 0.4f;
    p.classic.osc2_wave = ClassicWave::Sine;
    p.classic.osc2Fine = 0.3f;
    p.unison.center = 0.7f;
    return p;
}

Patch Pulses()
{
    Patch p = Default();
    p.classic.osc2Level = 0.8f;
    p.classic.osc2_wave = ClassicWave::Pulse;
    p.classic.osc2PulseWidth = 0.2f;
    p.classic.osc2Tune = -12.0f;
    p.mix.engine[kSlotSubtractive].vibrato_depth = 40.0f;
    return p;
}

struct RouteRow {
    ModSourceKind source;
    ControlId destination;
    float depth;
    const char* expression;
};

// Routes 0 .. rows.size()-1 added onto these destinations, the LFOs fast and slow.
void SetRoutes(Patch& p, std::span<const RouteRow> rows)
{
    p.mod.lfo[0].rate = 7.0f;
    p.mod.lfo[1].rate = 0.9f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ModulationRoute& r = p.mod.route[i];
        r.enabled = true;
        r.source = rows[i].source;
        r.destination = rows[i].destination;
        r.mode = ModMode::Add;
        r.depth = rows[i].depth;
        if (rows[i].expression != nullptr)
            r.expression = CompileExpression(rows[i].expression).program;
    }
}

// Modulation routes from LFOs, the envelope, note sources, a controller, random values and
// expressions onto the oscillator mix, both filters, the drives, the layer level and sends.
Patch Routed()
{
    Patch p = Default();
    const RouteRow rows[] = {
        {ModSourceKind::Lfo1, 9, 0.3f, nullptr},       {ModSourceKind::Lfo2, 10, 0.3f, nullptr},
        {ModSourceKind::Envelope, 11, 0.6f, nullptr},  {ModSourceKind::Velocity, 12, 0.2f, nullptr},
        {ModSourceKind::Lfo1, 7, 0.3f, nullptr},       {ModSourceKind::Lfo2, 2, 0.4f, nullptr},
        {ModSourceKind::Lfo1, 3, -0.3f, nullptr},      {ModSourceKind::Random, 4, 0.3f, nullptr},
        {ModSourceKind::Lfo2, 5, 0.3f, nullptr},       {ModSourceKind::Random, 6, 0.1f, nullptr},
        {ModSourceKind::MidiCc, 13, 0.2f, nullptr},    {ModSourceKind::Pressure, 16, 0.2f, nullptr},
        {ModSourceKind::Lfo1, 89, -0.3f, nullptr},     {ModSourceKind::Lfo2, 90, 0.4f, nullptr},
        {ModSourceKind::Envelope, 95, 0.5f, nullptr},  {ModSourceKind::Lfo1, 138, 0.2f, nullptr},
        {ModSourceKind::Lfo2, 73, -0.3f, nullptr},     {ModSourceKind::Lfo1, 77, 0.4f, nullptr},
        {ModSourceKind::Lfo2, 129, -0.5f, nullptr},    {ModSourceKind::Lfo1, 133, -0.4f, nullptr},
        {ModSourceKind::Expression, 9, 0.3f, "sine(input,beats(1))*0.5"},
        {ModSourceKind::Expression, 87, 1.0f, "rampDown(0.5,0.1s)"},
        {ModSourceKind::Lfo1, 146, 0.3f, nullptr},     {ModSourceKind::Timbre, 14, 0.2f, nullptr},
    };
    SetRoutes(p, rows);
    return p;
}

Patch RoutedFew()
{
    Patch p = Routed();
    p.performance.voice_limit = 5;
    return p;
}

// Routes onto the tone tilt; one onto the unison count keeps the voice on its own renderer.
Patch RoutedTone()
{
    Patch p = Routed();
    p.mod.route[0].destination = 81;
    return p;
}

// Routes onto both oscillators' fine tunes: a control tick retunes the oscillators at its sample.
Patch RoutedFine()
{
    Patch p = Routed();
    p.mod.route[1].destination = 160;
    p.mod.route[5].destination = 163;
    return p;
}

Patch RoutedUnison() // the count moves between one voice and eight
{
    Patch p = Routed();
    p.mod.route[0].destination = 137;
    return p;
}

Patch VelocityUnison() // the count follows the note's velocity: set once, at its first tick
{
    Patch p = Routed();
    p.mod.route[0].destination = 137;
    p.mod.route[0].source = ModSourceKind::Velocity;
    p.mod.route[0].depth = 0.5f;
    return p;
}

// A gated source held at note-off: its level holds while the shared envelope releases.
Patch HeldSource()
{
    Patch p = Default();
    p.release_stages = {true, {false, false, false, false, false}, true};
    p.mix.engine[kSlotSubtractive].amp_env.sustain = 0.6f;
    return p;
}

// No release stage on the shared envelope: the voice's level holds at note-off.
Patch HeldVoice()
{
    Patch p = Default();
    p.release_stages = {false, {true, true, true, true, true}, true};
    return p;
}

Patch Ladder()
{
    Patch p = Default();
    p.filter.model = FilterModel::Ladder;
    return p;
}

Patch LadderDriven()
{
    Patch p = Ladder();
    p.filter.resonance = 0.8f;
    p.filter.drive = 0.7f;
    p.mix.engine[kSlotSubtractive].filter_model = FilterModel::Ladder;
    p.mix.engine[kSlotSubtractive].filter_resonance = 0.5f;
    p.mix.engine[kSlotSubtractive].filter_cutoff = 6000.0f;
    return p;
}

// The layer filter alone is a ladder.
Patch LadderLayer()
{
    Patch p = Default();
    p.mix.engine[kSlotSubtractive].filter_model = FilterModel::Ladder;
    p.mix.engine[kSlotSubtractive].filter_amount = 0.6f;
    return p;
}

Patch Toned()
{
    Patch p = Default();
    p.mix.engine[kSlotSubtractive].tone = 0.5f;
    return p;
}

Patch DarkTone()
{
    Patch p = Bright();
    p.mix.engine[kSlotSubtractive].tone = -0.7f;
    return p;
}

Patch Darker()
{
    Patch p = Default();
    p.filter.cutoff = 700.0f;
    p.filter.mode = FilterMode::HighPass; // starts a crossfade in every sounding voice
    p.mix.engine[kSlotSubtractive].filter_cutoff = 3000.0f;
    return p;
}

// Envelope stages that hold their value (a sustain of 1: a decay with nothing to fall) and hard
// curves whose first steps repeat a value, so that within one run the cutoffs' exponents stand
// still and then move, or move and then stand still.
Patch Plateaus()
{
    Patch p = Default();
    p.env = {0.004f, 0.03f, 1.0f, 0.3f, 0.95f, -0.95f, 0.95f};
    p.filter.env = 0.8f;
    SourceLayer& layer = p.mix.engine[kSlotSubtractive];
    layer.filter_env = {0.003f, 0.02f, 1.0f, 0.25f, -0.95f, 0.95f, -0.95f};
    layer.filter_cutoff = 1500.0f;
    layer.filter_amount = 0.9f;
    return p;
}

// Voices that hold their sustain level well before the script's patch change.
Patch QuickSustain()
{
    Patch p = Default();
    p.env = {0.002f, 0.008f, 0.7f, 0.3f, 0.95f, -0.95f, 0.95f};
    return p;
}

Patch DarkerFew()
{
    Patch p = Darker();
    p.performance.voice_limit = 5;
    return p;
}

Patch LayerOff()
{
    Patch p = Default();
    p.mix.engine[kSlotSubtractive].enabled = false;
    return p;
}

Patch LayerFilterOff()
{
    Patch p = Default();
    p.mix.engine[kSlotSubtractive].filter_enabled = false;
    return p;
}

Patch Layered() // a typed route as it starts: the classic source's audio onto the cutoff
{
    Patch p = Default();
    p.route.engine[0].enabled = true;
    return p;
}

Patch LayeredIntoTheBus()
{
    Patch p = Layered();
    p.route.engine[0].target = EngineRouteTarget::FilterBus;
    return p;
}

// The additive and FM sources run their layer strips in the lanes, with no classic filter.
Patch Additive()
{
    Patch p = Default();
    p.architecture = Architecture::Additive;
    p.add.partials = 48;
    p.add.shimmer = 0.4f;
    p.mix.engine[kSlotAdditive].vibrato_depth = 30.0f;
    return p;
}

Patch AdditiveFew()
{
    Patch p = Additive();
    p.performance.voice_limit = 5;
    return p;
}

// A new layer filter type (a crossfade under way keeps the voices on their own renderers), a
// driven ladder, the tone tilt and one send.
Patch AdditiveDarker()
{
    Patch p = Additive();
    p.add.partials = 20;
    p.add.slope = 0.7f;
    p.mix.engine[kSlotAdditive].filter_mode = FilterMode::HighPass;
    p.mix.engine[kSlotAdditive].filter_cutoff = 900.0f;
    return p;
}

Patch AdditiveLadder()
{
    Patch p = Additive();
    SourceLayer& layer = p.mix.engine[kSlotAdditive];
    layer.filter_model = FilterModel::Ladder;
    layer.filter_resonance = 0.6f;
    layer.filter_cutoff = 5000.0f;
    layer.filter_amount = 0.7f;
    layer.drive = 0.6f;
    layer.tone = -0.4f;
    layer.level = 1.3f;
    layer.delay_send_enabled = false;
    return p;
}

Patch AdditiveRouted()
{
    Patch p = Routed();
    p.architecture = Architecture::Additive;
    return p;
}

// The classic filter and drive set far from their defaults: an additive voice never runs them.
Patch AdditiveHeldSource()
{
    Patch p = HeldSource();
    p.architecture = Architecture::Additive;
    p.filter = Bright().filter;
    p.mix.engine[kSlotAdditive].amp_env.sustain = 0.5f;
    return p;
}

Patch AdditiveLayerOff()
{
    Patch p = Additive();
    p.mix.engine[kSlotAdditive].enabled = false;
    return p;
}

Patch Fm()
{
    Patch p = Default();
    p.architecture = Architecture::Fm;
    p.fm.op[0].feedback = 0.3f;
    p.mix.engine[kSlotFm].vibrato_depth = 20.0f;
    return p;
}

Patch FmBright()
{
    Patch p = Fm();
    SourceLayer& layer = p.mix.engine[kSlotFm];
    layer.filter_mode = FilterMode::BandPass;
    layer.filter_resonance = 0.8f;
    layer.filter_cutoff = 3000.0f;
    layer.drive = 0.4f;
    layer.tone = 0.6f;
    layer.reverb_send = 0.3f;
    return p;
}

Patch FmRouted()
{
    Patch p = Routed();
    p.architecture = Architecture::Fm;
    return p;
}

void TypedRouteOnto(Patch& p, int r, EngineSignalSource source, ControlId control, float amount,
                    EngineRouteAdapter adapter)
{
    EngineRoute& route = p.route.engine[r];
    route.enabled = true;
    route.source = source;
    route.target = EngineRouteTarget::Control;
    route.control = control;
    route.amount = amount;
    route.adapter = adapter;
}

// Typed routes onto controls: from the voice's own source's audio through every adapter (two or
// more onto one control) and from the note's envelope and velocity, onto three controls of the
// source.
Patch WithTypedControlRoutes(Patch p, EngineSignalSource audio, const std::array<ControlId, 3>& controls)
{
    const auto onto = [&p](int r, EngineSignalSource source, ControlId control, float amount,
                           EngineRouteAdapter adapter) { TypedRouteOnto(p, r, source, control, amount, adapter); };
    onto(0, audio, controls[0], 0.4f, EngineRouteAdapter::Auto);
    onto(1, EngineSignalSource::AmpEnvelope, 9, 0.3f, EngineRouteAdapter::Direct);
    onto(2, audio, controls[0], -0.2f, EngineRouteAdapter::EnvelopeFollower);
    onto(4, EngineSignalSource::Velocity, 90, 0.2f, EngineRouteAdapter::SampleHold);
    onto(5, audio, controls[1], 0.3f, EngineRouteAdapter::Rectify);
    onto(6, audio, controls[2], 0.5f, EngineRouteAdapter::Direct);
    onto(7, audio, controls[2], 0.2f, EngineRouteAdapter::SampleHold);
    return p;
}

constexpr std::array<ControlId, 3> kOperatorLevels = {26, 19, 33};
constexpr std::array<ControlId, 3> kHarmonics = {59, 60, 61};
Patch FmTypedRoutes() { return WithTypedControlRoutes(FmRouted(), EngineSignalSource::FmAudio, kOperatorLevels); }
Patch AdditiveTypedRoutes()
{
    return WithTypedControlRoutes(Additive(), EngineSignalSource::AdditiveAudio, kHarmonics);
}
Patch FmTypedRoutesOtherSource()
{
    return WithTypedControlRoutes(Fm(), EngineSignalSource::AdditiveAudio, kOperatorLevels);
}
Patch FmTypedRouteToBus()
{
    Patch p = FmTypedRoutes();
    p.route.engine[1].target = EngineRouteTarget::FilterBus;
    return p;
}

Patch FmLadderFew()
{
    Patch p = Fm();
    p.performance.voice_limit = 5;
    p.mix.engine[kSlotFm].filter_model = FilterModel::Ladder;
    p.mix.engine[kSlotFm].filter_resonance = 0.4f;
    return p;
}

Patch FmLayerFilterOff()
{
    Patch p = Fm();
    p.mix.engine[kSlotFm].filter_enabled = false;
    return p;
}

// Hybrid voices: every running source's strip in the lanes, mixed by weight.
Patch Hybrid()
{
    Patch p = Default();
    p.architecture = Architecture::Hybrid;
    p.hybrid.wavetable = 0.4f;
    p.fm.op[0].feedback = 0.3f;
    p.add.partials = 24;
    return p;
}

Patch HybridUnison() // the classic oscillators on the voice's own unison renderer
{
    Patch p = Hybrid();
    p.unison.voices = 3;
    p.mix.engine[kSlotWavetable].vibrato_depth = 30.0f;
    p.mix.engine[kSlotFm].tone = 0.5f;
    return p;
}

// Wider unison: eight voices (more than one vector on narrower targets), no centre voice, waves
// of zero weight, both integrators, noise and vibrato on the classic source.
Patch HybridUnisonWide()
{
    Patch p = Hybrid();
    p.unison.voices = 8;
    p.unison.center = 0.6f;
    p.osc.sine = 0.0f;
    p.osc.saw = 0.3f;
    p.osc.square = 0.4f;
    p.osc.triangle = 0.2f;
    p.osc.noise = 0.1f;
    p.osc.pulse_width = 0.35f;
    p.classic.osc2Level = 0.5f;
    p.classic.osc2_wave = ClassicWave::Triangle;
    p.mix.engine[kSlotSubtractive].vibrato_depth = 20.0f;
    return p;
}

// Odd counts, so the centre voice takes its gain; the second oscillator's saw and sine.
Patch HybridUnisonOdd()
{
    Patch p = Hybrid();
    p.unison.voices = 5;
    p.unison.center = 0.6f;
    p.osc.pulse_width = 0.3f;
    p.classic.osc2Level = 0.5f;
    p.classic.osc2_wave = ClassicWave::Saw;
    return p;
}

Patch HybridUnisonSines()
{
    Patch p = Hybrid();
    p.unison.voices = 7;
    p.unison.center = 1.3f;
    p.osc.saw = 0.6f;
    p.osc.sine = 0.0f;
    p.osc.square = 0.0f;
    p.classic.osc2Level = 0.4f;
    p.classic.osc2_wave = ClassicWave::Sine;
    return p;
}

// Two sources silent (their states wait), sends differing by slot, a ladder strip and drives.
Patch HybridSparse()
{
    Patch p = Hybrid();
    p.hybrid = {0.0f, 0.7f, 0.00005f, 0.5f};
    p.mix.engine[kSlotFm].delay_send_enabled = false;
    p.mix.engine[kSlotWavetable].reverb_send = 0.3f;
    p.mix.engine[kSlotWavetable].filter_model = FilterModel::Ladder;
    p.mix.engine[kSlotWavetable].drive = 0.6f;
    p.mix.engine[kSlotWavetable].level = 1.5f;
    return p;
}

Patch HybridFew()
{
    Patch p = HybridUnison();
    p.performance.voice_limit = 5;
    return p;
}

Patch HybridRouted()
{
    Patch p = Routed();
    p.architecture = Architecture::Hybrid;
    p.hybrid.wavetable = 0.3f;
    return p;
}

// A gated source held at note-off in one slot of several.
Patch HybridHeldSource()
{
    Patch p = HeldSource();
    p.architecture = Architecture::Hybrid;
    p.release_stages = {true, {false, true, false, false, true}, true};
    p.mix.engine[kSlotFm].amp_env.sustain = 0.5f;
    return p;
}

Patch HybridRoutedWeight() // a route onto a weight that starts and stops the source mid-stretch
{
    Patch p = HybridRouted();
    p.mod.route[0].destination = 70;
    return p;
}

// Routes onto every weight that keep each on its side of running: the classic and FM weights
// swing but stay up (the FM one through two routes), the wavetable's is held at zero and the
// additive's set within a range above it, both absolutely.
Patch HybridRoutedWeights()
{
    Patch p = HybridRouted();
    p.hybrid.wavetable = 0.0f;
    const auto onto = [&p](int r, ModSourceKind source, ControlId destination, float depth) {
        ModulationRoute& route = p.mod.route[r];
        route.enabled = true;
        route.source = source;
        route.destination = destination;
        route.depth = depth;
        route.curve = ModCurve::Linear;
        route.slew = 0.0f;
        route.mode = ModMode::Add;
        route.bias = 0.0f;
    };
    onto(0, ModSourceKind::Lfo1, 69, 0.15f);
    onto(1, ModSourceKind::Lfo2, 70, 0.05f);
    onto(2, ModSourceKind::Envelope, 70, -0.03f);
    onto(3, ModSourceKind::Lfo2, 204, -0.2f);
    onto(4, ModSourceKind::Lfo1, 71, 0.1f);
    p.mod.route[3].mode = p.mod.route[4].mode = ModMode::Absolute;
    p.mod.route[3].bias = -0.5f;
    p.mod.route[4].bias = 0.3f;
    return p;
}

Patch HybridRoutedWeightCrossing() // as above, the FM weight's second route deep enough to reach 0 and back
{
    Patch p = HybridRoutedWeights();
    p.mod.route[2].depth = -0.3f;
    return p;
}

Patch HybridSilent() // every weight at zero: nothing runs
{
    Patch p = Hybrid();
    p.hybrid = {0.0f, 0.0f, 0.0f, 0.0f};
    return p;
}

// Layer filters switched off: the lanes pass the signal where the voice skips the filter, while
// the filter's envelope moves on and its state and the last filter set stay.
constexpr ControlId kWavetableLayerControl = 223;
constexpr ControlId kWavetableFilterControl = 224; // 0 off, 1 .. 4 the multimode's modes, 5 ladder

Patch AdditiveFilterOff()
{
    Patch p = Additive();
    p.mix.engine[kSlotAdditive].filter_enabled = false;
    p.mix.engine[kSlotAdditive].tone = -0.4f;
    return p;
}

Patch RoutedFilterOff() // the front end at each sample, with control ticks
{
    Patch p = Routed();
    p.mix.engine[kSlotSubtractive].filter_enabled = false;
    return p;
}

Patch HybridWavetableFilterOff()
{
    Patch p = Hybrid();
    SetControlValue(p, kWavetableFilterControl, 0.0f);
    return p;
}

Patch HybridWavetableLadder()
{
    Patch p = Hybrid();
    SetControlValue(p, kWavetableFilterControl, 5.0f);
    p.mix.engine[kSlotWavetable].filter_resonance = 0.5f;
    return p;
}

// The FM and additive filters off between a classic low pass and a wavetable band pass, whose
// filters lend each other coefficients.
Patch HybridFiltersOff()
{
    Patch p = Hybrid();
    p.mix.engine[kSlotFm].filter_enabled = false;
    p.mix.engine[kSlotAdditive].filter_enabled = false;
    p.mix.engine[kSlotAdditive].drive = 0.5f;
    SetControlValue(p, kWavetableFilterControl, 2.0f);
    return p;
}

Patch HybridUnisonFilterOff()
{
    Patch p = HybridUnison();
    SetControlValue(p, kWavetableFilterControl, 0.0f);
    return p;
}

Patch HybridRoutedFilterOff()
{
    Patch p = HybridRouted();
    SetControlValue(p, kWavetableFilterControl, 0.0f);
    p.mix.engine[kSlotSubtractive].filter_enabled = false;
    return p;
}

// Held voices run their front ends sample by sample: the switched-off filter's envelope releases
// all the same, and sets the cutoff once the filter is on again.
Patch HybridHeldVoice()
{
    Patch p = Hybrid();
    p.release_stages = {false, {true, true, true, true, true}, true};
    p.mix.engine[kSlotWavetable].filter_amount = 0.8f;
    return p;
}

Patch HybridHeldVoiceFilterOff()
{
    Patch p = HybridHeldVoice();
    SetControlValue(p, kWavetableFilterControl, 0.0f);
    return p;
}

// A hybrid source whose layer is off runs, and nothing of its strip: the front end renders the
// additive and wavetable sources (the classic and FM ones run in the lanes, so those voices stay
// on their own renderer).
Patch HybridWavetableLayerOff()
{
    Patch p = Hybrid();
    SetControlValue(p, kWavetableLayerControl, 0.0f);
    return p;
}

Patch HybridLayersOff() // the additive and wavetable layers off, unison and routes on the classic source
{
    Patch p = HybridRouted();
    p.hybrid.additive = 0.3f;
    p.unison.voices = 2;
    p.mix.engine[kSlotAdditive].enabled = false;
    SetControlValue(p, kWavetableLayerControl, 0.0f);
    return p;
}

Patch HybridOnlyWavetableOn() // one strip left, the classic one, with the wavetable source muted
{
    Patch p = HybridWavetableLayerOff();
    p.hybrid.fm = 0.0f;
    p.hybrid.additive = 0.0f;
    return p;
}

Patch HybridFmLayerOff()
{
    Patch p = Hybrid();
    p.mix.engine[kSlotFm].enabled = false;
    return p;
}

// Layers switched off whose sources run in the lanes, their strips silenced: the one layer of a
// voice of one source, and a hybrid's classic or FM layer.
Patch RoutedLayerOff() // the front end sample by sample, with control ticks
{
    Patch p = Routed();
    p.mix.engine[kSlotSubtractive].enabled = false;
    return p;
}

// A silenced strip's envelope keeps no voice sounding: released, the voice ends with its envelope.
Patch LayerOffShortRelease()
{
    Patch p = LayerOff();
    p.env.release = 0.01f;
    return p;
}

Patch FmLayerOff()
{
    Patch p = FmBright();
    p.mix.engine[kSlotFm].enabled = false;
    return p;
}

Patch HybridClassicLayerOff() // with the classic source on the unison renderer
{
    Patch p = HybridUnison();
    p.mix.engine[kSlotSubtractive].enabled = false;
    return p;
}

// The classic filter into a ladder while a layer is off: the voice leaves the lanes for the
// crossfade, its strip still silenced, and comes back.
Patch HybridClassicLayerOffLadder()
{
    Patch p = HybridClassicLayerOff();
    p.filter.model = FilterModel::Ladder;
    return p;
}

Patch HybridFmLayerOffLadder()
{
    Patch p = HybridFmLayerOff();
    p.filter.model = FilterModel::Ladder;
    return p;
}

// A classic ladder whose cutoff moves in some voices and holds in others: the cutoff updates of
// the steady pairs go to the group's ladder batch.
Patch HybridLadder()
{
    Patch p = Hybrid();
    p.filter.model = FilterModel::Ladder;
    p.filter.resonance = 0.55f;
    p.filter.drive = 0.5f;
    return p;
}

Patch HybridUnisonLadder()
{
    Patch p = HybridUnison();
    p.filter.model = FilterModel::Ladder;
    return p;
}

// Resonance and drive moving to new values: the pairs leave the batch until their terms follow.
Patch HybridLadderOpened()
{
    Patch p = HybridUnisonLadder();
    p.filter.resonance = 0.2f;
    p.filter.drive = 0.1f;
    p.filter.env = 0.3f;
    return p;
}

Patch HybridRoutedClassicAndFmOff() // two strips silenced, two running
{
    Patch p = HybridRouted();
    p.hybrid.additive = 0.3f;
    p.mix.engine[kSlotSubtractive].enabled = false;
    p.mix.engine[kSlotFm].enabled = false;
    return p;
}

Patch HybridAllLayersOff() // no strip sounds: the additive and wavetable strips are silenced too
{
    Patch p = HybridRoutedClassicAndFmOff();
    p.mix.engine[kSlotAdditive].enabled = false;
    SetControlValue(p, kWavetableLayerControl, 0.0f);
    return p;
}

// Released held voices render their front ends sample by sample, here kept sounding by the
// layers' long releases: the envelopes of the silenced FM strip stay where they are until it is
// on again.
Patch HybridHeldLongRelease()
{
    Patch p = HybridHeldVoice();
    p.mix.engine[kSlotFm].amp_env.release = 1.0f;
    p.mix.engine[kSlotWavetable].amp_env.release = 1.0f;
    return p;
}

Patch HybridHeldLongReleaseFmOff()
{
    Patch p = HybridHeldLongRelease();
    p.mix.engine[kSlotFm].enabled = false;
    return p;
}

Patch HybridWavetableAloneOff() // the one source a muted front-end source: its strip silenced
{
    Patch p = Hybrid();
    p.hybrid = {0.0f, 0.0f, 0.0f, 0.6f};
    SetControlValue(p, kWavetableLayerControl, 0.0f);
    return p;
}

Patch HybridWavetableAlone()
{
    Patch p = HybridWavetableAloneOff();
    SetControlValue(p, kWavetableLayerControl, 1.0f);
    return p;
}

// Rhythm lanes onto the cutoff, the resonance and another voice control (and the master gain):
// while the lane gains glide the engine renders stretches of one sample, once they settle whole
// blocks.
Patch WithRhythmRoutes(Patch p)
{
    for (int lane = 0; lane < 3; ++lane) {
        p.rhythm[lane].present = true;
        p.rhythm[lane].enabled = true;
        p.rhythm[lane].smooth = 0.002f * static_cast<float>(lane + 1);
    }
    p.rhythm[0].route[0] = {true, kBusCutoffControl, RhythmRouteMode::Add, 0.3f};
    p.rhythm[0].route[1] = {true, kGainControl, RhythmRouteMode::Multiply, 0.5f};
    p.rhythm[1].route[0] = {true, 10, RhythmRouteMode::Add, 0.2f};
    p.rhythm[1].route[1] = {true, kBusCutoffControl, RhythmRouteMode::Multiply, 0.4f};
    p.rhythm[2].route[0] = {true, 16, RhythmRouteMode::Multiply, 0.6f};
    return p;
}

Patch RhythmRouted() { return WithRhythmRoutes(Default()); }
Patch RhythmAndRoutes() { return WithRhythmRoutes(Routed()); }
Patch HybridRhythmRouted() { return WithRhythmRoutes(Hybrid()); }
Patch HybridRoutedUnison()
{
    Patch p = RoutedUnison();
    p.architecture = Architecture::Hybrid;
    p.hybrid.wavetable = 0.3f;
    return p;
}

Patch HybridRoutedWavetableStrip() // a route that switches the wavetable strip off and on
{
    Patch p = HybridRouted();
    p.mod.route[1].destination = kWavetableLayerControl;
    p.mod.route[1].source = ModSourceKind::Lfo1;
    p.mod.route[1].depth = 0.8f;
    return p;
}

Patch HybridRoutedWavetableFilter() // a route through the wavetable strip's filter types, off and ladder
{
    Patch p = HybridRouted();
    p.mod.route[4].destination = 224;
    p.mod.route[4].depth = 0.8f;
    return p;
}

Patch RhythmOntoUnison()
{
    Patch p = WithRhythmRoutes(Default());
    p.rhythm[2].route[1] = {true, 137, RhythmRouteMode::Add, 0.6f};
    return p;
}

Patch HybridRhythmOntoWeight() // a lane that starts and stops the FM source
{
    Patch p = WithRhythmRoutes(Hybrid());
    p.hybrid.fm = 0.0f;
    p.rhythm[2].route[1] = {true, 70, RhythmRouteMode::Add, 0.4f};
    return p;
}
Patch HybridRhythmAndRoutes() { return WithRhythmRoutes(HybridRouted()); }

// The host's lane values, set before the given output samples; a repeat keeps settled gains settled.
struct RhythmChange {
    std::size_t at;
    float value[3];
};
const RhythmChange kRhythmChanges[] = {
    {0, {0.2f, 0.9f, 0.5f}},
    {700, {1.0f, 0.1f, 0.3f}},
    {2400, {1.0f, 0.1f, 0.3f}},
    {3050, {0.0f, 0.6f, 1.0f}},
    {5000, {0.7f, 0.4f, 0.0f}},
};

// Chords whose notes start a few samples apart, so each voice's every-4th-sample filter update
// falls on a different phase; releases, a steal-heavy run, a kill, expression and a patch change.
const ScriptEvent kScript[] = {
    {0, Step::NoteOn, 48},
    {1, Step::NoteOn, 52},
    {3, Step::NoteOn, 55, {0.5f, 0.2f, 0.3f, -0.4f}},
    {130, Step::NoteOn, 60},
    {131, Step::NoteOn, 64},
    {257, Step::NoteOn, 67},
    {600, Step::Expression, 1, {-2.0f, 0.7f, -0.6f, 0.8f}},
    {900, Step::NoteOff, 0},
    {901, Step::NoteOff, 3},
    {1100, Step::Kill, 2},
    {1300, Step::NoteOn, 71},
    {1302, Step::NoteOn, 74},
    {1305, Step::NoteOn, 77},
    {1500, Step::ChangePatch},
    {1501, Step::NoteOn, 45},
    {2000, Step::RestorePatch},
    {2300, Step::NoteOff, 4},
    {2600, Step::NoteOn, 50},
    {3100, Step::ReleaseAll},
    {3500, Step::NoteOn, 62},
};
// More voices than a group holds, so that groups render two at a time: eight notes on one
// sample (the groups' ticks in step), released apart.
const ScriptEvent kEightInStep[] = {
    {0, Step::NoteOn, 48},   {0, Step::NoteOn, 51},   {0, Step::NoteOn, 55},    {0, Step::NoteOn, 58},
    {0, Step::NoteOn, 60},   {0, Step::NoteOn, 63},   {0, Step::NoteOn, 67},    {0, Step::NoteOn, 70},
    {700, Step::NoteOff, 6}, {1500, Step::NoteOff, 1}, {2200, Step::ReleaseAll},
};
// Seven notes a few samples apart (the second group partial, its ticks out of phase with the
// first's), a kill in the second group mid-run, an eighth note, a patch change and releases.
const ScriptEvent kSevenApart[] = {
    {0, Step::NoteOn, 48},    {1, Step::NoteOn, 52},   {2, Step::NoteOn, 55},    {5, Step::NoteOn, 59},
    {9, Step::NoteOn, 62},    {13, Step::NoteOn, 65},  {14, Step::NoteOn, 69},   {333, Step::Kill, 5},
    {1203, Step::NoteOn, 72}, {1500, Step::ChangePatch}, {1900, Step::NoteOff, 0}, {2600, Step::ReleaseAll},
};
// Five notes: the second group holds one voice, which ends first.
const ScriptEvent kFive[] = {
    {0, Step::NoteOn, 48},   {3, Step::NoteOn, 52}, {6, Step::NoteOn, 55},
    {7, Step::NoteOn, 59},   {11, Step::NoteOn, 62}, {900, Step::NoteOff, 4},
    {2000, Step::ReleaseAll},
};
// One note alone all through (a melody line, a learn's candidate): expression, a patch change
// and back, the release.
const ScriptEvent kOne[] = {
    {0, Step::NoteOn, 57, {0.3f, 0.4f, 0.2f, 0.5f}},
    {700, Step::Expression, 0, {-1.0f, 0.8f, -0.3f, 0.6f}},
    {1500, Step::ChangePatch},
    {2000, Step::RestorePatch},
    {3000, Step::NoteOff, 0},
};
// Sixteen notes a few samples apart, so that four groups render at once; a kill in the third
// group, releases, a patch change with a steal after it, and the release of all.
const ScriptEvent kSixteen[] = {
    {0, Step::NoteOn, 36},     {1, Step::NoteOn, 40},      {2, Step::NoteOn, 43},     {5, Step::NoteOn, 47},
    {6, Step::NoteOn, 48},     {9, Step::NoteOn, 52},      {11, Step::NoteOn, 55},    {13, Step::NoteOn, 59},
    {17, Step::NoteOn, 60},    {18, Step::NoteOn, 64},     {22, Step::NoteOn, 67},    {23, Step::NoteOn, 71},
    {29, Step::NoteOn, 72},    {30, Step::NoteOn, 76},     {35, Step::NoteOn, 79},    {36, Step::NoteOn, 83},
    {333, Step::Kill, 9},      {700, Step::NoteOff, 2},    {900, Step::NoteOff, 14},  {1500, Step::ChangePatch},
    {1600, Step::NoteOn, 62},  {1601, Step::NoteOn, 65},   {2600, Step::ReleaseAll},
};
const std::span<const ScriptEvent> kScripts[] = {kScript, kEightInStep, kSevenApart, kFive, kOne, kSixteen};
constexpr std::size_t kLength = 9000; // every release ends well before

// The audio and, after every block, each source's meter and each voice's level follower; adds the
// voice samples the lanes rendered to laneSamples.
Stereo Play(const LaneCase& c, bool lanes, bool& qualified, std::vector<float>& meters, std::uint64_t& laneSamples)
{
    const auto engine = MakeEngine(c.patch(), kRate, c.block, c.quality);
    engine->SetVoiceLanes(lanes);
    std::vector<std::uint32_t> ids;
    const std::span<const ScriptEvent> script = kScripts[c.script];
    Stereo all{std::vector<float>(kLength, 0.0f), std::vector<float>(kLength, 0.0f)};
    std::size_t done = 0;
    std::size_t next = 0;
    const bool rhythmic = c.patch().rhythm[0].present;
    Patch current = c.patch();
    std::size_t nextRhythm = rhythmic ? 0 : std::size(kRhythmChanges);
    while (done < kLength) {
        while (nextRhythm < std::size(kRhythmChanges) && kRhythmChanges[nextRhythm].at <= done) {
            RhythmLaneValues values;
            for (int lane = 0; lane < 3; ++lane) {
                values.active[lane] = true;
                values.value[lane] = kRhythmChanges[nextRhythm].value[lane];
            }
            engine->SetRhythmValues(values);
            ++nextRhythm;
        }
        while (next < script.size() && script[next].at <= done) {
            const ScriptEvent& e = script[next++];
            switch (e.step) {
            case Step::NoteOn:
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(e.note), 0.8f, e.expression));
                break;
            case Step::NoteOff: engine->NoteOff(ids.at(static_cast<std::size_t>(e.note))); break;
            case Step::Kill: engine->KillNote(ids.at(static_cast<std::size_t>(e.note))); break;
            case Step::Expression:
                engine->SetNoteExpression(ids.at(static_cast<std::size_t>(e.note)), e.expression);
                break;
            case Step::ChangePatch: engine->SetPatch(current = c.changed()); break;
            case Step::RestorePatch:
                if (c.restore)
                    engine->SetPatch(current = c.patch());
                break;
            case Step::ReleaseAll: engine->ReleaseAll(); break;
            }
        }
        std::size_t n = std::min(c.block, kLength - done);
        if (next < script.size())
            n = std::min(n, script[next].at - done);
        if (nextRhythm < std::size(kRhythmChanges))
            n = std::min(n, kRhythmChanges[nextRhythm].at - done);
        if (c.sweep) {
            Patch swept = current;
            swept.filter.cutoff *= 0.6f + 0.4f * std::sin(static_cast<float>(done) * 0.0007f);
            engine->SetPatch(swept);
        }
        engine->Render({all.left.data() + done, n, all.right.data() + done, n});
        meters.insert(meters.end(), std::begin(engine->Meters().source_peak), std::end(engine->Meters().source_peak));
        for (int v = 0; v < kVoiceCount; ++v) {
            qualified = qualified || VoiceLanes::Qualifies(engine->VoiceAt(v));
            meters.push_back(engine->VoiceAt(v).LevelFollower()); // what voice stealing compares
        }
        done += n;
    }
    laneSamples += engine->LaneSamples();
    return all;
}

Patch LayersOff(Patch p, std::initializer_list<int> slots)
{
    for (const int slot : slots)
        p.mix.engine[slot].enabled = false;
    return p;
}

// Typed routes from the note's own values onto controls of the classic filter, the FM operators,
// the wavetable strip and the classic weight: a classic or hybrid voice with them mixes its
// sources as the layered mix does, its classic strip before the classic filter.
Patch WithNoteTypedRoutes(Patch p)
{
    const auto onto = [&p](int r, EngineSignalSource source, ControlId control, float amount,
                           EngineRouteAdapter adapter) { TypedRouteOnto(p, r, source, control, amount, adapter); };
    onto(0, EngineSignalSource::AmpEnvelope, kBusCutoffControl, 0.3f, EngineRouteAdapter::Direct);
    onto(2, EngineSignalSource::Velocity, 90, 0.2f, EngineRouteAdapter::SampleHold);
    onto(5, EngineSignalSource::NotePitch, 19, -0.3f, EngineRouteAdapter::Auto);
    onto(6, EngineSignalSource::AmpEnvelope, 205, 0.4f, EngineRouteAdapter::Rectify);
    return p;
}

Patch TypedRoutes() { return WithNoteTypedRoutes(Routed()); }
Patch TypedLadderDriven() { return WithNoteTypedRoutes(LadderDriven()); }
Patch TypedHeldSource() { return WithNoteTypedRoutes(HeldSource()); }
Patch TypedFromAudio() // the classic source's audio onto a control
{
    Patch p = TypedRoutes();
    p.route.engine[2].source = EngineSignalSource::SubtractiveAudio;
    return p;
}
Patch FmTypedRoutesOtherSourceClassic()
{
    Patch p = TypedRoutes();
    p.route.engine[2].source = EngineSignalSource::FmAudio;
    return p;
}
Patch TypedLayerOff() { return LayersOff(TypedFromAudio(), {kSlotSubtractive}); } // its audio silent
Patch HybridTypedRoutes() { return WithNoteTypedRoutes(HybridRouted()); }
Patch HybridTypedSparse() { return WithNoteTypedRoutes(HybridSparse()); } // the classic source at weight 0
Patch HybridTypedLadder() { return WithNoteTypedRoutes(HybridLadder()); }
Patch HybridTypedUnison() { return WithNoteTypedRoutes(HybridUnisonWide()); }
Patch HybridTypedFmOff() { return WithNoteTypedRoutes(HybridFmLayerOff()); }
Patch HybridTypedLayersOff() { return WithNoteTypedRoutes(HybridLayersOff()); }
Patch HybridTypedHeldSource() { return WithNoteTypedRoutes(HybridHeldSource()); }
// Routes from the sources' audio render those strips first, in the routes' order; the strips'
// sends, at levels of their own, are summed in that order.
Patch HybridTypedFromAudio()
{
    Patch p = HybridTypedRoutes();
    p.route.engine[2].source = EngineSignalSource::FmAudio;
    p.route.engine[3] = p.route.engine[2];
    p.route.engine[3].source = EngineSignalSource::AdditiveAudio;
    p.route.engine[3].adapter = EngineRouteAdapter::EnvelopeFollower;
    p.route.engine[6].source = EngineSignalSource::SubtractiveAudio;
    p.route.engine[7] = p.route.engine[2];
    p.route.engine[7].control = 205;
    const float sends[4] = {0.3f, 0.7f, 0.45f, 0.2f};
    for (int c = 0; c < 4; ++c) {
        SourceLayer& layer = p.mix.engine[c == 3 ? kSlotWavetable : c];
        layer.delay_send_enabled = layer.reverb_send_enabled = true;
        layer.delay_send = sends[c];
        layer.reverb_send = sends[3 - c];
    }
    return p;
}
Patch HybridTypedFromAudioLayersOff() // the FM strip silenced, the additive source muted
{
    return LayersOff(HybridTypedFromAudio(), {kSlotFm, kSlotAdditive});
}
Patch HybridTypedFromWavetable()
{
    Patch p = HybridTypedFromAudio();
    p.route.engine[3].source = EngineSignalSource::WavetableAudio;
    return p;
}
Patch HybridTypedFromSilentWavetable() // below the weight it mixes at, the wavetable renders for the route alone
{
    Patch p = HybridTypedFromWavetable();
    p.hybrid.wavetable = 0.00005f;
    return p;
}
Patch HybridTypedClassicLayerOff() { return LayersOff(HybridTypedFromAudio(), {kSlotSubtractive}); }
Patch HybridTypedFromMutedWavetable() { return LayersOff(HybridTypedFromWavetable(), {kSlotWavetable}); }
Patch HybridTypedOntoWeights() // the classic weight swinging, the wavetable's crossing the level it runs at
{
    Patch p = HybridTypedRoutes();
    p.hybrid.wavetable = 0.02f;
    TypedRouteOnto(p, 8, EngineSignalSource::AmpEnvelope, 69, -0.4f, EngineRouteAdapter::Auto);
    TypedRouteOnto(p, 9, EngineSignalSource::AmpEnvelope, 204, -0.6f, EngineRouteAdapter::Auto);
    return p;
}

// Routes onto the classic cutoff, the additive shimmer and the wavetable position only: their
// voices' runs go on through the control ticks, the sources rendered span by span between them.
Patch WithSpanningRoutes(Patch p)
{
    const RouteRow rows[] = {
        {ModSourceKind::Lfo1, kBusCutoffControl, 0.3f, nullptr},
        {ModSourceKind::Envelope, kBusCutoffControl, 0.4f, nullptr},
        {ModSourceKind::Expression, kBusCutoffControl, 0.3f, "sine(input,beats(1))*0.5"},
        {ModSourceKind::Lfo2, 62, 0.5f, nullptr},
        {ModSourceKind::Velocity, 62, -0.2f, nullptr},
        {ModSourceKind::Lfo1, 203, 0.4f, nullptr},
        {ModSourceKind::Random, 203, 0.2f, nullptr},
    };
    DefaultConstructModulationRoutes(std::begin(p.mod.route), std::size(p.mod.route));
    SetRoutes(p, rows);
    p.mod.route[5].slew = 0.01f;
    return p;
}

// Rhythm lanes onto the cutoff and the wavetable position alone.
Patch WithSpanningRhythm(Patch p)
{
    p = WithRhythmRoutes(p);
    p.rhythm[0].route[1] = {true, 203, RhythmRouteMode::Add, 0.5f};
    p.rhythm[1].route[0] = {true, 203, RhythmRouteMode::Multiply, 0.7f};
    p.rhythm[2].route[0] = {};
    return p;
}

Patch SpanRouted() { return WithSpanningRoutes(Default()); }
Patch SpanLadderDriven() { return WithSpanningRoutes(LadderDriven()); }
Patch SpanNoise() { return WithSpanningRoutes(NoiseAndTriangles()); }
Patch SpanHeldVoice() { return WithSpanningRoutes(HeldVoice()); }
Patch SpanUnison()
{
    Patch p = WithSpanningRoutes(Default());
    p.unison.voices = 4;
    return p;
}
Patch SpanRhythm() { return WithSpanningRhythm(SpanRouted()); }
Patch SpanFm() { return WithSpanningRoutes(Fm()); }
Patch SpanFmShortRelease() // releases that end inside a run, after spans that took their envelopes ahead
{
    Patch p = SpanFm();
    p.env.release = 0.01f;
    return p;
}
Patch SpanAdditive() { return WithSpanningRoutes(Additive()); }
Patch SpanHybrid() { return WithSpanningRoutes(Hybrid()); }
Patch SpanHybridUnison() { return WithSpanningRoutes(HybridUnisonWide()); }
Patch SpanHybridHeldSource() { return WithSpanningRoutes(HybridHeldSource()); }
Patch SpanHybridLayersOff() { return WithSpanningRoutes(HybridLayersOff()); }
Patch SpanHybridFmOff() { return WithSpanningRoutes(HybridFmLayerOff()); }
Patch SpanHybridRhythm() { return WithSpanningRhythm(SpanHybrid()); }
// Typed routes from the note's values onto the cutoff and the wavetable position (the layered mix).
Patch WithSpanningTypedRoutes(Patch p)
{
    TypedRouteOnto(p, 0, EngineSignalSource::AmpEnvelope, kBusCutoffControl, 0.3f, EngineRouteAdapter::Direct);
    TypedRouteOnto(p, 2, EngineSignalSource::Velocity, 203, 0.2f, EngineRouteAdapter::SampleHold);
    TypedRouteOnto(p, 5, EngineSignalSource::NotePitch, kBusCutoffControl, -0.3f, EngineRouteAdapter::Auto);
    return p;
}
Patch SpanTyped() { return WithSpanningTypedRoutes(Default()); }
Patch SpanHybridTyped() { return WithSpanningTypedRoutes(SpanHybrid()); }
Patch SpanHybridUnisonUndrawn() // the ticks draw no random numbers: the unison noise goes to the stacks
{
    Patch p = SpanHybridUnison();
    p.mod.route[2].enabled = false;
    p.mod.route[6].enabled = false;
    p.mix.engine[kSlotSubtractive].vibrato_depth = 0.0f; // a pitch that holds, for the stacks
    return p;
}
Patch SpanHybridTypedUnison() { return WithSpanningTypedRoutes(HybridUnisonWide()); }
Patch SpanHybridTypedFromAudio() // a follower of the FM audio: the runs end at the ticks
{
    Patch p = SpanHybridTyped();
    p.route.engine[2].source = EngineSignalSource::FmAudio;
    return p;
}

std::size_t FirstDifference(const std::vector<float>& x, const std::vector<float>& y)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::memcmp(&x[i], &y[i], sizeof(float)) != 0)
            return i;
    return x.size();
}

// Each case's script with the lanes and without: the same output, meters and followers, bit for bit.
void ExpectLanesRenderAsOwn(std::span<const LaneCase> cases)
{
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool qualified = false;
        bool unused = false;
        std::vector<float> lanesMeters, ownMeters;
        std::uint64_t laneSamples = 0, ownLaneSamples = 0;
        const Stereo lanes = Play(c, true, qualified, lanesMeters, laneSamples);
        const Stereo own = Play(c, false, unused, ownMeters, ownLaneSamples);
        EXPECT_TRUE(qualified) << "no voice rendered in lanes";
        // At every SIMD target, the lowest build's included (the LowestTarget run of these tests).
        EXPECT_GT(laneSamples, 0u) << "the lanes rendered nothing";
        EXPECT_EQ(ownLaneSamples, 0u);
        EXPECT_GT(Peak(lanes.left), 0.01f);
        EXPECT_EQ(FirstDifference(lanes.left, own.left), kLength);
        EXPECT_EQ(FirstDifference(lanes.right, own.right), kLength);
        EXPECT_EQ(FirstDifference(lanesMeters, ownMeters), ownMeters.size()) << "a source's meter or a level follower";
    }
}

TEST(VoiceLanes, ScriptsRenderTheSameWithAndWithoutLanes)
{
    const LaneCase cases[] = {
        {"default 2x", Default, Darker, Quality::Factor2, 256},
        {"default 1x", Default, Darker, Quality::Factor1, 256},
        {"default 4x", Default, Darker, Quality::Factor4, 256},
        {"default odd blocks", Default, Darker, Quality::Factor2, 77},
        {"envelopes that plateau, odd blocks", Plateaus, Plateaus, Quality::Factor2, 77},
        {"envelopes that plateau 4x", Plateaus, Default, Quality::Factor4, 256},
        {"steals", FewVoices, DarkerFew, Quality::Factor2, 256},
        {"steals 4x", FewVoices, DarkerFew, Quality::Factor4, 100},
        {"drives, resonance, high pass", Bright, Default, Quality::Factor2, 256},
        {"band pass, notch, one send", BandAndNotch, Bright, Quality::Factor1, 128},
        {"no sends, then both", Dry, Default, Quality::Factor2, 256},
        {"no sends, then one 1x", Dry, BandAndNotch, Quality::Factor1, 256},
        {"quiet layer, loud reverb send", QuietLayerLoudReverb, Default, Quality::Factor2, 256},
        {"unison, noise, pulse, vibrato", BusyOscillators, Default, Quality::Factor2, 256},
        {"noise, triangles", NoiseAndTriangles, Pulses, Quality::Factor2, 256},
        {"sines", Sines, NoiseAndTriangles, Quality::Factor4, 256},
        {"pulses, vibrato", Pulses, Sines, Quality::Factor1, 200},
        {"routes", Routed, Default, Quality::Factor2, 256},
        {"routes from mid-note, levels held before", QuickSustain, Routed, Quality::Factor2, 256},
        {"routes 1x", Routed, Routed, Quality::Factor1, 100},
        {"routes 4x, steals", RoutedFew, DarkerFew, Quality::Factor4, 256},
        {"routes onto the tone tilt", RoutedTone, Routed, Quality::Factor2, 256},
        {"routes onto the fine tunes 1x", RoutedFine, RoutedFine, Quality::Factor1, 100},
        {"routes onto the fine tunes 4x", RoutedFine, Routed, Quality::Factor4, 256},
        {"held source", HeldSource, HeldSource, Quality::Factor2, 256},
        {"held voice", HeldVoice, Default, Quality::Factor4, 64},
        {"ladder, crossfading to state-variable", Ladder, Default, Quality::Factor2, 256},
        {"ladders, driven", LadderDriven, Ladder, Quality::Factor2, 256},
        {"ladder layer 4x, into state-variable", LadderLayer, BandAndNotch, Quality::Factor4, 256},
        {"state-variable into ladders 1x", Bright, LadderDriven, Quality::Factor1, 128},
        {"tone tilt, off mid-note", Toned, Default, Quality::Factor2, 256},
        {"negative tone tilt, on mid-note", Bright, DarkTone, Quality::Factor4, 256},
        {"layer filter off, then on", LayerFilterOff, Default, Quality::Factor2, 256},
        {"additive 2x, into a high pass", Additive, AdditiveDarker, Quality::Factor2, 256},
        {"additive 1x, odd blocks", Additive, AdditiveLadder, Quality::Factor1, 77},
        {"additive 4x, steals", AdditiveFew, AdditiveFew, Quality::Factor4, 256},
        {"additive ladder layer, drive, tone, one send", AdditiveLadder, Additive, Quality::Factor2, 256},
        {"additive routes", AdditiveRouted, Additive, Quality::Factor2, 256},
        {"additive routes 4x", AdditiveRouted, AdditiveRouted, Quality::Factor4, 100},
        {"additive held source, classic filter set", AdditiveHeldSource, AdditiveHeldSource, Quality::Factor2, 256},
        {"additive layer off, then on", AdditiveLayerOff, Additive, Quality::Factor2, 256},
        {"fm 2x", Fm, FmBright, Quality::Factor2, 256},
        {"fm band pass, drive, tone 1x", FmBright, Fm, Quality::Factor1, 128},
        {"fm routes", FmRouted, Fm, Quality::Factor2, 256},
        {"fm ladder layer 4x, steals", FmLadderFew, FmLadderFew, Quality::Factor4, 256},
        {"fm layer filter off, then on", FmLayerFilterOff, Fm, Quality::Factor2, 200},
        {"layer filter off 4x, routes", RoutedFilterOff, Routed, Quality::Factor4, 256},
        {"additive layer filter off, tone, then a ladder", AdditiveFilterOff, AdditiveLadder, Quality::Factor2, 256},
        {"layer filter on, off, on again 1x", Default, LayerFilterOff, Quality::Factor1, 128, true},
        {"layer off, then on", LayerOff, Default, Quality::Factor2, 256},
        {"layer on, off, on again 4x", Default, LayerOff, Quality::Factor4, 100, true},
        {"layer off, a short release, then on", LayerOffShortRelease, Default, Quality::Factor2, 256},
        {"layer off, routes 1x, odd blocks", RoutedLayerOff, Routed, Quality::Factor1, 77},
        {"additive layer on, off, on again", Additive, AdditiveLayerOff, Quality::Factor2, 256, true},
        {"fm layer off, then on", FmLayerOff, FmBright, Quality::Factor2, 256},
        {"fm layer on, off, on again 4x", Fm, FmLayerOff, Quality::Factor4, 100, true},
        {"rhythm routes", RhythmRouted, RhythmRouted, Quality::Factor2, 256},
        {"rhythm routes 4x, odd blocks", RhythmRouted, Bright, Quality::Factor4, 77},
        {"rhythm routes and routes 1x", RhythmAndRoutes, RhythmRouted, Quality::Factor1, 256},
        {"cutoff swept every block", Default, Darker, Quality::Factor2, 256, false, true},
        {"cutoff swept every block 1x, odd blocks", Plateaus, Default, Quality::Factor1, 77, false, true},
        {"cutoff swept every block 4x, steals", FewVoices, DarkerFew, Quality::Factor4, 100, false, true},
        {"cutoff swept through a crossfade from a ladder", Ladder, Default, Quality::Factor2, 128, false, true},
        {"cutoff swept, routes", Routed, Default, Quality::Factor2, 256, true, true},
        {"eight voices in step", Default, Darker, Quality::Factor2, 256, false, false, 1},
        {"eight voices in step, ladders 4x", LadderDriven, Ladder, Quality::Factor4, 256, false, false, 1},
        {"seven voices apart, a kill, routes", Routed, Bright, Quality::Factor2, 77, false, false, 2},
        {"seven voices apart 1x, ladders into state-variable", LadderDriven, Bright, Quality::Factor1, 128, false, false, 2},
        {"seven voices apart, unison", BusyOscillators, Toned, Quality::Factor4, 100, false, false, 2},
        {"five voices", Bright, Default, Quality::Factor2, 256, false, false, 3},
        {"five voices 1x, tone tilt", Toned, Toned, Quality::Factor1, 64, false, false, 3},
        {"eight voices in step, steady ladders, cutoff swept", Ladder, Default, Quality::Factor2, 256, false, true, 1},
        {"seven voices apart 1x, cutoff swept, odd blocks", Plateaus, Default, Quality::Factor1, 77, false, true, 2},
        {"a route onto the unison count", RoutedUnison, Routed, Quality::Factor2, 256, true},
        {"a route onto the unison count 4x, odd blocks", RoutedUnison, RoutedUnison, Quality::Factor4, 77},
        {"a route onto the unison count 1x, seven voices apart", RoutedUnison, Bright, Quality::Factor1, 128, false,
         false, 2},
        {"the unison count from the velocity", VelocityUnison, RoutedUnison, Quality::Factor2, 256, true},
        {"rhythm lane onto the unison count", RhythmOntoUnison, RhythmOntoUnison, Quality::Factor2, 256},
        {"one voice", Routed, Bright, Quality::Factor2, 256, true, false, 4},
        {"one fm voice 1x, odd blocks", FmRouted, FmLayerOff, Quality::Factor1, 77, true, false, 4},
        {"one additive voice 4x", AdditiveRouted, AdditiveLadder, Quality::Factor4, 100, true, false, 4},
    };
    ExpectLanesRenderAsOwn(cases);
}

// Hybrid voices whose layers and layer filters switch off and on; apart from the others so that
// each test's run stays short under the sanitizers.
TEST(VoiceLanes, HybridLayerScriptsRenderTheSameWithAndWithoutLanes)
{
    const LaneCase cases[] = {
        {"hybrid wavetable filter off, then a ladder", HybridWavetableFilterOff, HybridWavetableLadder,
         Quality::Factor2, 256},
        {"hybrid wavetable ladder, then its filter off 4x", HybridWavetableLadder, HybridWavetableFilterOff,
         Quality::Factor4, 100},
        {"hybrid filters off in two slots 1x, odd blocks", HybridFiltersOff, Hybrid, Quality::Factor1, 77},
        {"hybrid unison, wavetable filter off", HybridUnisonFilterOff, HybridFiltersOff, Quality::Factor2, 256},
        {"hybrid routes, filters off", HybridRoutedFilterOff, HybridRouted, Quality::Factor2, 256},
        {"hybrid held voice, wavetable filter off, then on", HybridHeldVoiceFilterOff, HybridHeldVoice,
         Quality::Factor2, 64},
        {"hybrid wavetable ladder, off, on again", HybridWavetableLadder, HybridWavetableFilterOff,
         Quality::Factor2, 256, true},
        {"hybrid wavetable layer off, then on", HybridWavetableLayerOff, Hybrid, Quality::Factor2, 256},
        {"hybrid wavetable layer on, then off 4x", Hybrid, HybridWavetableLayerOff, Quality::Factor4, 100},
        {"hybrid wavetable layer on, off, on again 1x, odd blocks", Hybrid, HybridWavetableLayerOff,
         Quality::Factor1, 77, true},
        {"hybrid additive and wavetable layers off, routes", HybridLayersOff, HybridUnison, Quality::Factor2, 256},
        {"hybrid classic strip alone, wavetable muted", HybridOnlyWavetableOn, HybridUnisonFilterOff,
         Quality::Factor2, 256},
        {"hybrid fm layer off, then on", HybridFmLayerOff, Hybrid, Quality::Factor2, 256},
        {"hybrid fm layer on, off, on again 1x, odd blocks", Hybrid, HybridFmLayerOff, Quality::Factor1, 77, true},
        {"hybrid classic layer off, unison, then on", HybridClassicLayerOff, HybridUnison, Quality::Factor2, 256},
        {"hybrid classic layer on, off, on again 4x", HybridUnison, HybridClassicLayerOff, Quality::Factor4, 100,
         true},
        {"hybrid fm layer off, classic filter into a ladder and back", HybridFmLayerOff, HybridFmLayerOffLadder,
         Quality::Factor2, 256, true},
        {"hybrid classic layer off, classic filter into a ladder 4x", HybridClassicLayerOff,
         HybridClassicLayerOffLadder, Quality::Factor4, 100},
        {"hybrid classic and fm layers off, routes", HybridRoutedClassicAndFmOff, HybridRouted, Quality::Factor2, 256},
        {"hybrid every layer off, then two", HybridAllLayersOff, HybridRoutedClassicAndFmOff, Quality::Factor2, 256},
        {"hybrid held voice, fm layer on, off, on again 4x", HybridHeldLongRelease, HybridHeldLongReleaseFmOff,
         Quality::Factor4, 64, true},
        {"hybrid wavetable alone, on, off, on again", HybridWavetableAlone, HybridWavetableAloneOff,
         Quality::Factor2, 256, true},
    };
    ExpectLanesRenderAsOwn(cases);
}

// Other hybrid voices, apart for the same reason.
TEST(VoiceLanes, HybridScriptsRenderTheSameWithAndWithoutLanes)
{
    const LaneCase cases[] = {
        {"hybrid ladder among state-variable voices, and back 4x", HybridLadder, Hybrid, Quality::Factor4, 100,
         true},
        {"hybrid state-variable into a ladder 1x, odd blocks", Hybrid, HybridLadder, Quality::Factor1, 77},
        {"hybrid unison ladder, resonance and drive moving, and back", HybridUnisonLadder, HybridLadderOpened,
         Quality::Factor2, 256, true},
        {"hybrid 2x, into unison", Hybrid, HybridUnison, Quality::Factor2, 256},
        {"hybrid unison 1x, odd blocks", HybridUnison, HybridSparse, Quality::Factor1, 77},
        {"hybrid unison 8, both integrators, vibrato", HybridUnisonWide, HybridUnisonOdd, Quality::Factor2, 256},
        {"hybrid unison 5 and 7, centre gains 4x", HybridUnisonOdd, HybridUnisonSines, Quality::Factor4, 100},
        {"hybrid unison sines 1x, into 8 voices", HybridUnisonSines, HybridUnisonWide, Quality::Factor1, 77},
        {"hybrid sparse 4x, into all sources", HybridSparse, Hybrid, Quality::Factor4, 256},
        {"hybrid steals", HybridFew, HybridFew, Quality::Factor2, 256},
        {"hybrid routes", HybridRouted, Hybrid, Quality::Factor2, 256},
        {"hybrid routes 4x", HybridRouted, HybridRouted, Quality::Factor4, 100},
        {"hybrid held source", HybridHeldSource, HybridHeldSource, Quality::Factor2, 256},
        {"hybrid rhythm routes", HybridRhythmRouted, HybridRhythmRouted, Quality::Factor2, 256},
        {"hybrid rhythm routes and routes 4x", HybridRhythmAndRoutes, HybridRhythmRouted, Quality::Factor4, 100},
        {"eight hybrid voices in step, unison", HybridUnison, Hybrid, Quality::Factor2, 256, false, false, 1},
        {"eight hybrid voices in step 1x, layers off, routes", HybridLayersOff, HybridRouted, Quality::Factor1, 256,
         false, false, 1},
        {"seven hybrid voices apart, wavetable layer off, then on", HybridWavetableLayerOff, Hybrid,
         Quality::Factor2, 77, false, false, 2},
        {"seven hybrid voices apart 1x, filters off, into a ladder strip", HybridFiltersOff, HybridWavetableLadder,
         Quality::Factor1, 128, false, false, 2},
        {"five hybrid voices 4x, sparse, into all sources", HybridSparse, Hybrid, Quality::Factor4, 100, false, false, 3},
        {"five hybrid voices, all sources, into sparse", Hybrid, HybridSparse, Quality::Factor2, 256, false, false, 3},
        {"eight hybrid voices in step, steady ladders", HybridLadder, Hybrid, Quality::Factor2, 256, false, false, 1},
        {"seven hybrid voices apart 4x, unison ladders, resonance and drive moving", HybridUnisonLadder,
         HybridLadderOpened, Quality::Factor4, 100, true, false, 2},
        {"eight hybrid voices in step, classic layer off, then on", HybridClassicLayerOff, HybridUnison,
         Quality::Factor2, 256, false, false, 1},
        {"seven hybrid voices apart 4x, fm layer on, off, on again", Hybrid, HybridFmLayerOff, Quality::Factor4, 100,
         true, false, 2},
        {"hybrid routes onto the weights", HybridRoutedWeights, HybridRouted, Quality::Factor2, 256, true},
        {"hybrid route onto the unison count", HybridRoutedUnison, HybridRouted, Quality::Factor2, 256, true},
        {"hybrid route onto the wavetable strip's switch", HybridRoutedWavetableStrip, Hybrid, Quality::Factor2, 256,
         true},
        {"hybrid route onto the wavetable strip's filter type, off, into a ladder", HybridRoutedWavetableFilter,
         HybridRouted, Quality::Factor2, 256, true},
        {"hybrid route onto the wavetable strip's filter type 1x, odd blocks", HybridRoutedWavetableFilter,
         HybridRoutedWavetableStrip, Quality::Factor1, 77},
        {"hybrid routes onto the wavetable strip 4x, eight voices in step", HybridRoutedWavetableStrip,
         HybridRoutedWavetableStrip, Quality::Factor4, 100, false, false, 1},
        {"hybrid routes that stop and start a source", HybridRoutedWeight, Hybrid, Quality::Factor2, 256, true},
        {"hybrid routes that stop and start a source 4x, odd blocks", HybridRoutedWeightCrossing, HybridRoutedWeight,
         Quality::Factor4, 77},
        {"hybrid routes that stop and start a source 1x", HybridRoutedWeightCrossing, HybridRoutedWeights,
         Quality::Factor1, 128, true},
        {"hybrid rhythm lane that stops and starts a source", HybridRhythmOntoWeight, HybridRhythmOntoWeight,
         Quality::Factor2, 256},
        {"eight hybrid voices in step, routes that stop and start a source", HybridRoutedWeight,
         HybridRoutedWeightCrossing, Quality::Factor2, 256, false, false, 1},
        {"hybrid routes onto the weights 4x, odd blocks", HybridRoutedWeights, Hybrid, Quality::Factor4, 77},
        {"seven hybrid voices apart 1x, routes onto the weights", HybridRoutedWeights, HybridRoutedWeights,
         Quality::Factor1, 128, false, false, 2},
        {"one hybrid voice, routes", HybridRouted, HybridWavetableLayerOff, Quality::Factor2, 256, true, false, 4},
        {"one hybrid voice, routes onto the weights", HybridRoutedWeights, Hybrid, Quality::Factor2, 256, true, false,
         4},
        {"one hybrid voice, routes that stop and start a source", HybridRoutedWeightCrossing, Hybrid,
         Quality::Factor2, 100, true, false, 4},
        {"one hybrid voice 4x, unison ladder, resonance and drive moving", HybridUnisonLadder, HybridLadderOpened,
         Quality::Factor4, 100, true, false, 4},
        {"one hybrid voice 1x, rhythm routes and routes", HybridRhythmAndRoutes, HybridRhythmRouted,
         Quality::Factor1, 128, true, false, 4},
    };
    ExpectLanesRenderAsOwn(cases);
}

// Voices with typed engine routes (the patch bay), apart from the others for the same reason.
TEST(VoiceLanes, TypedRouteScriptsRenderTheSameWithAndWithoutLanes)
{
    const LaneCase cases[] = {
        {"fm typed routes onto controls", FmTypedRoutes, Fm, Quality::Factor2, 256, true},
        {"fm typed routes onto controls 4x, odd blocks", FmTypedRoutes, FmTypedRoutes, Quality::Factor4, 77},
        {"additive typed routes onto controls 1x", AdditiveTypedRoutes, Additive, Quality::Factor1, 128, true},
        {"seven fm voices apart, typed routes", FmTypedRoutes, FmBright, Quality::Factor2, 100, false, false, 2},
        {"typed routes from the note's values", TypedRoutes, Routed, Quality::Factor2, 256, true},
        {"typed routes 4x, ladders driven, odd blocks", TypedLadderDriven, TypedLadderDriven, Quality::Factor4, 77},
        {"typed routes 1x, a held source", TypedHeldSource, TypedRoutes, Quality::Factor1, 128},
        {"seven voices apart, typed routes", TypedRoutes, Bright, Quality::Factor2, 100, false, false, 2},
        {"typed routes from the classic source's audio", TypedFromAudio, TypedRoutes, Quality::Factor2, 256, true},
        {"typed routes from the classic source's audio 4x, odd blocks", TypedFromAudio, TypedFromAudio,
         Quality::Factor4, 77},
        {"hybrid typed routes from the sources' audio", HybridTypedFromAudio, HybridTypedRoutes, Quality::Factor2,
         256, true},
        {"hybrid typed routes from the sources' audio 1x, layers off", HybridTypedFromAudioLayersOff,
         HybridTypedFromAudio, Quality::Factor1, 128, true},
        {"eight hybrid voices in step 4x, typed routes from the sources' audio", HybridTypedFromAudio,
         HybridTypedFromAudio, Quality::Factor4, 100, false, false, 1},
        {"one hybrid voice, typed routes from the sources' audio", HybridTypedFromAudio, HybridTypedRoutes,
         Quality::Factor2, 256, true, false, 4},
        {"hybrid typed routes from the wavetable's audio", HybridTypedFromWavetable, HybridTypedFromSilentWavetable,
         Quality::Factor2, 256, true},
        {"hybrid typed routes from the wavetable's audio 4x, not mixed, odd blocks", HybridTypedFromSilentWavetable,
         HybridTypedFromMutedWavetable, Quality::Factor4, 77, true},
        {"hybrid typed routes from the wavetable's audio 1x, its layer off", HybridTypedFromMutedWavetable,
         HybridTypedFromWavetable, Quality::Factor1, 128},
        {"typed routes, the classic layer off, then on", TypedLayerOff, TypedFromAudio, Quality::Factor2, 256, true},
        {"hybrid typed routes, the classic layer off 4x, then on", HybridTypedClassicLayerOff, HybridTypedFromAudio,
         Quality::Factor4, 100, true},
        {"eight hybrid voices in step 1x, typed routes, the classic layer off", HybridTypedClassicLayerOff,
         HybridTypedClassicLayerOff, Quality::Factor1, 128, false, false, 1},
        {"hybrid typed routes", HybridTypedRoutes, HybridRouted, Quality::Factor2, 256, true},
        {"hybrid typed routes 4x, the classic source at weight 0, odd blocks", HybridTypedSparse, HybridTypedRoutes,
         Quality::Factor4, 77},
        {"hybrid typed routes 1x, a ladder, into unison", HybridTypedLadder, HybridTypedUnison, Quality::Factor1, 128},
        {"hybrid typed routes, the fm layer off, then the additive and wavetable", HybridTypedFmOff,
         HybridTypedLayersOff, Quality::Factor2, 256, true},
        {"hybrid typed routes, a held source", HybridTypedHeldSource, HybridTypedHeldSource, Quality::Factor2, 256},
        {"hybrid typed routes onto the weights", HybridTypedOntoWeights, HybridTypedRoutes, Quality::Factor2, 256,
         true},
        {"hybrid typed routes onto the weights 4x, odd blocks", HybridTypedOntoWeights, HybridTypedOntoWeights,
         Quality::Factor4, 77},
        {"eight hybrid voices in step, typed routes", HybridTypedRoutes, HybridTypedSparse, Quality::Factor2, 256,
         false, false, 1},
        {"seven hybrid voices apart 1x, typed routes onto the weights", HybridTypedOntoWeights, Hybrid,
         Quality::Factor1, 128, false, false, 2},
        {"one hybrid voice, typed routes", HybridTypedRoutes, HybridTypedLadder, Quality::Factor2, 256, true, false,
         4},
        {"one fm voice, typed routes, the layer off and on", FmTypedRoutes, FmLayerOff, Quality::Factor2, 256, true,
         false, 4},
    };
    ExpectLanesRenderAsOwn(cases);
}

// Voices whose runs go on through their control ticks: each span's tick and sources, at every
// rate and SIMD target, in step and apart, as spans end and start with notes, kills and patches
// that let the runs span the ticks or not.
TEST(VoiceLanes, ScriptsSpanningTicksRenderTheSameWithAndWithoutLanes)
{
    const LaneCase cases[] = {
        {"routes that span ticks", SpanRouted, Routed, Quality::Factor2, 256, true},
        {"routes that span ticks 1x, odd blocks", SpanRouted, SpanNoise, Quality::Factor1, 77},
        {"routes that span ticks 4x, ladders driven", SpanLadderDriven, SpanRouted, Quality::Factor4, 256, true},
        {"routes that span ticks, unison, a held voice", SpanUnison, SpanHeldVoice, Quality::Factor2, 100},
        {"seven voices apart, routes that span ticks", SpanRouted, SpanUnison, Quality::Factor2, 100, false, false,
         2},
        {"rhythm lanes that span ticks", SpanRhythm, RhythmAndRoutes, Quality::Factor2, 256, true},
        {"fm routes that span ticks", SpanFm, Fm, Quality::Factor2, 256, true},
        {"fm routes that span ticks 1x, short releases", SpanFmShortRelease, SpanFmShortRelease, Quality::Factor1,
         128},
        {"additive routes that span ticks 4x, odd blocks", SpanAdditive, SpanAdditive, Quality::Factor4, 77},
        {"hybrid routes that span ticks", SpanHybrid, HybridRouted, Quality::Factor2, 256, true},
        {"hybrid routes that span ticks 1x, unison", SpanHybridUnison, SpanHybrid, Quality::Factor1, 128},
        {"hybrid routes that span ticks 4x, unison noise in the stacks", SpanHybridUnisonUndrawn, SpanHybridUnison,
         Quality::Factor4, 100, true},
        {"hybrid routes that span ticks 4x, a held source, odd blocks", SpanHybridHeldSource, SpanHybridLayersOff,
         Quality::Factor4, 77},
        {"hybrid routes that span ticks, the fm layer off", SpanHybridFmOff, SpanHybrid, Quality::Factor2, 256, true},
        {"eight hybrid voices in step, routes that span ticks", SpanHybrid, SpanHybridUnison, Quality::Factor2, 256,
         false, false, 1},
        {"seven hybrid voices apart 4x, rhythm lanes that span ticks", SpanHybridRhythm, SpanHybrid,
         Quality::Factor4, 100, false, false, 2},
        {"one hybrid voice, routes that span ticks", SpanHybrid, HybridRouted, Quality::Factor2, 256, true, false, 4},
        {"typed routes that span ticks", SpanTyped, TypedRoutes, Quality::Factor2, 256, true},
        {"hybrid typed and modulation routes that span ticks 4x", SpanHybridTyped, HybridTypedFromAudio,
         Quality::Factor4, 100, true},
        {"hybrid typed routes that span ticks 1x, unison, odd blocks", SpanHybridTypedUnison, SpanHybridTyped,
         Quality::Factor1, 77},
        {"seven hybrid voices apart, typed routes that span ticks", SpanHybridTyped, SpanHybrid, Quality::Factor2,
         100, false, false, 2},
        {"hybrid routes that span ticks, a typed route from the fm audio", SpanHybridTypedFromAudio, SpanHybridTyped,
         Quality::Factor2, 256, true},
    };
    ExpectLanesRenderAsOwn(cases);
}

Patch SpanHybridLadder() { return WithSpanningRoutes(HybridLadder()); }
Patch LadderLayerFilterOff()
{
    Patch p = LayerFilterOff();
    p.filter.model = FilterModel::Ladder;
    return p;
}
Patch LadderLayered() // the classic strip before the ladder
{
    Patch p = Layered();
    p.filter.model = FilterModel::Ladder;
    return p;
}

// Four groups' classic ladders run side by side; other filters, and a change to them, as pairs.
TEST(VoiceLanes, SixteenVoicesRenderTheSameWithAndWithoutLanes)
{
    const LaneCase cases[] = {
        {"sixteen voices apart, ladders, then state-variable", Ladder, Bright, Quality::Factor2, 256, false, false, 5},
        {"sixteen voices apart 1x, ladders, then ladder layers, odd blocks", Ladder, LadderDriven, Quality::Factor1,
         77, false, false, 5},
        {"sixteen voices apart 4x, state-variable, then ladders", Default, Ladder, Quality::Factor4, 256, false,
         false, 5},
        {"sixteen voices apart, ladders, the cutoff swept", Ladder, Default, Quality::Factor2, 128, false, true, 5},
        {"sixteen voices apart, ladders, the layer filter off, then on", LadderLayerFilterOff, Ladder,
         Quality::Factor2, 256, false, false, 5},
        {"sixteen voices apart, ladders after the classic strip", LadderLayered, Ladder, Quality::Factor2, 128, false,
         false, 5},
        {"sixteen hybrid voices apart, ladders, routes that span ticks", SpanHybridLadder, SpanHybrid,
         Quality::Factor2, 256, false, false, 5},
    };
    ExpectLanesRenderAsOwn(cases);
}

TEST(VoiceLanes, WhichVoicesQualify)
{
    struct Row {
        const char* name;
        Patch (*patch)();
        bool qualifies;
    };
    const Row rows[] = {
        {"default", Default, true},
        {"ladder filter", Ladder, true},
        {"tone tilt", Toned, true},
        {"routes", Routed, true},
        {"a route onto the tone tilt", RoutedTone, true},
        {"a route onto the unison count", RoutedUnison, true},
        {"a hybrid route onto the wavetable strip's switch", HybridRoutedWavetableStrip, true},
        {"a hybrid route onto the wavetable strip's filter type", HybridRoutedWavetableFilter, true},
        {"the layer off", LayerOff, true},
        {"the layer off, routes", RoutedLayerOff, true},
        {"the layer filter off", LayerFilterOff, true},
        {"the layer filter off, routes", RoutedFilterOff, true},
        {"a typed route as it starts", Layered, true},
        {"a typed route into the filter bus", LayeredIntoTheBus, false},
        {"fm typed routes onto controls", FmTypedRoutes, true},
        {"additive typed routes onto controls", AdditiveTypedRoutes, true},
        {"fm typed routes from another source's audio", FmTypedRoutesOtherSource, false},
        {"an fm typed route into the filter bus", FmTypedRouteToBus, false},
        {"typed routes from the note's values", TypedRoutes, true},
        {"a typed route from the classic source's audio", TypedFromAudio, true},
        {"hybrid typed routes from the sources' audio", HybridTypedFromAudio, true},
        {"hybrid typed routes from the sources' audio, layers off", HybridTypedFromAudioLayersOff, true},
        {"hybrid typed routes, the classic layer off", HybridTypedClassicLayerOff, true},
        {"a hybrid typed route from the wavetable's audio", HybridTypedFromWavetable, true},
        {"a hybrid typed route from the wavetable's audio, the wavetable not mixed", HybridTypedFromSilentWavetable,
         true},
        {"a classic voice's typed route from the FM source's audio", FmTypedRoutesOtherSourceClassic, false},
        {"typed routes, the classic layer off", TypedLayerOff, true},
        {"hybrid typed routes", HybridTypedRoutes, true},
        {"hybrid typed routes, the classic source at weight 0", HybridTypedSparse, true},
        {"hybrid typed routes onto the weights", HybridTypedOntoWeights, true},
        {"additive", Additive, true},
        {"additive ladder layer", AdditiveLadder, true},
        {"additive routes", AdditiveRouted, true},
        {"the additive layer off", AdditiveLayerOff, true},
        {"the fm layer off", FmLayerOff, true},
        {"fm", Fm, true},
        {"fm routes", FmRouted, true},
        {"the fm layer filter off", FmLayerFilterOff, true},
        {"the additive layer filter off", AdditiveFilterOff, true},
        {"hybrid", Hybrid, true},
        {"hybrid with unison", HybridUnison, true},
        {"hybrid routes", HybridRouted, true},
        {"the hybrid wavetable filter off", HybridWavetableFilterOff, true},
        {"hybrid filters off in two slots", HybridFiltersOff, true},
        {"the hybrid wavetable layer off", HybridWavetableLayerOff, true},
        {"the hybrid additive and wavetable layers off", HybridLayersOff, true},
        {"a hybrid classic strip alone, the wavetable muted", HybridOnlyWavetableOn, true},
        {"the hybrid fm layer off", HybridFmLayerOff, true},
        {"the hybrid classic layer off", HybridClassicLayerOff, true},
        {"the hybrid classic and fm layers off", HybridRoutedClassicAndFmOff, true},
        {"every hybrid layer off", HybridAllLayersOff, true},
        {"a hybrid's one source, the wavetable, off", HybridWavetableAloneOff, true},
        {"a hybrid route onto a weight", HybridRoutedWeight, true},
        {"hybrid routes that keep each weight on its side", HybridRoutedWeights, true},
        {"hybrid weights all zero", HybridSilent, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto engine = MakeEngine(row.patch());
        engine->NoteOn(60, 0.8f);
        Render(*engine, 64);
        EXPECT_EQ(VoiceLanes::Qualifies(engine->VoiceAt(0)), row.qualifies);
    }
}

// Rhythm lanes tick the voices' controls as routes do: they may move continuous controls, but
// not the unison count nor a hybrid's source weights.
TEST(VoiceLanes, WhichRhythmRoutedVoicesQualify)
{
    struct Row {
        const char* name;
        Patch (*patch)();
        ControlId destination;
        bool qualifies;
    };
    const Row rows[] = {
        {"onto the cutoff", Default, kBusCutoffControl, true},
        {"onto the unison count", Default, 137, true},
        {"hybrid, onto the cutoff", Hybrid, kBusCutoffControl, true},
        {"hybrid, onto a weight", Hybrid, 70, true},
        {"hybrid, onto the wavetable strip's switch", Hybrid, 223, true},
        {"hybrid, onto the wavetable strip's filter type", Hybrid, 224, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto engine = MakeEngine(row.patch());
        engine->NoteOn(60, 0.8f);
        Render(*engine, 64);
        RhythmModulation rhythm;
        rhythm.destinations[0] = rhythm.voice_destinations[0] = row.destination;
        rhythm.destination_count = rhythm.voice_destination_count = 1;
        rhythm.touches_voices = true;
        EXPECT_TRUE(VoiceLanes::Qualifies(engine->VoiceAt(0)));
        EXPECT_EQ(VoiceLanes::Qualifies(engine->VoiceAt(0), rhythm), row.qualifies);
    }
}

} // namespace
} // namespace kestrune::dsp
