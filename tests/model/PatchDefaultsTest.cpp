/*
 * Pins the values a new Patch and its parts start with, and checks that copying or moving keeps
 * them whole. Scalar defaults sit in a table of key, reader and expected value, built by AllCases
 * with help from EnvelopeCases, and a single test walks through it. Arrays of routes, lanes,
 * macros and chord pads are checked in loops instead. The array constructors are run over memory
 * holding other values, so a field they skip shows up. The document tests cover ownership: tags
 * are copied, while the snapshot pair is shared.
 */
#include "model/HostPatch.h"
#include "model/Patch.h"
#include "model/PatchDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace kestrune::dsp;

namespace {

// One default to check. The reader returns double, so floats, integers, flags and enums fit in the
// same table, and the key appears only in the failure message.
struct DefaultCase {
    std::string key;
    std::function<double(const Patch&)> read;
    double expected;
};

// Makes the widening from an 8-bit value to double explicit for the table readers.
double U(std::uint8_t v) { return v; }
// Goes through int so that scoped enums, which do not convert by themselves, can be compared with
// plain numbers.
double E(auto v) { return static_cast<double>(static_cast<int>(v)); }

// Builds seven cases for one envelope. The accessor finds the envelope inside whichever patch is
// tested, so the same helper serves the main, operator and source envelopes.
std::vector<DefaultCase> EnvelopeCases(const std::string& prefix, std::function<const EnvelopeParams&(const Patch&)> env,
                                       std::array<double, 7> values)
{
    // The order here, in the array f below and in the values passed by callers must agree. Index
    // 2, for example, is sustain in all three. A swap in just one of them would report the wrong
    // key or compare the wrong field.
    const char* names[7] = {"attack", "decay", "sustain", "release", "attack_curve", "decay_curve", "release_curve"};
    std::vector<DefaultCase> cases;
    for (int i = 0; i < 7; ++i) {
        // The accessor and index are captured by value, since the reader is called after this
        // function has returned.
        cases.push_back({prefix + "." + names[i], [env, i](const Patch& p) {
                             const EnvelopeParams& e = env(p);
                             const float f[7] = {e.attack, e.decay, e.sustain, e.release, e.attack_curve, e.decay_curve,
                                                 e.release_curve};
                             return static_cast<double>(f[i]);
                         },
                         values[static_cast<std::size_t>(i)]});
    }
    return cases;
}

std::vector<DefaultCase> AllCases()
{
    // Expected fractions carry an f suffix because the fields are floats. 0.24f widened to double
    // equals the widened field exactly, while a plain 0.24 differs by about 5e-9, far more than
    // EXPECT_DOUBLE_EQ allows. Keys for operators and LFOs count from one but the arrays count
    // from zero, so fm.op2 reads op[1] and mod.lfo1 reads lfo[0].
    std::vector<DefaultCase> c = {
        {"architecture", [](const Patch& p) { return E(p.architecture); }, 0},
        {"quality", [](const Patch& p) { return E(p.quality); }, 1},
        {"compat.voice_random_skips", [](const Patch& p) { return U(p.compat.voice_random_skips); }, 24},
        {"fundamental_hz", [](const Patch& p) { return p.fundamental_hz; }, 220},
        {"gain", [](const Patch& p) { return p.gain; }, 0.24f},
        {"velocity_sensitivity", [](const Patch& p) { return p.velocity_sensitivity; }, 0.18f},
        {"osc.sine", [](const Patch& p) { return p.osc.sine; }, 0.08f},
        {"osc.saw", [](const Patch& p) { return p.osc.saw; }, 0.86f},
        {"osc.square", [](const Patch& p) { return p.osc.square; }, 0.06f},
        {"osc.pulse_width", [](const Patch& p) { return p.osc.pulse_width; }, 0.5f},
        {"osc.drift_cents", [](const Patch& p) { return p.osc.drift_cents; }, 0.8f},
        {"classic.osc1Level", [](const Patch& p) { return p.classic.osc1Level; }, 1},
        {"classic.osc2Level", [](const Patch& p) { return p.classic.osc2Level; }, 0},
        {"classic.osc2PulseWidth", [](const Patch& p) { return p.classic.osc2PulseWidth; }, 0.5f},
        {"classic.osc2_wave", [](const Patch& p) { return E(p.classic.osc2_wave); }, 0},
        {"filter.cutoff", [](const Patch& p) { return p.filter.cutoff; }, 5200},
        {"filter.resonance", [](const Patch& p) { return p.filter.resonance; }, 0.18f},
        {"filter.drive", [](const Patch& p) { return p.filter.drive; }, 0.04f},
        {"filter.keytrack", [](const Patch& p) { return p.filter.keytrack; }, 0.2f},
        {"filter.env", [](const Patch& p) { return p.filter.env; }, 0.28f},
        {"fm.op1.output", [](const Patch& p) { return p.fm.output[0]; }, 1},
        {"fm.op2.output", [](const Patch& p) { return p.fm.output[1]; }, 0},
        {"fm.op4.output", [](const Patch& p) { return p.fm.output[3]; }, 0},
        {"fm.op1.ratio", [](const Patch& p) { return p.fm.op[0].ratio; }, 1},
        {"fm.op2.ratio", [](const Patch& p) { return p.fm.op[1].ratio; }, 2},
        {"fm.op3.ratio", [](const Patch& p) { return p.fm.op[2].ratio; }, 3},
        {"fm.op2.level", [](const Patch& p) { return p.fm.op[1].level; }, 0.55f},
        {"fm.op3.level", [](const Patch& p) { return p.fm.op[2].level; }, 0.2f},
        {"fm.op4.level", [](const Patch& p) { return p.fm.op[3].level; }, 0},
        {"fm.matrix.1", [](const Patch& p) { return p.fm.matrix[1]; }, 1.5f},
        {"fm.matrix.6", [](const Patch& p) { return p.fm.matrix[6]; }, 0.5f},
        {"fm.matrix.4", [](const Patch& p) { return p.fm.matrix[4]; }, 0},
        {"add.partials", [](const Patch& p) { return p.add.partials; }, 18},
        {"add.slope", [](const Patch& p) { return p.add.slope; }, 1.15f},
        {"add.odd_even", [](const Patch& p) { return p.add.odd_even; }, 0.05f},
        {"wavetable.position", [](const Patch& p) { return p.wavetable.position; }, 0.35f},
        {"hybrid.subtractive", [](const Patch& p) { return p.hybrid.subtractive; }, 0.48f},
        {"hybrid.fm", [](const Patch& p) { return p.hybrid.fm; }, 0.22f},
        {"hybrid.additive", [](const Patch& p) { return p.hybrid.additive; }, 0.3f},
        {"hybrid.wavetable", [](const Patch& p) { return p.hybrid.wavetable; }, 0},
        {"unison.voices", [](const Patch& p) { return p.unison.voices; }, 1},
        {"unison.detune", [](const Patch& p) { return p.unison.detune; }, 8},
        {"unison.width", [](const Patch& p) { return p.unison.width; }, 0.78f},
        {"unison.phase", [](const Patch& p) { return p.unison.phase; }, 0.35f},
        {"unison.center", [](const Patch& p) { return p.unison.center; }, 1},
        {"fx.reverb_enabled", [](const Patch& p) { return p.fx.reverb_enabled; }, 1},
        {"fx.saturation", [](const Patch& p) { return p.fx.saturation; }, 0.03f},
        {"fx.chorus_rate", [](const Patch& p) { return p.fx.chorus_rate; }, 0.27f},
        {"fx.delay_time", [](const Patch& p) { return p.fx.delay_time; }, 0.31f},
        {"fx.reverb_decay", [](const Patch& p) { return p.fx.reverb_decay; }, 2.8f},
        {"fx.reverb_width", [](const Patch& p) { return p.fx.reverb_width; }, 0.92f},
        {"fx.trim", [](const Patch& p) { return p.fx.trim; }, 1},
        {"fx.resonance", [](const Patch& p) { return p.fx.resonance; }, 0.1f},
        {"fx.stereoWidth", [](const Patch& p) { return p.fx.stereoWidth; }, 1},
        {"fx.brightness", [](const Patch& p) { return p.fx.brightness; }, 24000},
        {"performance.voice_limit", [](const Patch& p) { return U(p.performance.voice_limit); }, 8},
        {"performance.bars", [](const Patch& p) { return U(p.performance.bars); }, 1},
        {"performance.bpm", [](const Patch& p) { return p.performance.bpm; }, 120},
        {"performance.gate", [](const Patch& p) { return p.performance.gate; }, 0.72f},
        {"performance.step127.velocity", [](const Patch& p) { return U(p.performance.step[127].velocity); }, 100},
        {"performance.step0.enabled", [](const Patch& p) { return p.performance.step[0].enabled; }, 0},
        {"performance.sequence_length", [](const Patch& p) { return U(p.performance.sequence_length); }, 0},
        {"performance.sequence_rate", [](const Patch& p) { return U(p.performance.sequence_rate); }, 4},
        {"performance.sequence_root", [](const Patch& p) { return U(p.performance.sequence_root); }, 60},
        {"mod.lfo1.rate", [](const Patch& p) { return p.mod.lfo[0].rate; }, 1},
        {"mod.lfo1.phase", [](const Patch& p) { return p.mod.lfo[0].phase; }, 0},
        {"mod.lfo1.shape", [](const Patch& p) { return E(p.mod.lfo[0].shape); }, 0},
        {"mod.lfo2.rate", [](const Patch& p) { return p.mod.lfo[1].rate; }, 0.17f},
        {"mod.lfo2.phase", [](const Patch& p) { return p.mod.lfo[1].phase; }, 0.25f},
        {"mod.lfo2.shape", [](const Patch& p) { return E(p.mod.lfo[1].shape); }, 1},
        {"env.release_enabled", [](const Patch& p) { return p.release_stages.env; }, 0},
    };
    // Used three times: for the main envelope and for the first and fourth FM operators. Changing
    // it here changes the expectation for all of them.
    const std::array<double, 7> shared = {0.008f, 0.18f, 0.72f, 0.28f, -0.35f, -0.55f, -0.55f};
    // The written return type matters. Without it the lambda would return a copy, and the
    // reference passed on by std::function would point to an object that is already gone.
    for (auto& e : EnvelopeCases("env", [](const Patch& p) -> const EnvelopeParams& { return p.env; }, shared))
        c.push_back(e);
    // One row per operator, in array order. The second and third operators have shorter times and
    // lower sustain but the same curves as the shared envelope.
    const std::array<std::array<double, 7>, 4> ops = {{shared,
                                                       {0.003f, 0.2f, 0.4f, 0.22f, -0.35f, -0.55f, -0.55f},
                                                       {0.002f, 0.12f, 0.2f, 0.16f, -0.35f, -0.55f, -0.55f},
                                                       shared}};
    // The index is captured by value, so each reader keeps its own operator after the loop moves
    // on. The key adds one: n = 0 is reported as fm.op1.env.
    for (int n = 0; n < 4; ++n)
        for (auto& e : EnvelopeCases("fm.op" + std::to_string(n + 1) + ".env",
                                     [n](const Patch& p) -> const EnvelopeParams& { return p.fm.op[n].env; },
                                     ops[static_cast<std::size_t>(n)]))
            c.push_back(e);
    // Each source slot must start with the same values. Keys count from zero here, unlike the
    // operator keys, so mix.engine0 is engine[0].
    for (int s = 0; s < kSourceSlotCount; ++s) { // the spare slot 3 included
        const std::string prefix = "mix.engine" + std::to_string(s);
        // Near-zero times and a sustain of 1 make this envelope open almost at once and stay open,
        // so by default it barely shapes the level.
        for (auto& e : EnvelopeCases(prefix + ".amp_env",
                                     [s](const Patch& p) -> const EnvelopeParams& { return p.mix.engine[s].amp_env; },
                                     {0.0001f, 0.0001f, 1, 0.0001f, 0, 0, 0}))
            c.push_back(e);
        // Sustain is 0 here, so the filter movement dies away after a decay of 0.24.
        for (auto& e : EnvelopeCases(prefix + ".filter_env",
                                     [s](const Patch& p) -> const EnvelopeParams& { return p.mix.engine[s].filter_env; },
                                     {0.002f, 0.24f, 0, 0.2f, -0.45f, -0.45f, -0.45f}))
            c.push_back(e);
        // Flags convert to 0 or 1, so an expected value of 1 means on.
        c.push_back({prefix + ".enabled", [s](const Patch& p) { return p.mix.engine[s].enabled; }, 1});
        c.push_back({prefix + ".level", [s](const Patch& p) { return p.mix.engine[s].level; }, 1});
        c.push_back({prefix + ".vibrato_rate", [s](const Patch& p) { return p.mix.engine[s].vibrato_rate; }, 5});
        c.push_back({prefix + ".filter_cutoff", [s](const Patch& p) { return p.mix.engine[s].filter_cutoff; }, 24000});
        c.push_back({prefix + ".filter_resonance", [s](const Patch& p) { return p.mix.engine[s].filter_resonance; }, 0.08f});
        c.push_back({prefix + ".filter_amount", [s](const Patch& p) { return p.mix.engine[s].filter_amount; }, 0.18f});
        c.push_back({prefix + ".filter_enabled", [s](const Patch& p) { return p.mix.engine[s].filter_enabled; }, 1});
        c.push_back({prefix + ".delay_send", [s](const Patch& p) { return p.mix.engine[s].delay_send; }, 1});
        c.push_back({prefix + ".reverb_send_enabled", [s](const Patch& p) { return p.mix.engine[s].reverb_send_enabled; }, 1});
    }
    return c;
}

} // namespace

TEST(PatchDefaults, EveryKeyHoldsItsDefault)
{
    // Default construction alone has to set the fields, as nothing is loaded or cleaned up before
    // the checks.
    const Patch p;
    for (const DefaultCase& c : AllCases())
        EXPECT_DOUBLE_EQ(c.read(p), c.expected) << c.key;
}

// Covers the repeated parts of a patch. An unused slot must be off and still hold sensible values,
// because switching it on may set nothing but its flag.
TEST(PatchDefaults, RoutesLanesMacrosAndPadsStartInactive)
{
    const Patch p;
    for (const ModulationRoute& r : p.mod.route) {
        EXPECT_FALSE(r.enabled);
        EXPECT_EQ(r.source, ModSourceKind::Lfo1);
        // Modulation, engine and rhythm routes share the same default destination, 9, so a change
        // to one of them should be weighed against the others.
        EXPECT_EQ(r.destination, 9);
        EXPECT_FLOAT_EQ(r.depth, 0.25f);
        EXPECT_EQ(r.cc, 1);
        // An empty text goes with valid being false, so a new route carries no expression that
        // could be run.
        EXPECT_EQ(r.expression.text[0], '\0');
        EXPECT_FALSE(r.expression.valid);
        EXPECT_FALSE(r.bypassed);
    }
    for (const EngineRoute& r : p.route.engine) {
        EXPECT_FALSE(r.enabled);
        EXPECT_EQ(r.control, 9);
        EXPECT_FLOAT_EQ(r.amount, 0.35f);
        EXPECT_FLOAT_EQ(r.slew, 0.012f);
        EXPECT_EQ(r.adapter, EngineRouteAdapter::Auto);
    }
    for (const RelativeMacro& m : p.macro) {
        EXPECT_FALSE(m.present);
        EXPECT_EQ(m.name[0], '\0');
        EXPECT_EQ(m.amount, 0.0f);
        for (const MacroTarget& t : m.target) {
            // An unused target is marked by kNoControl and not by 0, since 0 is the id of a real
            // control.
            EXPECT_EQ(t.control, kNoControl);
            EXPECT_EQ(t.mode, RelativeMode::Additive);
            EXPECT_FLOAT_EQ(t.depth, 0.5f);
        }
    }
    for (const RhythmLane& lane : p.rhythm) {
        // present tells whether the slot holds a lane at all. The flags enabled and notes are
        // already true, so a lane works once it is marked present.
        EXPECT_FALSE(lane.present);
        EXPECT_TRUE(lane.enabled);
        EXPECT_TRUE(lane.notes);
        EXPECT_EQ(lane.length, 16);
        EXPECT_EQ(lane.rate, 4);
        EXPECT_EQ(lane.octaves, 1);
        EXPECT_FLOAT_EQ(lane.level, 0.82f);
        EXPECT_FLOAT_EQ(lane.gate, 0.72f);
        EXPECT_FLOAT_EQ(lane.smooth, 0.003f);
        for (const RhythmStep& s : lane.step) {
            // Each step starts on at full value, so a new lane plays evenly until it is edited.
            EXPECT_TRUE(s.enabled);
            EXPECT_EQ(s.value, 1.0f);
        }
        for (const RhythmRoute& r : lane.route) {
            EXPECT_FALSE(r.enabled);
            EXPECT_EQ(r.destination, 9);
            EXPECT_FLOAT_EQ(r.depth, 0.5f);
        }
    }
    // Note numbers of the eight default chords, three to a pad.
    const std::uint8_t pads[8][3] = {{48, 55, 63}, {51, 58, 67}, {44, 51, 60}, {46, 53, 62},
                                     {43, 50, 58}, {48, 56, 63}, {53, 60, 68}, {43, 50, 59}};
    EXPECT_FALSE(p.keyboard.enabled);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(p.keyboard.chords[c].count, 3);
        // Checks the unused note slots too: the first pad must read 48, 55, 63 and then five
        // zeros, so nothing stray sounds if the count is raised later.
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(p.keyboard.chords[c].notes[j], j < 3 ? pads[c][j] : 0) << c << "/" << j;
        EXPECT_EQ(p.keyboard.labels[c][0], '\0');
    }
    for (bool f : p.lock.control) EXPECT_FALSE(f);
    for (bool f : p.lock.panel) EXPECT_FALSE(f);
    // Zero means that a control is not tied to the tempo.
    for (std::uint8_t d : p.tempo.control) EXPECT_EQ(d, 0);
    EXPECT_FALSE(p.release_stages.assigned);
}

namespace {
// memcmp also reads the padding between fields, which is why its callers pass values made by
// Canonical.
template <typename T>
bool SameBytes(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Field-wise equality through a zero-filled copy, so padding cannot differ.
template <typename T>
T Canonical(const T& value)
{
    alignas(T) unsigned char storage[sizeof(T)] = {};
    // Placement new builds the copy in the zeroed buffer, which therefore needs the alignment of
    // T. No destructor is run for it, so T must not own anything that has to be released.
    T* copy = new (storage) T(value);
    return *copy;
}
} // namespace

// The DefaultConstruct functions must leave array elements with the same defaults as a new Patch.
// Each block first spoils the memory or one field, then runs the constructor and checks that the
// default is back.
TEST(PatchDefaults, ArrayConstructorsAgreeWithThePatch)
{
    const Patch p;
    alignas(RhythmLane) unsigned char laneBytes[sizeof(RhythmLane) * 3];
    // Fills the raw memory with a pattern that is not zero. In fresh or zeroed memory, a field the
    // constructor forgets could hold the right value by accident.
    std::memset(laneBytes, 0xAB, sizeof laneBytes);
    auto* lanes = reinterpret_cast<RhythmLane*>(laneBytes);
    DefaultConstructRhythmLanes(lanes, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lanes[i].length, p.rhythm[i].length);
        // Looks deep into the nested arrays, at step 63 and route 3, where a constructor that sets
        // only the outer fields would leave the fill pattern.
        EXPECT_EQ(lanes[i].step[63].value, p.rhythm[i].step[63].value);
        EXPECT_EQ(lanes[i].route[3].destination, p.rhythm[i].route[3].destination);
    }
    ModulationRoute routes[2];
    // From here on the elements are already constructed, so one field is set to a wrong value to
    // prove that the call really overwrites it.
    routes[0].depth = 9;
    DefaultConstructModulationRoutes(routes, 2);
    EXPECT_FLOAT_EQ(routes[0].depth, 0.25f);
    HostPatch hosts[3];
    // Spoils the middle element, and the loop below then checks all three, including the patch
    // held inside.
    hosts[1].hostTempoSync = false;
    DefaultConstructHostPatches(hosts, 3);
    for (const HostPatch& h : hosts) {
        EXPECT_TRUE(h.hostTempoSync);
        EXPECT_FALSE(h.keyboardLatch);
        EXPECT_EQ(h.patch.gain, p.gain);
    }
    SourceLayer layers[5];
    // Spoils the last of five, so a count that is one short would be noticed.
    layers[4].level = 0;
    DefaultConstructSourceLayers(layers, 5);
    EXPECT_EQ(layers[4].level, 1.0f);
    RelativeMacro macros[1];
    // The spoiled field sits in a nested target, so resetting only the macro's own fields is not
    // enough.
    macros[0].target[5].control = 3;
    DefaultConstructRelativeMacros(macros, 1);
    EXPECT_EQ(macros[0].target[5].control, kNoControl);
    EngineRoute engineRoutes[1];
    engineRoutes[0].amount = 2;
    DefaultConstructEngineRoutes(engineRoutes, 1);
    EXPECT_FLOAT_EQ(engineRoutes[0].amount, 0.35f);
    PerformanceStep steps[2];
    steps[1].velocity = 3;
    DefaultConstructPerformanceSteps(steps, 2);
    EXPECT_EQ(steps[1].velocity, 100);
}

TEST(PatchDefaults, CopiesCompareEqualIncludingCompiledExpressions)
{
    Patch a = Canonical(Patch{});
    std::strcpy(a.mod.route[3].expression.text, "lfo1 * 0.5");
    // The count and the instruction are filled in by hand, without compiling the text, so the
    // result depends on copying alone.
    a.mod.route[3].expression.count = 2;
    a.mod.route[3].expression.instructions[1].value = 0.5f;
    std::strcpy(a.macro[2].name, "WOBBLE");
    Patch b = Canonical(a);
    // A whole-patch comparison catches any field that a copy leaves out. The two checks after it
    // name the expression text and instruction, so a failure there is easier to place.
    EXPECT_TRUE(SameBytes(a, b));
    EXPECT_STREQ(b.mod.route[3].expression.text, "lfo1 * 0.5");
    EXPECT_EQ(b.mod.route[3].expression.instructions[1].value, 0.5f);
}

TEST(PatchDocuments, DefaultsAndSharedMorphPair)
{
    kestrune::io::PatchDocument doc;
    EXPECT_EQ(doc.name, "UNTITLED");
    EXPECT_TRUE(doc.tags.empty());
    // A document has no snapshot pair until one is assigned, so users have to test the pointer
    // before reading it.
    EXPECT_EQ(doc.snapshots, nullptr);
    EXPECT_EQ(doc.patch.filter.cutoff, Patch{}.filter.cutoff);

    auto pair = std::make_shared<kestrune::io::PatchSnapshots>();
    pair->position = 0.25f;
    doc.snapshots = pair;
    doc.tags = {"bass", "dark"};
    // Drops the local owner, leaving the document as the only one. The use counts checked below
    // depend on this.
    pair.reset();
    {
        // The copy shares the snapshot pair, which raises the count to 2, but has its own tags, so
        // renaming one there leaves the original alone. The inner scope ends the copy's life
        // before the count is read again.
        kestrune::io::PatchDocument copy = doc;
        EXPECT_EQ(copy.snapshots.get(), doc.snapshots.get());
        EXPECT_EQ(doc.snapshots.use_count(), 2);
        copy.tags[0] = "lead";
        EXPECT_EQ(doc.tags[0], "bass");
    }
    // Back to one owner once the copy is gone, and the pair itself is still intact.
    EXPECT_EQ(doc.snapshots.use_count(), 1);
    EXPECT_FLOAT_EQ(doc.snapshots->position, 0.25f);

    // Only the new document is checked after the move. The old one is in an unspecified state and
    // should not be read before it is assigned again.
    kestrune::io::PatchDocument moved = std::move(doc);
    EXPECT_EQ(moved.tags.size(), 2u);
    EXPECT_NE(moved.snapshots, nullptr);
}

TEST(PatchDocuments, HostPatchDefaults)
{
    // The wrapper adds its two host settings around a patch, which must itself start with the
    // usual defaults.
    const HostPatch h;
    EXPECT_TRUE(h.hostTempoSync);
    EXPECT_FALSE(h.keyboardLatch);
    EXPECT_EQ(h.patch.architecture, Architecture::Subtractive);
}
