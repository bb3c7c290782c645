// The expected key list is spelled out here section by section, apart from the
// table in io/, so that a key dropped, misspelled or moved shows as a diff.
#include "io/PatchTextKeys.h"
#include "io/PatchTextWriter.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kestrune::io {
namespace {

using Keys = std::vector<std::string>;

// Control ids that have neither a lock.control nor a tempo.control key. There are 36: eight single
// ids, then runs of 6, 11 and 11. The set is built on the first call and lives until the program
// ends, so returning a reference is fine. Adding an id here removes two keys from the expected
// list, one in each section.
const std::set<int>& RetiredIds()
{
    static const std::set<int> ids = [] {
        std::set<int> s = {72, 76, 80, 84, 132, 136, 192, 193};
        for (int id = 63; id <= 68; ++id)
            s.insert(id);
        for (int id = 118; id <= 128; ++id)
            s.insert(id);
        for (int id = 165; id <= 175; ++id)
            s.insert(id);
        return s;
    }();
    return ids;
}

// Appends in the order of the suffixes, which is the order the writer is held to.
void AddAll(Keys& keys, const std::string& stem, std::initializer_list<const char*> suffixes)
{
    for (const char* suffix : suffixes)
        keys.push_back(stem + suffix);
}

// The four stages come first and the three curves after them, as one block of seven keys.
void AddEnvelope(Keys& keys, const std::string& stem)
{
    AddAll(keys, stem, {".attack", ".decay", ".sustain", ".release", ".attack_curve", ".decay_curve", ".release_curve"});
}

std::string N(int n) { return std::to_string(n); }

// Spells out all keys the writer must emit, in file order and without the two header lines. Moving
// a statement changes the expected file order, and adding a key changes the total asserted in the
// writer test.
Keys ExpectedWrittenKeys()
{
    Keys k;
    AddAll(k, "fx.", {"warmth", "trim", "resonance", "postTone", "stereoWidth", "brightness"});
    // Each macro has 3 keys of its own and 32 targets with 3 keys each, 99 in all, so the eight
    // macros make 792.
    for (int m = 0; m < 8; ++m) {
        AddAll(k, "macro." + N(m), {".present", ".name", ".amount"});
        for (int t = 0; t < 32; ++t)
            AddAll(k, "macro." + N(m) + ".target." + N(t), {".control", ".mode", ".depth"});
    }
    AddAll(k, "", {"architecture", "quality", "fundamental_hz", "gain", "velocity_sensitivity", "osc.sine", "osc.saw",
                   "osc.square", "osc.triangle", "osc.noise", "osc.pulse_width", "osc.drift_cents",
                   "classic.osc1Level", "classic.osc1Tune", "classic.osc1Fine", "classic.osc2Level",
                   "classic.osc2Tune", "classic.osc2Fine", "classic.osc2PulseWidth", "classic.osc2_wave"});
    // 226 ids less the 36 retired ones leave 190 keys. The numbers in the keys stay the control
    // ids, so they have gaps and are not renumbered.
    for (int id = 0; id < 226; ++id)
        if (!RetiredIds().contains(id))
            k.push_back("lock.control." + N(id));
    // The slot is the outer loop: source.0, filter.0, shape.0 and mix.0 come before source.1.
    // There is no slot 3 in the keys.
    for (int s : {0, 1, 2, 4})
        for (const char* part : {"source.", "filter.", "shape.", "mix."})
            k.push_back(std::string("lock.") + part + N(s));
    // Panels 10 and 14 have no key, which leaves 20 of the 22 numbers.
    for (int n = 0; n < 22; ++n)
        if (n != 10 && n != 14)
            k.push_back("lock.panel." + N(n));
    AddAll(k, "lock.", {"space", "motion", "voice", "bus_filter", "mixer"});
    AddAll(k, "filter.", {"model", "mode", "cutoff", "resonance", "drive", "keytrack", "env"});
    k.push_back("env.release_enabled");
    AddEnvelope(k, "env");
    for (int op = 1; op <= 4; ++op) {
        AddAll(k, "fm.op" + N(op), {".ratio", ".level", ".feedback", ".output"});
        AddEnvelope(k, "fm.op" + N(op) + ".env");
    }
    for (int n = 0; n < 16; ++n)
        k.push_back("fm.matrix." + N(n));
    AddAll(k, "add.", {"partials", "slope", "odd_even", "stretch", "shimmer"});
    AddAll(k, "hybrid.", {"subtractive", "fm", "additive", "wavetable"});
    AddAll(k, "wavetable.", {"table", "position", "pitch"});
    k.push_back("compat.voice_random_skips");
    // Each slot adds 31 keys: 7, then two envelopes of 7, then 10. The filter envelope has no
    // release_enabled key, unlike the amplitude envelope.
    for (int s : {0, 1, 2, 4}) {
        const std::string e = "mix.engine" + N(s);
        AddAll(k, e, {".vibrato_rate", ".vibrato_depth", ".enabled", ".level", ".drive", ".tone",
                      ".amp_env.release_enabled"});
        AddEnvelope(k, e + ".amp_env");
        AddEnvelope(k, e + ".filter_env");
        AddAll(k, e, {".filter_enabled", ".filter_model", ".filter_mode", ".filter_cutoff", ".filter_resonance",
                      ".filter_amount", ".delay_send_enabled", ".reverb_send_enabled", ".delay_send",
                      ".reverb_send"});
    }
    AddAll(k, "unison.", {"voices", "detune", "width", "phase", "center"});
    AddAll(k, "fx.", {"saturation_enabled", "tone_enabled", "chorus_enabled", "delay_enabled", "reverb_enabled",
                      "saturation", "tone", "chorus_mix", "chorus_rate", "chorus_depth", "delay_mix", "delay_time",
                      "delay_feedback", "reverb_mix", "reverb_size", "reverb_decay", "reverb_damping",
                      "reverb_width"});
    k.push_back("keyboard.chords.enabled");
    for (int c = 0; c < 8; ++c) {
        AddAll(k, "keyboard.chord" + N(c), {".label", ".count"});
        for (int n = 0; n < 8; ++n)
            k.push_back("keyboard.chord" + N(c) + ".note" + N(n));
    }
    AddAll(k, "performance.", {"voice_mode", "voice_limit", "mode", "bars", "bpm", "gate", "swing",
                               "sequence_length", "sequence_rate", "sequence_root", "sequence_long_first"});
    for (int s = 0; s < 128; ++s)
        AddAll(k, "performance.step" + N(s), {".enabled", ".note", ".velocity"});
    // By far the largest section: a lane has 15 keys of its own, 64 steps with 2 each and 4 routes
    // with 4 each, so 159 per lane and 5088 for all 32.
    for (int n = 0; n < 32; ++n) {
        const std::string lane = "rhythm." + N(n);
        AddAll(k, lane, {".random_locked", ".present", ".enabled", ".notes", ".id", ".length", ".rate", ".octaves",
                         ".pattern_direction", ".note_direction", ".level", ".gate", ".swing", ".smooth",
                         ".smooth_division"});
        for (int p = 0; p < 64; ++p)
            AddAll(k, lane + ".step" + N(p), {".enabled", ".value"});
        for (int r = 0; r < 4; ++r)
            AddAll(k, lane + ".route" + N(r), {".enabled", ".destination", ".mode", ".depth"});
    }
    // The two LFOs are numbered from 1, while the routes after them start at 0.
    for (int l = 1; l <= 2; ++l)
        AddAll(k, "mod.lfo" + N(l), {".rate", ".depth", ".phase", ".shape"});
    for (int r = 0; r < 24; ++r)
        AddAll(k, "mod.route" + N(r), {".enabled", ".source", ".destination", ".mode", ".curve", ".cc", ".depth",
                                       ".bias", ".slew", ".slew_division", ".random_locked", ".bypassed",
                                       ".expression"});
    for (int e = 0; e < 12; ++e)
        AddAll(k, "route.engine" + N(e), {".enabled", ".source", ".target", ".control", ".adapter", ".amount",
                                          ".bias", ".slew", ".slew_division"});
    for (int id = 0; id < 226; ++id)
        if (!RetiredIds().contains(id))
            k.push_back("tempo.control" + N(id));
    return k;
}

// Stops at the end of lines, so it may return fewer keys than count. Callers that index the result
// first assert the total number of lines.
Keys KeysOfLines(const std::vector<test::TextLine>& lines, std::size_t first, std::size_t count)
{
    Keys keys;
    for (std::size_t i = first; i < first + count && i < lines.size(); ++i)
        keys.push_back(lines[i].key);
    return keys;
}

TEST(PatchTextKeyOrder, WriterEmitsEveryKeyInTableOrder)
{
    const Keys expected = ExpectedWrittenKeys();
    // Confirms that the expectation itself is complete before the writer is compared with it.
    ASSERT_EQ(expected.size(), 7466u);
    EXPECT_EQ(RetiredIds().size(), 36u);

    const auto lines = test::LinesOf(WritePatchText(PatchDocument{}));
    // Two header lines, the format line and the name, come before the keys. A document without
    // snapshots has nothing after them. The assertion must precede the indexing below.
    ASSERT_EQ(lines.size(), 2 + expected.size());
    EXPECT_EQ(lines[0].key, "KESTRUNE_PATCH");
    EXPECT_EQ(lines[0].value, "18");
    EXPECT_EQ(lines[1].key, "name");
    const Keys written = KeysOfLines(lines, 2, expected.size());
    // Index 0 is the third line of the text, hence i + 3 in the message. Stopping at the first
    // mismatch avoids thousands of follow-up failures after a single dropped key.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "line " << i + 3;
}

TEST(PatchTextKeyOrder, TableHoldsTheLegacyKeyFirstAndOnlyReadsIt)
{
    const auto table = PatchKeys();
    ASSERT_EQ(table.size(), kPatchKeyCount);
    EXPECT_EQ(table.front().key, "grain.mode");
    EXPECT_FALSE(table.front().IsWritten());
    // Together with the two checks above, this makes grain.mode the sole key that is read but not
    // written.
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const PatchKey& k) { return !k.IsWritten(); }), 1);

    std::set<std::string> unique;
    for (const PatchKey& row : table) {
        EXPECT_TRUE(unique.insert(row.key).second) << "duplicate key " << row.key;
        // Compares addresses, not contents: the lookup must return the very row of the table, and
        // the loop has to take rows by reference for that to work.
        EXPECT_EQ(FindPatchKey(row.key), &row);
    }
    // These names must find nothing: slot 3 has no keys, the morph prefix is not part of the
    // table, and an empty name must not match a row.
    EXPECT_EQ(FindPatchKey("mix.engine3.level"), nullptr);
    EXPECT_EQ(FindPatchKey("morph.a.gain"), nullptr);
    EXPECT_EQ(FindPatchKey(""), nullptr);
}

TEST(PatchTextKeyOrder, MorphPairFollowsAsPositionThenBothPatches)
{
    PatchDocument document;
    // Default snapshots are enough, since their mere presence makes the writer add the morph
    // section.
    document.snapshots = std::make_shared<PatchSnapshots>();
    const Keys expected = ExpectedWrittenKeys();
    const auto lines = test::LinesOf(WritePatchText(document));
    // Two header lines, the document's own keys, the position line and two more full sets: 3 + 3 *
    // 7466 = 22401 lines.
    ASSERT_EQ(lines.size(), 3 + 3 * expected.size());
    const std::size_t morphStart = 2 + expected.size();
    EXPECT_EQ(lines[morphStart].key, "morph.position");
    EXPECT_EQ(lines[morphStart].value, "0");
    // The first set starts right after the position line, and the second follows it directly with
    // no line in between.
    const Keys a = KeysOfLines(lines, morphStart + 1, expected.size());
    const Keys b = KeysOfLines(lines, morphStart + 1 + expected.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(a[i], "morph.a." + expected[i]);
        ASSERT_EQ(b[i], "morph.b." + expected[i]);
    }
}

} // namespace
} // namespace kestrune::io
