/*
 * Builds one flat table that ties each text key to a value kind and a byte offset inside a Patch.
 * Small row tables name the members of one record type, and the Add functions run them over a
 * scratch patch, putting an indexed stem in front where a record repeats. The builder turns the
 * member addresses into offsets, which FieldIn later adds to the address of the patch being read
 * or written. The order of the Add calls is the order of the written lines. The table and its
 * index are built on first use and then shared read-only.
 */
#include "io/PatchTextKeys.h"

#include "model/ControlTable.h"
#include "model/EnvelopeRules.h"
#include "model/ModulationRouteUse.h"

#include <array>
#include <memory>
#include <unordered_map>

namespace kestrune::io {
namespace {

using dsp::Patch;

// One row of a record's key table: the key (or key suffix) and the member it
// stores; the member's type picks the value kind.
template <typename Record>
struct KeyRow {
    const char* key;
    // A function and not a pointer to member, because a row may reach a nested member such as
    // osc.sine, which a member pointer cannot name. It returns the member's address together with
    // its value kind.
    PatchField (*field)(Record&);
};

// The lambda captures nothing, so it converts to the function pointer in KeyRow, and its auto
// parameter takes the record type of the table it stands in. FieldOf derives the kind from the
// member, so changing a member's type can change how its value is spelled.
#define KESTRUNE_KEY(text, member) {text, [](auto& r) { return FieldOf(r.member); }}

// These rows come right after the legacy key, ahead of the macros; the other "fx." keys follow the
// unison settings much later. Moving rows between the two tables changes the order of the written
// text.
constexpr KeyRow<dsp::EffectsParams> kEffectsFirstRows[] = {
    KESTRUNE_KEY("fx.warmth", warmth),
    KESTRUNE_KEY("fx.trim", trim),
    KESTRUNE_KEY("fx.resonance", resonance),
    KESTRUNE_KEY("fx.postTone", postTone),
    KESTRUNE_KEY("fx.stereoWidth", stereoWidth),
    KESTRUNE_KEY("fx.brightness", brightness),
};

// Keys that begin with a dot are suffixes: after the stem "macro.2" the first row gives
// "macro.2.present".
constexpr KeyRow<dsp::RelativeMacro> kMacroRows[] = {
    KESTRUNE_KEY(".present", present),
    KESTRUNE_KEY(".name", name),
    KESTRUNE_KEY(".amount", amount),
};

constexpr KeyRow<dsp::MacroTarget> kMacroTargetRows[] = {
    KESTRUNE_KEY(".control", control),
    KESTRUNE_KEY(".mode", mode),
    KESTRUNE_KEY(".depth", depth),
};

// The record here is the whole Patch, so one run can cover several of its sections. The keys are
// complete and are added with an empty stem.
constexpr KeyRow<Patch> kSoundRows[] = {
    KESTRUNE_KEY("architecture", architecture),
    KESTRUNE_KEY("quality", quality),
    KESTRUNE_KEY("fundamental_hz", fundamental_hz),
    KESTRUNE_KEY("gain", gain),
    KESTRUNE_KEY("velocity_sensitivity", velocity_sensitivity),
    KESTRUNE_KEY("osc.sine", osc.sine),
    KESTRUNE_KEY("osc.saw", osc.saw),
    KESTRUNE_KEY("osc.square", osc.square),
    KESTRUNE_KEY("osc.triangle", osc.triangle),
    KESTRUNE_KEY("osc.noise", osc.noise),
    KESTRUNE_KEY("osc.pulse_width", osc.pulse_width),
    KESTRUNE_KEY("osc.drift_cents", osc.drift_cents),
    KESTRUNE_KEY("classic.osc1Level", classic.osc1Level),
    KESTRUNE_KEY("classic.osc1Tune", classic.osc1Tune),
    KESTRUNE_KEY("classic.osc1Fine", classic.osc1Fine),
    KESTRUNE_KEY("classic.osc2Level", classic.osc2Level),
    KESTRUNE_KEY("classic.osc2Tune", classic.osc2Tune),
    KESTRUNE_KEY("classic.osc2Fine", classic.osc2Fine),
    KESTRUNE_KEY("classic.osc2PulseWidth", classic.osc2PulseWidth),
    KESTRUNE_KEY("classic.osc2_wave", classic.osc2_wave),
};

// Written last among the locks, after the locks for single controls, source slots and panels.
constexpr KeyRow<dsp::PatchLocks> kSectionLockRows[] = {
    KESTRUNE_KEY("lock.space", space),
    KESTRUNE_KEY("lock.motion", motion),
    KESTRUNE_KEY("lock.voice", voice),
    KESTRUNE_KEY("lock.bus_filter", bus_filter),
    KESTRUNE_KEY("lock.mixer", mixer),
};

constexpr KeyRow<dsp::FilterBus> kBusFilterRows[] = {
    KESTRUNE_KEY("filter.model", model),
    KESTRUNE_KEY("filter.mode", mode),
    KESTRUNE_KEY("filter.cutoff", cutoff),
    KESTRUNE_KEY("filter.resonance", resonance),
    KESTRUNE_KEY("filter.drive", drive),
    KESTRUNE_KEY("filter.keytrack", keytrack),
    KESTRUNE_KEY("filter.env", env),
};

// Shared by the main envelope, the FM operators and both envelopes of a mix strip. The stem
// decides which one is meant: "env" gives "env.attack" and "fm.op1.env" gives "fm.op1.env.attack".
constexpr KeyRow<dsp::EnvelopeParams> kEnvelopeRows[] = {
    KESTRUNE_KEY(".attack", attack),
    KESTRUNE_KEY(".decay", decay),
    KESTRUNE_KEY(".sustain", sustain),
    KESTRUNE_KEY(".release", release),
    KESTRUNE_KEY(".attack_curve", attack_curve),
    KESTRUNE_KEY(".decay_curve", decay_curve),
    KESTRUNE_KEY(".release_curve", release_curve),
};

// An operator's output is held in a separate array of the FM source, so its key is added by
// AddFmOperators and not from these rows.
constexpr KeyRow<dsp::FmOperator> kFmOperatorRows[] = {
    KESTRUNE_KEY(".ratio", ratio),
    KESTRUNE_KEY(".level", level),
    KESTRUNE_KEY(".feedback", feedback),
};

// Additive, hybrid, wavetable and compatibility: consecutive in the table.
constexpr KeyRow<Patch> kSourceSettingRows[] = {
    KESTRUNE_KEY("add.partials", add.partials),
    KESTRUNE_KEY("add.slope", add.slope),
    KESTRUNE_KEY("add.odd_even", add.odd_even),
    KESTRUNE_KEY("add.stretch", add.stretch),
    KESTRUNE_KEY("add.shimmer", add.shimmer),
    KESTRUNE_KEY("hybrid.subtractive", hybrid.subtractive),
    KESTRUNE_KEY("hybrid.fm", hybrid.fm),
    KESTRUNE_KEY("hybrid.additive", hybrid.additive),
    KESTRUNE_KEY("hybrid.wavetable", hybrid.wavetable),
    KESTRUNE_KEY("wavetable.table", wavetable.table),
    KESTRUNE_KEY("wavetable.position", wavetable.position),
    KESTRUNE_KEY("wavetable.pitch", wavetable.pitch),
    KESTRUNE_KEY("compat.voice_random_skips", compat.voice_random_skips),
};

// A mix strip's keys before its release flag and envelopes...
constexpr KeyRow<dsp::SourceLayer> kSourceLayerHeadRows[] = {
    KESTRUNE_KEY(".vibrato_rate", vibrato_rate),
    KESTRUNE_KEY(".vibrato_depth", vibrato_depth),
    KESTRUNE_KEY(".enabled", enabled),
    KESTRUNE_KEY(".level", level),
    KESTRUNE_KEY(".drive", drive),
    KESTRUNE_KEY(".tone", tone),
};

// ...and after them.
constexpr KeyRow<dsp::SourceLayer> kSourceLayerTailRows[] = {
    KESTRUNE_KEY(".filter_enabled", filter_enabled),
    KESTRUNE_KEY(".filter_model", filter_model),
    KESTRUNE_KEY(".filter_mode", filter_mode),
    KESTRUNE_KEY(".filter_cutoff", filter_cutoff),
    KESTRUNE_KEY(".filter_resonance", filter_resonance),
    KESTRUNE_KEY(".filter_amount", filter_amount),
    KESTRUNE_KEY(".delay_send_enabled", delay_send_enabled),
    KESTRUNE_KEY(".reverb_send_enabled", reverb_send_enabled),
    KESTRUNE_KEY(".delay_send", delay_send),
    KESTRUNE_KEY(".reverb_send", reverb_send),
};

// Unison and the remaining master effects: consecutive in the table.
constexpr KeyRow<Patch> kUnisonAndEffectsRows[] = {
    KESTRUNE_KEY("unison.voices", unison.voices),
    KESTRUNE_KEY("unison.detune", unison.detune),
    KESTRUNE_KEY("unison.width", unison.width),
    KESTRUNE_KEY("unison.phase", unison.phase),
    KESTRUNE_KEY("unison.center", unison.center),
    KESTRUNE_KEY("fx.saturation_enabled", fx.saturation_enabled),
    KESTRUNE_KEY("fx.tone_enabled", fx.tone_enabled),
    KESTRUNE_KEY("fx.chorus_enabled", fx.chorus_enabled),
    KESTRUNE_KEY("fx.delay_enabled", fx.delay_enabled),
    KESTRUNE_KEY("fx.reverb_enabled", fx.reverb_enabled),
    KESTRUNE_KEY("fx.saturation", fx.saturation),
    KESTRUNE_KEY("fx.tone", fx.tone),
    KESTRUNE_KEY("fx.chorus_mix", fx.chorus_mix),
    KESTRUNE_KEY("fx.chorus_rate", fx.chorus_rate),
    KESTRUNE_KEY("fx.chorus_depth", fx.chorus_depth),
    KESTRUNE_KEY("fx.delay_mix", fx.delay_mix),
    KESTRUNE_KEY("fx.delay_time", fx.delay_time),
    KESTRUNE_KEY("fx.delay_feedback", fx.delay_feedback),
    KESTRUNE_KEY("fx.reverb_mix", fx.reverb_mix),
    KESTRUNE_KEY("fx.reverb_size", fx.reverb_size),
    KESTRUNE_KEY("fx.reverb_decay", fx.reverb_decay),
    KESTRUNE_KEY("fx.reverb_damping", fx.reverb_damping),
    KESTRUNE_KEY("fx.reverb_width", fx.reverb_width),
};

constexpr KeyRow<dsp::PerformanceSettings> kPerformanceRows[] = {
    KESTRUNE_KEY("performance.voice_mode", voice_mode),
    KESTRUNE_KEY("performance.voice_limit", voice_limit),
    KESTRUNE_KEY("performance.mode", mode),
    KESTRUNE_KEY("performance.bars", bars),
    KESTRUNE_KEY("performance.bpm", bpm),
    KESTRUNE_KEY("performance.gate", gate),
    KESTRUNE_KEY("performance.swing", swing),
    KESTRUNE_KEY("performance.sequence_length", sequence_length),
    KESTRUNE_KEY("performance.sequence_rate", sequence_rate),
    KESTRUNE_KEY("performance.sequence_root", sequence_root),
    KESTRUNE_KEY("performance.sequence_long_first", sequence_long_first),
};

constexpr KeyRow<dsp::PerformanceStep> kPerformanceStepRows[] = {
    KESTRUNE_KEY(".enabled", enabled),
    KESTRUNE_KEY(".note", note),
    KESTRUNE_KEY(".velocity", velocity),
};

// The lane's own settings; its steps and routes are arrays with row tables of their own and follow
// these keys.
constexpr KeyRow<dsp::RhythmLane> kRhythmLaneRows[] = {
    KESTRUNE_KEY(".random_locked", random_locked),
    KESTRUNE_KEY(".present", present),
    KESTRUNE_KEY(".enabled", enabled),
    KESTRUNE_KEY(".notes", notes),
    KESTRUNE_KEY(".id", id),
    KESTRUNE_KEY(".length", length),
    KESTRUNE_KEY(".rate", rate),
    KESTRUNE_KEY(".octaves", octaves),
    KESTRUNE_KEY(".pattern_direction", pattern_direction),
    KESTRUNE_KEY(".note_direction", note_direction),
    KESTRUNE_KEY(".level", level),
    KESTRUNE_KEY(".gate", gate),
    KESTRUNE_KEY(".swing", swing),
    KESTRUNE_KEY(".smooth", smooth),
    KESTRUNE_KEY(".smooth_division", smooth_division),
};

constexpr KeyRow<dsp::RhythmStep> kRhythmStepRows[] = {
    KESTRUNE_KEY(".enabled", enabled),
    KESTRUNE_KEY(".value", value),
};

constexpr KeyRow<dsp::RhythmRoute> kRhythmRouteRows[] = {
    KESTRUNE_KEY(".enabled", enabled),
    KESTRUNE_KEY(".destination", destination),
    KESTRUNE_KEY(".mode", mode),
    KESTRUNE_KEY(".depth", depth),
};

constexpr KeyRow<dsp::LfoParams> kLfoRows[] = {
    KESTRUNE_KEY(".rate", rate),
    KESTRUNE_KEY(".depth", depth),
    KESTRUNE_KEY(".phase", phase),
    KESTRUNE_KEY(".shape", shape),
};

// The value of ".bypassed" is worked out anew by BringKeyedFlagsUpToDate before a patch is
// written, so the text shows the derived flag and not what the document held.
constexpr KeyRow<dsp::ModulationRoute> kModulationRouteRows[] = {
    KESTRUNE_KEY(".enabled", enabled),
    KESTRUNE_KEY(".source", source),
    KESTRUNE_KEY(".destination", destination),
    KESTRUNE_KEY(".mode", mode),
    KESTRUNE_KEY(".curve", curve),
    KESTRUNE_KEY(".cc", cc),
    KESTRUNE_KEY(".depth", depth),
    KESTRUNE_KEY(".bias", bias),
    KESTRUNE_KEY(".slew", slew),
    KESTRUNE_KEY(".slew_division", slew_division),
    KESTRUNE_KEY(".random_locked", random_locked),
    KESTRUNE_KEY(".bypassed", bypassed),
    KESTRUNE_KEY(".expression", expression),
};

constexpr KeyRow<dsp::EngineRoute> kEngineRouteRows[] = {
    KESTRUNE_KEY(".enabled", enabled),
    KESTRUNE_KEY(".source", source),
    KESTRUNE_KEY(".target", target),
    KESTRUNE_KEY(".control", control),
    KESTRUNE_KEY(".adapter", adapter),
    KESTRUNE_KEY(".amount", amount),
    KESTRUNE_KEY(".bias", bias),
    KESTRUNE_KEY(".slew", slew),
    KESTRUNE_KEY(".slew_division", slew_division),
};

#undef KESTRUNE_KEY

// Slot 3 is a spare with no keys.
constexpr std::array<int, 4> kKeyedSourceSlots = {0, 1, 2, 4};
// Skipped by AddLocks. The remaining panels keep their own index in the key, so these two leave
// gaps and nothing is renumbered.
constexpr int kUnusedLockPanels[] = {10, 14};

// Records the rows of the table from one patch: each member's address becomes
// its offset inside any patch.
class KeyTableBuilder {
public:
    // Only the address of the patch is kept. Each record passed to AddRows has to be part of this
    // same patch, since offsets are measured from its first byte.
    KeyTableBuilder(std::vector<PatchKey>& table, const Patch& patch)
        : table_(table), base_(reinterpret_cast<const unsigned char*>(&patch))
    {
    }

    // The field has to lie inside the base patch; an address from anywhere else would give an
    // offset that means nothing in another patch.
    void Add(std::string key, PatchField field)
    {
        // Both pointers are byte pointers, so the difference counts bytes. A member 40 bytes into
        // the scratch patch gets offset 40, and FieldIn finds it 40 bytes into any other Patch.
        const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(field.address) - base_);
        table_.push_back({std::move(key), field.kind, offset});
    }

    // Callers name Record explicitly because it cannot be deduced from a plain array passed where
    // a span is expected. Rows are appended in array order, with the stem in front of each key.
    template <typename Record>
    void AddRows(std::string_view stem, std::span<const KeyRow<Record>> rows, Record& record)
    {
        for (const KeyRow<Record>& row : rows)
            Add(std::string(stem) + row.key, row.field(record));
    }

private:
    std::vector<PatchKey>& table_;
    const unsigned char* base_;
};

// Joins without a separator, so a dot before the number has to be part of the stem: "macro." and 2
// give "macro.2", while "mod.route" and 2 give "mod.route2".
std::string Indexed(std::string_view stem, int index) { return std::string(stem) + std::to_string(index); }

// For a record nested in a numbered one: "macro.", 2, ".target." and 1 give "macro.2.target.1".
std::string Indexed(std::string_view stem, int index, std::string_view middle, int inner)
{
    return Indexed(stem, index) + std::string(middle) + std::to_string(inner);
}

bool IsUnusedLockPanel(int panel)
{
    for (const int unused : kUnusedLockPanels)
        if (panel == unused)
            return true;
    return false;
}

// Each macro's own keys come first, followed by those of all its targets, before the next macro
// starts.
void AddMacros(KeyTableBuilder& t, Patch& p)
{
    for (int m = 0; m < dsp::kMacroCount; ++m) {
        t.AddRows<dsp::RelativeMacro>(Indexed("macro.", m), kMacroRows, p.macro[m]);
        for (int k = 0; k < dsp::kMacroTargetCount; ++k)
            t.AddRows<dsp::MacroTarget>(Indexed("macro.", m, ".target.", k), kMacroTargetRows, p.macro[m].target[k]);
    }
}

// Goes from single controls to source slots, then panels, then whole sections. Control keys carry
// the numeric control id, so renumbering the ids would make existing text lock different controls.
void AddLocks(KeyTableBuilder& t, dsp::PatchLocks& locks)
{
    for (int id = 0; id < dsp::kControlCount; ++id)
        if (!dsp::IsRetiredControl(static_cast<dsp::ControlId>(id)))
            t.Add(Indexed("lock.control.", id), FieldOf(locks.control[id]));
    // The four locks of one slot stay together: source, filter, shape and mix of slot 0, then the
    // same for slot 1. Slot 4 follows slot 2 directly.
    for (const int s : kKeyedSourceSlots) {
        t.Add(Indexed("lock.source.", s), FieldOf(locks.source[s]));
        t.Add(Indexed("lock.filter.", s), FieldOf(locks.filter[s]));
        t.Add(Indexed("lock.shape.", s), FieldOf(locks.shape[s]));
        t.Add(Indexed("lock.mix.", s), FieldOf(locks.mix[s]));
    }
    for (int n = 0; n < dsp::kLockPanelCount; ++n)
        if (!IsUnusedLockPanel(n))
            t.Add(Indexed("lock.panel.", n), FieldOf(locks.panel[n]));
    t.AddRows<dsp::PatchLocks>("", kSectionLockRows, locks);
}

// Keys count operators from 1 while the arrays count from 0, so op[0] and output[0] are both found
// under "fm.op1".
void AddFmOperators(KeyTableBuilder& t, dsp::FmSource& fm)
{
    for (int k = 0; k < dsp::kFmOperatorCount; ++k) {
        const std::string stem = Indexed("fm.op", k + 1);
        t.AddRows<dsp::FmOperator>(stem, kFmOperatorRows, fm.op[k]);
        t.Add(stem + ".output", FieldOf(fm.output[k]));
        t.AddRows<dsp::EnvelopeParams>(stem + ".env", kEnvelopeRows, fm.op[k].env);
    }
    // The matrix is written as one flat run, "fm.matrix.0" to "fm.matrix.15".
    for (int n = 0; n < 16; ++n)
        t.Add(Indexed("fm.matrix.", n), FieldOf(fm.matrix[n]));
}

// One strip's keys are collected from two places in the patch: the layer itself and the release
// stages. This is why the layer's rows are split into a head and a tail table.
void AddMixStrips(KeyTableBuilder& t, Patch& p)
{
    for (const int s : kKeyedSourceSlots) {
        const std::string stem = Indexed("mix.engine", s);
        dsp::SourceLayer& layer = p.mix.engine[s];
        t.AddRows<dsp::SourceLayer>(stem, kSourceLayerHeadRows, layer);
        // This flag sits in release_stages and not in the layer. Adding it here places it directly
        // before the envelope it belongs to in the text.
        t.Add(stem + ".amp_env.release_enabled", FieldOf(p.release_stages.source[s]));
        t.AddRows<dsp::EnvelopeParams>(stem + ".amp_env", kEnvelopeRows, layer.amp_env);
        t.AddRows<dsp::EnvelopeParams>(stem + ".filter_env", kEnvelopeRows, layer.filter_env);
        t.AddRows<dsp::SourceLayer>(stem, kSourceLayerTailRows, layer);
    }
}

// Labels and chords are parallel arrays, so the same index c has to be used for both. A note key
// carries two numbers, as in "keyboard.chord0.note2".
void AddChordPads(KeyTableBuilder& t, dsp::ChordKeyboard& keyboard)
{
    t.Add("keyboard.chords.enabled", FieldOf(keyboard.enabled));
    for (int c = 0; c < dsp::kChordPadCount; ++c) {
        const std::string stem = Indexed("keyboard.chord", c);
        t.Add(stem + ".label", FieldOf(keyboard.labels[c]));
        t.Add(stem + ".count", FieldOf(keyboard.chords[c].count));
        for (int n = 0; n < dsp::kChordNoteCount; ++n)
            t.Add(Indexed(stem + ".note", n), FieldOf(keyboard.chords[c].notes[n]));
    }
}

// The step stem has no dot before its number, which gives keys such as "performance.step3.note".
void AddPerformance(KeyTableBuilder& t, dsp::PerformanceSettings& performance)
{
    t.AddRows<dsp::PerformanceSettings>("", kPerformanceRows, performance);
    for (int s = 0; s < dsp::kSequenceStepCount; ++s)
        t.AddRows<dsp::PerformanceStep>(Indexed("performance.step", s), kPerformanceStepRows, performance.step[s]);
}

// Within a lane the order is settings, steps, routes. Stems grow by one level at a time:
// "rhythm.0", then "rhythm.0.step3", then "rhythm.0.step3.value".
void AddRhythmLanes(KeyTableBuilder& t, Patch& p)
{
    for (int n = 0; n < dsp::kRhythmLaneCount; ++n) {
        const std::string stem = Indexed("rhythm.", n);
        dsp::RhythmLane& lane = p.rhythm[n];
        t.AddRows<dsp::RhythmLane>(stem, kRhythmLaneRows, lane);
        for (int s = 0; s < dsp::kRhythmStepCount; ++s)
            t.AddRows<dsp::RhythmStep>(Indexed(stem + ".step", s), kRhythmStepRows, lane.step[s]);
        for (int r = 0; r < dsp::kRhythmRouteCount; ++r)
            t.AddRows<dsp::RhythmRoute>(Indexed(stem + ".route", r), kRhythmRouteRows, lane.route[r]);
    }
}

// LFO keys count from 1 and route keys from 0, so lfo[0] is "mod.lfo1" but route[0] is
// "mod.route0".
void AddModulation(KeyTableBuilder& t, dsp::ModulationSection& mod)
{
    for (int k = 0; k < dsp::kLfoCount; ++k)
        t.AddRows<dsp::LfoParams>(Indexed("mod.lfo", k + 1), kLfoRows, mod.lfo[k]);
    for (int r = 0; r < dsp::kModulationRouteCount; ++r)
        t.AddRows<dsp::ModulationRoute>(Indexed("mod.route", r), kModulationRouteRows, mod.route[r]);
}

std::vector<PatchKey> BuildKeyTable()
{
    // The scratch patch serves to measure addresses. It can go when this function returns, because
    // the rows keep offsets and no pointers into it.
    const auto patch = std::make_unique<Patch>();
    Patch& p = *patch;
    std::vector<PatchKey> table;
    // Only a size hint: a count that differs from the rows added would not harm the table, as no
    // pointer to a row is taken until the vector is complete.
    table.reserve(kPatchKeyCount);
    KeyTableBuilder t(table, p);

    // The kind is given by hand because this key shares its member with
    // "compat.voice_random_skips", which is stored under its normal kind further on. When a text
    // holds both keys, the later line decides the value.
    t.Add("grain.mode", {PatchValueKind::Legacy, &p.compat.voice_random_skips});
    t.AddRows<dsp::EffectsParams>("", kEffectsFirstRows, p.fx);
    AddMacros(t, p);
    t.AddRows<Patch>("", kSoundRows, p);
    AddLocks(t, p.lock);
    t.AddRows<dsp::FilterBus>("", kBusFilterRows, p.filter);
    t.Add("env.release_enabled", FieldOf(p.release_stages.env));
    t.AddRows<dsp::EnvelopeParams>("env", kEnvelopeRows, p.env);
    AddFmOperators(t, p.fm);
    t.AddRows<Patch>("", kSourceSettingRows, p);
    AddMixStrips(t, p);
    t.AddRows<Patch>("", kUnisonAndEffectsRows, p);
    AddChordPads(t, p.keyboard);
    AddPerformance(t, p.performance);
    AddRhythmLanes(t, p);
    AddModulation(t, p.mod);
    // Engine routes are numbered from 0 without a dot, as in "route.engine0.source".
    for (int r = 0; r < dsp::kEngineRouteCount; ++r)
        t.AddRows<dsp::EngineRoute>(Indexed("route.engine", r), kEngineRouteRows, p.route.engine[r]);
    // Skips the same retired controls as the lock keys do, so a control has either both keys or
    // neither. The spelling differs: "tempo.control5" here, "lock.control.5" there.
    for (int id = 0; id < dsp::kControlCount; ++id)
        if (!dsp::IsRetiredControl(static_cast<dsp::ControlId>(id)))
            t.Add(Indexed("tempo.control", id), FieldOf(p.tempo.control[id]));
    return table;
}

// The index holds views of the key strings and pointers to the rows, so the rows must not be
// changed, moved or reallocated once it is built. A copy of this struct would have an index that
// still points into the original.
struct KeyTable {
    // Has to be declared before the index: members are initialised in declaration order, and the
    // index reads the finished rows.
    std::vector<PatchKey> rows = BuildKeyTable();
    std::unordered_map<std::string_view, const PatchKey*> index = [this] {
        std::unordered_map<std::string_view, const PatchKey*> byKey;
        byKey.reserve(rows.size());
        for (const PatchKey& row : rows)
            byKey.emplace(row.key, &row); // keys are unique; the first row would answer
        return byKey;
    }();
};

// A local static is built on the first call, and the language makes that safe when several threads
// arrive at once. Later calls return the same object, so row pointers and key views stay valid
// until the program shuts down.
const KeyTable& TheKeyTable()
{
    static const KeyTable table;
    return table;
}

} // namespace

std::span<const PatchKey> PatchKeys() { return TheKeyTable().rows; }

// The match is exact, including case. The result points into the same storage that PatchKeys
// returns, which lets the reader subtract the two to get the row's position.
const PatchKey* FindPatchKey(std::string_view key)
{
    const auto& index = TheKeyTable().index;
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

void BringKeyedFlagsUpToDate(Patch& patch)
{
    // Done for the whole patch before its fields are read or filled, so that the release flags
    // among the keys hold defined stages.
    dsp::EnsureReleaseStages(patch);
    // Overwrites whatever the flag held. An enabled route gets false, a disabled route that is in
    // use gets true, and a disabled unused one gets false. When reading, this runs before the
    // lines are applied, so a ".bypassed" line still has the last word.
    for (dsp::ModulationRoute& route : patch.mod.route)
        route.bypassed = !route.enabled && dsp::IsModulationRouteInUse(route);
}

// Changes the patch passed in, unlike the writer, which refreshes the flags on a copy. The list
// also contains the legacy row, so a caller that writes values has to test IsWritten first.
std::vector<Binding> Bindings(Patch& patch)
{
    BringKeyedFlagsUpToDate(patch);
    std::vector<Binding> bindings;
    bindings.reserve(kPatchKeyCount);
    // Each key is a view into the shared table and each field an address in this patch, so the
    // list copies neither key text nor values.
    for (const PatchKey& row : PatchKeys())
        bindings.push_back({row.key, FieldIn(patch, row)});
    return bindings;
}

} // namespace kestrune::io
