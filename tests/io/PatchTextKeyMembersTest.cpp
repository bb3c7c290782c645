// Each key must store its own member: the right one, and no other key's.
#include "io/PatchTextKeys.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::io {
namespace {

using dsp::ControlId;
using dsp::Patch;

// Gives the number of bytes a key's member occupies, which the span and byte comparison tests use
// as the end of the member. Kinds without a case, such as Bool, I8, U8 and Enum, count as one
// byte. A new kind that is wider needs its own case, or the tests would look at its first byte
// alone.
std::size_t FieldBytes(PatchValueKind kind)
{
    switch (kind) {
    case PatchValueKind::Float:
    case PatchValueKind::U32:
        return 4;
    case PatchValueKind::Control:
        return 2;
    case PatchValueKind::Text32:
        return 32;
    case PatchValueKind::Text48:
        return 48;
    // Taken from the type itself, so the size follows any change to the expression struct, while
    // the text sizes above are fixed numbers.
    case PatchValueKind::Expression:
        return sizeof(dsp::ExpressionProgram);
    default:
        return 1;
    }
}

// Turns each written key into a byte range relative to the start of the patch, sorts the ranges
// and compares neighbours. Two keys bound to the same member, or a kind wider than the member it
// points at, show up as an overlap with the next range.
TEST(PatchTextKeyMembers, EveryKeyOwnsDistinctBytesInsideThePatch)
{
    const auto patch = std::make_unique<Patch>();
    // Viewing the patch as unsigned char is allowed for any object and makes pointer differences
    // count bytes.
    const auto* base = reinterpret_cast<const unsigned char*>(patch.get());
    struct Span {
        // Half-open range: end is the first byte after the member, so a range may end exactly
        // where the next one begins.
        std::size_t begin, end;
        std::string_view key;
    };
    std::vector<Span> spans;
    for (const Binding& b : Bindings(*patch)) {
        if (!b.IsWritten())
            continue; // the legacy key writes the compatibility byte by design
        const auto* at = static_cast<const unsigned char*>(b.field.address);
        // Checked before the subtraction, because a negative difference would wrap to a huge value
        // when cast to std::size_t.
        ASSERT_GE(at, base) << b.key;
        const auto begin = static_cast<std::size_t>(at - base);
        // The last byte must lie inside the patch as well, not just the first. The assertion stops
        // the test at the first key that fails, so no bad range reaches the sort.
        ASSERT_LE(begin + FieldBytes(b.field.kind), sizeof(Patch)) << b.key;
        spans.push_back({begin, begin + FieldBytes(b.field.kind), b.key});
    }
    // Once sorted by begin, comparing each range with the one before it is enough: if no range
    // reaches past the start of its successor, no two ranges anywhere in the list can overlap.
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.begin < y.begin; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].end, spans[i].begin) << spans[i - 1].key << " overlaps " << spans[i].key;
}

// Assigns one key at a time and compares the whole patch, byte by byte, with a copy taken
// beforehand. The patch is put back after each key, so a difference always belongs to the key
// under test.
TEST(PatchTextKeyMembers, AssigningAKeyChangesOnlyItsOwnBytes)
{
    auto patch = std::make_unique<Patch>();
    const auto before = std::make_unique<Patch>(*patch);
    // The bindings hold addresses inside this patch object, so it has to stay in place while the
    // table is in use. Restoring it later therefore overwrites its contents and does not replace
    // the object.
    const std::vector<Binding> table = Bindings(*patch);
    *before = *patch;
    const auto* now = reinterpret_cast<const unsigned char*>(patch.get());
    const auto* was = reinterpret_cast<const unsigned char*>(before.get());
    for (const Binding& b : table) {
        if (!b.IsWritten())
            continue;
        // Holds the current value in the text form the key writes, to be compared with the
        // candidates below.
        std::string old;
        b.AppendValue(old);
        // Two different values per kind, so at least one differs from what the member holds now.
        // The pair given here serves Bool and any kind without a case of its own.
        const char* candidates[2] = {"1", "0"};
        switch (b.field.kind) {
        case PatchValueKind::Float: candidates[0] = "1.5", candidates[1] = "2.5"; break;
        case PatchValueKind::I8: candidates[0] = "-5", candidates[1] = "5"; break;
        // 77777 does not fit in 16 bits, so storing it needs more than the lower two bytes of the
        // member.
        case PatchValueKind::U32: candidates[0] = "77777", candidates[1] = "88888"; break;
        case PatchValueKind::Control: candidates[0] = "42", candidates[1] = "43"; break;
        case PatchValueKind::Text32:
        case PatchValueKind::Text48: candidates[0] = "xy", candidates[1] = "zw"; break;
        case PatchValueKind::Expression: candidates[0] = "cosine(x)*0.25", candidates[1] = "x"; break;
        case PatchValueKind::U8:
        // Enum keys take numbers as text, and all of them are tried with this same pair. Each must
        // store the number it is given, or the last of the three comparisons fails.
        case PatchValueKind::Enum: candidates[0] = "7", candidates[1] = "9"; break;
        default: break;
        }
        // Picks the candidate that is not the current value. A Bool that reads "1" is assigned
        // "0", and one that reads "0" is assigned "1". Assigning the value already present would
        // leave the bytes equal and fail the check for a change.
        b.Assign(old == candidates[0] ? candidates[1] : candidates[0]);
        const auto begin = static_cast<std::size_t>(static_cast<const unsigned char*>(b.field.address) - now);
        const std::size_t size = FieldBytes(b.field.kind);
        const std::size_t end = begin + size;
        // The patch is split into three parts: before the member, after it, and the member itself.
        // For a two-byte Control at offset 100, bytes 0 to 99 and everything from 102 on must be
        // unchanged, while bytes 100 and 101 must differ.
        EXPECT_EQ(std::memcmp(now, was, begin), 0) << b.key << " changed bytes before its member";
        EXPECT_EQ(std::memcmp(now + end, was + end, sizeof(Patch) - end), 0) << b.key << " changed bytes after it";
        // Without this check, a key whose Assign rejected the text or did nothing would pass the
        // two comparisons above.
        EXPECT_NE(std::memcmp(now + begin, was + begin, size), 0) << b.key << " changed nothing";
        // Copies the raw bytes, padding included, so that the next key again starts from an image
        // that memcmp finds equal.
        std::memcpy(static_cast<void*>(patch.get()), before.get(), sizeof(Patch));
    }
}

// Keys whose member is a control of the control table, from the key tables'
// control columns.
struct ControlKey {
    std::string key;
    // The expected control, written out by number and not looked up through the binding, so a
    // wrong row in the key table cannot confirm itself.
    ControlId id;
};

// Builds the expected pairs of key and control id. Runs of neighbouring ids are given by their
// first id; the rest are listed singly. The order of the result does not matter to the test, but
// the number of entries does, since it is asserted there.
std::vector<ControlKey> ControlKeys()
{
    std::vector<ControlKey> k;
    // Takes the id as int so callers can compute it, as in 177 + m, and narrows it to ControlId in
    // one place.
    auto add = [&](std::string key, int id) { k.push_back({std::move(key), static_cast<ControlId>(id)}); };
    // Gives the suffixes consecutive ids from firstId, so their order is part of the expectation.
    // The run at 194 makes fx.trim 194, fx.resonance 195, fx.postTone 196 and fx.stereoWidth 197.
    // Inserting a suffix in the middle shifts the id of each one after it.
    auto addRun = [&](const std::string& stem, std::initializer_list<const char*> suffixes, int firstId) {
        for (const char* suffix : suffixes)
            add(stem + suffix, firstId++);
    };
    const auto n = [](int i) { return std::to_string(i); };
    add("fx.warmth", 176);
    addRun("fx.", {"trim", "resonance", "postTone", "stereoWidth"}, 194);
    add("fx.brightness", 185);
    for (int m = 0; m < 8; ++m)
        add("macro." + n(m) + ".amount", 177 + m);
    // The empty stem makes the suffixes complete keys. These nine take ids 0 to 8, and the filter
    // run below continues at 9.
    addRun("", {"gain", "velocity_sensitivity", "osc.sine", "osc.saw", "osc.square", "osc.triangle", "osc.noise",
                "osc.pulse_width", "osc.drift_cents"}, 0);
    addRun("classic.", {"osc1Level", "osc1Tune", "osc1Fine", "osc2Level", "osc2Tune", "osc2Fine", "osc2PulseWidth"},
           158);
    addRun("filter.", {"cutoff", "resonance", "drive", "keytrack", "env"}, 9);
    addRun("env.", {"attack", "decay", "sustain", "release"}, 14);
    // Each operator has seven consecutive ids, so operator 4 starts at 18 + 7 * 3 = 39 and ends at
    // 45. Its output id lies apart, in the block from 198 to 201. Keys number the operators from
    // 1, while the id arithmetic counts from 0.
    for (int op = 0; op < 4; ++op) {
        const std::string stem = "fm.op" + n(op + 1);
        addRun(stem, {".ratio", ".level", ".feedback", ".env.attack", ".env.decay", ".env.sustain", ".env.release"},
               18 + 7 * op);
        add(stem + ".output", 198 + op);
    }
    // Ids go up with the position in the list and not with the cell number: cells 1 to 4 get 46 to
    // 49, and cell 6 gets 50. Cells 0, 5, 10 and 15 are left out because they have no entry among
    // these controls; 0 and 15 are covered by the member cases further down.
    int matrixId = 46;
    for (int cell : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14})
        add("fm.matrix." + n(cell), matrixId++);
    addRun("add.", {"partials", "slope", "odd_even", "stretch", "shimmer"}, 58);
    addRun("hybrid.", {"subtractive", "fm", "additive"}, 69);
    add("hybrid.wavetable", 204);
    addRun("wavetable.", {"table", "position"}, 202);
    add("wavetable.pitch", 225);
    // First ids for one engine slot. The two envelope members each start a run of four ids, for
    // attack, decay, sustain and release. The rows below are filled by position, so the order of
    // these members must match the order of the numbers.
    struct SlotControls {
        int slot, vibratoRate, vibratoDepth, level, drive, tone, ampEnv, filterEnv, cutoff, resonance, amount, delay,
            reverb;
    };
    const SlotControls slots[] = {
        {0, 186, 187, 73, 77, 81, 85, 91, 89, 90, 95, 129, 133},
        {1, 188, 189, 74, 78, 82, 96, 102, 100, 101, 106, 130, 134},
        {2, 190, 191, 75, 79, 83, 107, 113, 111, 112, 117, 131, 135},
        {4, 221, 222, 205, 206, 207, 208, 214, 212, 213, 218, 219, 220},
    };
    // Each slot contributes 18 keys. For slot 0 the amplitude envelope takes 85 to 88, cutoff and
    // resonance take 89 and 90, the filter envelope takes 91 to 94 and the amount takes 95, so the
    // runs meet without sharing an id.
    for (const SlotControls& s : slots) {
        const std::string e = "mix.engine" + n(s.slot);
        add(e + ".vibrato_rate", s.vibratoRate);
        add(e + ".vibrato_depth", s.vibratoDepth);
        add(e + ".level", s.level);
        add(e + ".drive", s.drive);
        add(e + ".tone", s.tone);
        addRun(e + ".amp_env", {".attack", ".decay", ".sustain", ".release"}, s.ampEnv);
        addRun(e + ".filter_env", {".attack", ".decay", ".sustain", ".release"}, s.filterEnv);
        add(e + ".filter_cutoff", s.cutoff);
        add(e + ".filter_resonance", s.resonance);
        add(e + ".filter_amount", s.amount);
        add(e + ".delay_send", s.delay);
        add(e + ".reverb_send", s.reverb);
    }
    // In this list, slot 4 is the one whose enabled switch has a control id. The enabled key of
    // slot 2 is checked as a plain member instead.
    add("mix.engine4.enabled", 223);
    addRun("unison.", {"voices", "detune", "width", "phase"}, 137);
    addRun("fx.", {"saturation", "tone", "chorus_mix", "chorus_rate", "chorus_depth", "delay_mix", "delay_time",
                   "delay_feedback", "reverb_mix", "reverb_size", "reverb_decay", "reverb_damping", "reverb_width"},
           141);
    addRun("mod.lfo1.", {"rate", "depth"}, 154);
    addRun("mod.lfo2.", {"rate", "depth"}, 156);
    return k;
}

// Writes a value through each key first and reads all of them back through the control access
// afterwards. Keeping the two passes apart means that a key which overwrites another control's
// member is noticed even if its own value arrives.
TEST(PatchTextKeyMembers, KeysWithAControlStoreThatControlsValue)
{
    const auto patch = std::make_unique<Patch>();
    const std::vector<Binding> table = Bindings(*patch);
    const std::vector<ControlKey> keys = ControlKeys();
    // Guards against losing entries from the hand-written list. The four engine slots make up 72
    // of the 189 and the four operators 32. Adding a key with a control means raising this number.
    ASSERT_EQ(keys.size(), 189u);

    // Runs parallel to keys: expected[i] is the value assigned through keys[i], after any
    // rounding.
    std::vector<float> expected;
    for (const ControlKey& c : keys) {
        const auto found = std::find_if(table.begin(), table.end(), [&](const Binding& b) { return b.key == c.key; });
        ASSERT_NE(found, table.end()) << c.key;
        // Supplies the range that the test value is scaled into. A missing descriptor ends the
        // test here, before min and max are read through the pointer.
        const dsp::ControlDescriptor* d = dsp::FindControlDescriptor(c.id);
        ASSERT_NE(d, nullptr) << c.key;
        // A distinct value per control inside its range, so that two swapped keys show.
        float value = d->min + (d->max - d->min) * (0.1f + 0.8f * static_cast<float>((c.id * 37) % 100) / 100.0f);
        std::string text;
        // The fraction of the range lies between 0.1 and 0.9. For id 12 it is 12 * 37 % 100 = 44,
        // so 0.1 + 0.8 * 0.44 = 0.452. Since 37 and 100 share no factor, ids less than 100 apart
        // get different fractions. A Float key receives the value as patch float text and is
        // expected to give it back unrounded.
        if (found->field.kind == PatchValueKind::Float) {
            AppendPatchFloat(text, value);
        } else {
            // Members that are not floats cannot hold a fraction, so the expected value is
            // adjusted before it is recorded. Bool uses the parity of the id: 1 for even, 0 for
            // odd. For others, id 137 with a range of 1 to 8 would give 1 + 7 * 0.652 = 5.564,
            // which becomes 6.
            value = found->field.kind == PatchValueKind::Bool ? (c.id % 2 == 0 ? 1.0f : 0.0f) : std::round(value);
            // Going through long gives "6", whereas std::to_string on a float would give
            // "6.000000".
            text = std::to_string(static_cast<long>(value));
        }
        found->Assign(text);
        expected.push_back(value);
    }
    // Starts only after the last Assign, so each value has to survive the writes of all the other
    // keys.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_FLOAT_EQ(dsp::GetControlValue(*patch, keys[i].id), expected[i]) << keys[i].key;
}

// Keys without a control: a text value lands in the member the key names.
struct MemberCase {
    const char* key;
    // Must be spelled exactly as the key writes it back, because the test also compares the
    // written text: "0.5" and not "0.50".
    const char* value;
    // Reads the member by its C++ name, independently of the address in the binding, so a key
    // bound to a neighbouring field or element is caught.
    std::function<bool(const Patch&)> holds;
};

// For each case, resets the patch, assigns the text, checks the named member directly and then
// writes the key out again. This covers both directions of one key, whereas the control test above
// checks reading text alone.
TEST(PatchTextKeyMembers, KeysWithoutAControlStoreTheirMember)
{
    using namespace dsp;
    // Repeated sections are mostly tested at a high index, such as rhythm lane 31, step 63 or
    // route 23, where a wrong stride would show. Some keys count from 1 while their arrays count
    // from 0: fm.op3 is op[2] and mod.lfo2 is lfo[1]. The release switches are stored in
    // release_stages, away from their envelopes. A new case needs a value other than the member's
    // default, since otherwise its check would hold before Assign.
    const MemberCase cases[] = {
        {"macro.6.present", "1", [](const Patch& p) { return p.macro[6].present; }},
        {"macro.6.name", "Sweep", [](const Patch& p) { return std::string(p.macro[6].name) == "Sweep"; }},
        {"macro.6.target.30.control", "12", [](const Patch& p) { return p.macro[6].target[30].control == 12; }},
        {"macro.6.target.30.mode", "0",
         [](const Patch& p) { return p.macro[6].target[30].mode == RelativeMode::Exponential; }},
        {"macro.6.target.30.depth", "-2.5", [](const Patch& p) { return p.macro[6].target[30].depth == -2.5f; }},
        {"architecture", "2", [](const Patch& p) { return p.architecture == Architecture::Additive; }},
        {"quality", "2", [](const Patch& p) { return p.quality == Quality::Factor4; }},
        {"fundamental_hz", "110", [](const Patch& p) { return p.fundamental_hz == 110.0f; }},
        {"classic.osc2_wave", "3", [](const Patch& p) { return p.classic.osc2_wave == ClassicWave::Sine; }},
        {"lock.control.225", "1", [](const Patch& p) { return p.lock.control[225]; }},
        {"lock.control.62", "1", [](const Patch& p) { return p.lock.control[62]; }},
        {"lock.source.4", "1", [](const Patch& p) { return p.lock.source[4]; }},
        {"lock.filter.2", "1", [](const Patch& p) { return p.lock.filter[2]; }},
        {"lock.shape.1", "1", [](const Patch& p) { return p.lock.shape[1]; }},
        {"lock.mix.0", "1", [](const Patch& p) { return p.lock.mix[0]; }},
        {"lock.panel.21", "1", [](const Patch& p) { return p.lock.panel[21]; }},
        {"lock.space", "1", [](const Patch& p) { return p.lock.space; }},
        {"lock.motion", "1", [](const Patch& p) { return p.lock.motion; }},
        {"lock.voice", "1", [](const Patch& p) { return p.lock.voice; }},
        {"lock.bus_filter", "1", [](const Patch& p) { return p.lock.bus_filter; }},
        {"lock.mixer", "1", [](const Patch& p) { return p.lock.mixer; }},
        {"filter.model", "1", [](const Patch& p) { return p.filter.model == FilterModel::Ladder; }},
        {"filter.mode", "2", [](const Patch& p) { return p.filter.mode == FilterMode::HighPass; }},
        {"env.release_enabled", "0", [](const Patch& p) { return !p.release_stages.env; }},
        {"env.attack_curve", "0.25", [](const Patch& p) { return p.env.attack_curve == 0.25f; }},
        {"env.decay_curve", "0.5", [](const Patch& p) { return p.env.decay_curve == 0.5f; }},
        {"env.release_curve", "0.75", [](const Patch& p) { return p.env.release_curve == 0.75f; }},
        {"fm.op3.env.release_curve", "0.125", [](const Patch& p) { return p.fm.op[2].env.release_curve == 0.125f; }},
        {"fm.matrix.0", "3", [](const Patch& p) { return p.fm.matrix[0] == 3.0f; }},
        {"fm.matrix.15", "4", [](const Patch& p) { return p.fm.matrix[15] == 4.0f; }},
        {"compat.voice_random_skips", "0", [](const Patch& p) { return p.compat.voice_random_skips == 0; }},
        {"mix.engine2.enabled", "0", [](const Patch& p) { return !p.mix.engine[2].enabled; }},
        {"mix.engine2.amp_env.release_enabled", "1", [](const Patch& p) { return p.release_stages.source[2]; }},
        {"mix.engine2.amp_env.decay_curve", "0.5", [](const Patch& p) { return p.mix.engine[2].amp_env.decay_curve == 0.5f; }},
        {"mix.engine2.filter_env.attack_curve", "0.5",
         [](const Patch& p) { return p.mix.engine[2].filter_env.attack_curve == 0.5f; }},
        {"mix.engine4.filter_enabled", "0", [](const Patch& p) { return !p.mix.engine[4].filter_enabled; }},
        {"mix.engine4.filter_model", "1", [](const Patch& p) { return p.mix.engine[4].filter_model == FilterModel::Ladder; }},
        {"mix.engine4.filter_mode", "3", [](const Patch& p) { return p.mix.engine[4].filter_mode == FilterMode::Notch; }},
        {"mix.engine1.delay_send_enabled", "0", [](const Patch& p) { return !p.mix.engine[1].delay_send_enabled; }},
        {"mix.engine1.reverb_send_enabled", "0", [](const Patch& p) { return !p.mix.engine[1].reverb_send_enabled; }},
        {"unison.center", "1.5", [](const Patch& p) { return p.unison.center == 1.5f; }},
        {"fx.saturation_enabled", "0", [](const Patch& p) { return !p.fx.saturation_enabled; }},
        {"fx.tone_enabled", "0", [](const Patch& p) { return !p.fx.tone_enabled; }},
        {"fx.chorus_enabled", "0", [](const Patch& p) { return !p.fx.chorus_enabled; }},
        {"fx.delay_enabled", "0", [](const Patch& p) { return !p.fx.delay_enabled; }},
        {"fx.reverb_enabled", "0", [](const Patch& p) { return !p.fx.reverb_enabled; }},
        {"keyboard.chords.enabled", "1", [](const Patch& p) { return p.keyboard.enabled; }},
        {"keyboard.chord7.label", "Am7", [](const Patch& p) { return std::string(p.keyboard.labels[7]) == "Am7"; }},
        {"keyboard.chord7.count", "5", [](const Patch& p) { return p.keyboard.chords[7].count == 5; }},
        {"keyboard.chord7.note6", "99", [](const Patch& p) { return p.keyboard.chords[7].notes[6] == 99; }},
        {"performance.voice_mode", "1", [](const Patch& p) { return p.performance.voice_mode == VoiceMode::Monophonic; }},
        {"performance.voice_limit", "3", [](const Patch& p) { return p.performance.voice_limit == 3; }},
        {"performance.mode", "2", [](const Patch& p) { return p.performance.mode == PerformanceMode::Sequence; }},
        {"performance.bars", "4", [](const Patch& p) { return p.performance.bars == 4; }},
        {"performance.bpm", "96", [](const Patch& p) { return p.performance.bpm == 96.0f; }},
        {"performance.gate", "0.5", [](const Patch& p) { return p.performance.gate == 0.5f; }},
        {"performance.swing", "0.25", [](const Patch& p) { return p.performance.swing == 0.25f; }},
        {"performance.sequence_length", "16", [](const Patch& p) { return p.performance.sequence_length == 16; }},
        {"performance.sequence_rate", "8", [](const Patch& p) { return p.performance.sequence_rate == 8; }},
        {"performance.sequence_root", "48", [](const Patch& p) { return p.performance.sequence_root == 48; }},
        {"performance.sequence_long_first", "1", [](const Patch& p) { return p.performance.sequence_long_first; }},
        {"performance.step127.enabled", "1", [](const Patch& p) { return p.performance.step[127].enabled; }},
        {"performance.step127.note", "-12", [](const Patch& p) { return p.performance.step[127].note == -12; }},
        {"performance.step127.velocity", "64", [](const Patch& p) { return p.performance.step[127].velocity == 64; }},
        {"rhythm.31.random_locked", "1", [](const Patch& p) { return p.rhythm[31].random_locked; }},
        {"rhythm.31.present", "1", [](const Patch& p) { return p.rhythm[31].present; }},
        {"rhythm.31.enabled", "0", [](const Patch& p) { return !p.rhythm[31].enabled; }},
        {"rhythm.31.notes", "0", [](const Patch& p) { return !p.rhythm[31].notes; }},
        {"rhythm.31.id", "4000000000", [](const Patch& p) { return p.rhythm[31].id == 4000000000u; }},
        {"rhythm.31.length", "7", [](const Patch& p) { return p.rhythm[31].length == 7; }},
        {"rhythm.31.rate", "6", [](const Patch& p) { return p.rhythm[31].rate == 6; }},
        {"rhythm.31.octaves", "3", [](const Patch& p) { return p.rhythm[31].octaves == 3; }},
        {"rhythm.31.pattern_direction", "2",
         [](const Patch& p) { return p.rhythm[31].pattern_direction == PatternDirection::PingPong; }},
        {"rhythm.31.note_direction", "5",
         [](const Patch& p) { return p.rhythm[31].note_direction == NoteDirection::ChordRepeat; }},
        {"rhythm.31.level", "0.5", [](const Patch& p) { return p.rhythm[31].level == 0.5f; }},
        {"rhythm.31.gate", "0.25", [](const Patch& p) { return p.rhythm[31].gate == 0.25f; }},
        {"rhythm.31.swing", "0.125", [](const Patch& p) { return p.rhythm[31].swing == 0.125f; }},
        {"rhythm.31.smooth", "0.5", [](const Patch& p) { return p.rhythm[31].smooth == 0.5f; }},
        {"rhythm.31.smooth_division", "9", [](const Patch& p) { return p.rhythm[31].smooth_division == 9; }},
        {"rhythm.31.step63.enabled", "0", [](const Patch& p) { return !p.rhythm[31].step[63].enabled; }},
        {"rhythm.31.step63.value", "0.75", [](const Patch& p) { return p.rhythm[31].step[63].value == 0.75f; }},
        {"rhythm.31.route3.enabled", "1", [](const Patch& p) { return p.rhythm[31].route[3].enabled; }},
        {"rhythm.31.route3.destination", "17", [](const Patch& p) { return p.rhythm[31].route[3].destination == 17; }},
        {"rhythm.31.route3.mode", "1",
         [](const Patch& p) { return p.rhythm[31].route[3].mode == RhythmRouteMode::Multiply; }},
        {"rhythm.31.route3.depth", "-0.5", [](const Patch& p) { return p.rhythm[31].route[3].depth == -0.5f; }},
        {"mod.lfo2.phase", "0.5", [](const Patch& p) { return p.mod.lfo[1].phase == 0.5f; }},
        {"mod.lfo2.shape", "3", [](const Patch& p) { return p.mod.lfo[1].shape == LfoShape::Square; }},
        {"mod.route23.enabled", "1", [](const Patch& p) { return p.mod.route[23].enabled; }},
        {"mod.route23.source", "9", [](const Patch& p) { return p.mod.route[23].source == ModSourceKind::Expression; }},
        {"mod.route23.destination", "65535", [](const Patch& p) { return p.mod.route[23].destination == kNoControl; }},
        {"mod.route23.mode", "2", [](const Patch& p) { return p.mod.route[23].mode == ModMode::Transform; }},
        {"mod.route23.curve", "3", [](const Patch& p) { return p.mod.route[23].curve == ModCurve::Sign; }},
        {"mod.route23.cc", "74", [](const Patch& p) { return p.mod.route[23].cc == 74; }},
        {"mod.route23.depth", "-0.5", [](const Patch& p) { return p.mod.route[23].depth == -0.5f; }},
        {"mod.route23.bias", "0.25", [](const Patch& p) { return p.mod.route[23].bias == 0.25f; }},
        {"mod.route23.slew", "0.125", [](const Patch& p) { return p.mod.route[23].slew == 0.125f; }},
        {"mod.route23.slew_division", "5", [](const Patch& p) { return p.mod.route[23].slew_division == 5; }},
        {"mod.route23.random_locked", "1", [](const Patch& p) { return p.mod.route[23].random_locked; }},
        {"mod.route23.bypassed", "1", [](const Patch& p) { return p.mod.route[23].bypassed; }},
        {"mod.route23.expression", "cosine(x)*0.25",
         [](const Patch& p) { return std::string(p.mod.route[23].expression.text) == "cosine(x)*0.25"; }},
        {"route.engine11.enabled", "1", [](const Patch& p) { return p.route.engine[11].enabled; }},
        {"route.engine11.source", "9",
         [](const Patch& p) { return p.route.engine[11].source == EngineSignalSource::WavetableAudio; }},
        {"route.engine11.target", "2",
         [](const Patch& p) { return p.route.engine[11].target == EngineRouteTarget::MasterAudio; }},
        {"route.engine11.control", "33", [](const Patch& p) { return p.route.engine[11].control == 33; }},
        {"route.engine11.adapter", "4",
         [](const Patch& p) { return p.route.engine[11].adapter == EngineRouteAdapter::SampleHold; }},
        {"route.engine11.amount", "-1.5", [](const Patch& p) { return p.route.engine[11].amount == -1.5f; }},
        {"route.engine11.bias", "0.5", [](const Patch& p) { return p.route.engine[11].bias == 0.5f; }},
        {"route.engine11.slew", "0.25", [](const Patch& p) { return p.route.engine[11].slew == 0.25f; }},
        {"route.engine11.slew_division", "3", [](const Patch& p) { return p.route.engine[11].slew_division == 3; }},
        {"tempo.control225", "12", [](const Patch& p) { return p.tempo.control[225] == 12; }},
        {"tempo.control0", "3", [](const Patch& p) { return p.tempo.control[0] == 3; }},
    };
    const auto patch = std::make_unique<Patch>();
    const std::vector<Binding> table = Bindings(*patch);
    // A default patch kept for resetting. Assigning it to *patch before each case changes the
    // contents but not the address, so the bindings in table stay valid.
    const Patch fresh = *patch;
    for (const MemberCase& c : cases) {
        *patch = fresh;
        // The key is looked up again for each case, and a misspelled one ends the test before the
        // iterator is dereferenced.
        const auto found = std::find_if(table.begin(), table.end(), [&](const Binding& b) { return b.key == c.key; });
        ASSERT_NE(found, table.end()) << c.key;
        found->Assign(c.value);
        EXPECT_TRUE(c.holds(*patch)) << c.key << "=" << c.value;
        std::string written;
        // AppendValue adds to the string it is given, so each case starts with an empty one.
        found->AppendValue(written);
        EXPECT_EQ(written, c.value) << c.key;
    }
}

} // namespace
} // namespace kestrune::io
