/*
 * Checks how ReadPatchText turns patch text into a PatchDocument or an error message, mostly
 * through tables of small texts. Each table goes to RunCases, which reads a row's text and either
 * compares the error message or runs the row's predicate on the resulting document. Header puts
 * the version line in front, so a row shows just the lines under test. Rows share no state and
 * each text is read afresh, so their order does not matter. Expected messages are named constants,
 * so rewording one needs no change in the rows.
 */
#include "io/PatchTextReader.h"

#include "io/PatchTextFormat.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace kestrune::io {
namespace {

using test::PatchTextOf;

// The lines go in exactly as given, unlike PatchTextOf, which ends each one with LF, so a row must
// supply its own line feeds. Header("") gives a patch made of the version line alone.
std::string Header(const std::string& lines) { return "KESTRUNE_PATCH=18\n" + lines; }

// An aggregate filled by position, so a new field belongs at the end, or the existing rows change
// meaning. When error is set, the predicate is not run.
struct ReadCase {
    const char* what;
    std::string text;
    const char* error; // nullptr: the text reads
    // The default accepts any document, so a row that stops at nullptr claims only that its text
    // reads without throwing.
    std::function<bool(const PatchDocument&)> holds = [](const PatchDocument&) { return true; };
};

// Gives "" when the text reads, so a row that expects a message fails with an empty string on one
// side. Only std::runtime_error is turned into a message; another exception type passes through
// and ends the test.
std::string ReadError(const std::string& text)
{
    return test::ErrorOf([&] { ReadPatchText(text); });
}

// Uses EXPECT rather than ASSERT, so one failing row does not hide the rows after it. The row's
// description is streamed into the failure, because the reported line number is the same for the
// whole table.
void RunCases(const std::vector<ReadCase>& cases)
{
    for (const ReadCase& c : cases) {
        if (c.error) {
            // ReadError returns a std::string, so this compares the characters of the messages and
            // not two pointers.
            EXPECT_EQ(ReadError(c.text), c.error) << c.what;
            continue;
        }
        // An unexpected throw is recorded as a failure of this row, and the loop goes on. Without
        // the try it would end the test without saying which row caused it.
        try {
            const PatchDocument document = ReadPatchText(c.text);
            EXPECT_TRUE(c.holds(document)) << c.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

// Short names keep the rows on one line. They are plain C strings because ReadCase::error uses a
// null pointer to mean that reading succeeds.
const char* const kNotAPatch = kNotAPatchMessage;
const char* const kInteger = kInvalidIntegerMessage;
const char* const kNumber = kInvalidNumberMessage;
const char* const kTooLong = kTextFieldTooLongMessage;

// The header line may stand anywhere in the text, but its key must match exactly and its version
// must be an unsigned 32-bit decimal number. The value of the version is not restricted further:
// 99 and 4294967295 both read. Unknown keys and lines without "=" are skipped, while a bad value
// under a known key fails the whole read.
TEST(PatchTextReader, HeaderAndLineStructure)
{
    // Lines end at LF alone, so a CR belongs to the value: "18\r" is no integer and "0.5\r" no
    // number, but a name simply keeps it. A byte order mark likewise becomes part of the first
    // key. Glued to "name" it makes an unknown key, hence UNTITLED, while the header on the next
    // line is still found. When adding such rows, remember that a C++ hex escape swallows any hex
    // digits that follow, so a key starting with a to f needs a split literal.
    RunCases({
        {"empty text", "", kNotAPatch},
        {"only a line feed", "\n", kNotAPatch},
        {"no header", "name=x\ngain=0.5\n", kNotAPatch},
        {"header without =", "KESTRUNE_PATCH\n", kNotAPatch},
        {"space before = in the header", "KESTRUNE_PATCH =18\n", kNotAPatch},
        {"byte order mark glued to the header", "\xEF\xBB\xBFKESTRUNE_PATCH=18\n", kNotAPatch},
        {"byte order mark, header on a later line", "\xEF\xBB\xBFname=x\nKESTRUNE_PATCH=18\n", nullptr,
         [](const PatchDocument& d) { return d.name == "UNTITLED"; }},
        {"header after other lines", "gain=0.5\nKESTRUNE_PATCH=18\n", nullptr,
         [](const PatchDocument& d) { return d.patch.gain == 0.5f; }},
        {"no final line feed", "KESTRUNE_PATCH=18\ngain=0.5", nullptr,
         [](const PatchDocument& d) { return d.patch.gain == 0.5f; }},
        {"CR LF line ends", "KESTRUNE_PATCH=18\r\nname=x\r\n", kInteger},
        {"CR before LF stays in a value", Header("gain=0.5\r\n"), kNumber},
        {"CR kept in the name", Header("name=a\r\n"), nullptr, [](const PatchDocument& d) { return d.name == "a\r"; }},
        {"header version empty", "KESTRUNE_PATCH=\n", kInteger},
        {"header version signed", "KESTRUNE_PATCH=+18\n", kInteger},
        {"header version negative", "KESTRUNE_PATCH=-1\n", kInteger},
        {"header version with space", "KESTRUNE_PATCH= 18\n", kInteger},
        {"header version beyond 32 bits", "KESTRUNE_PATCH=4294967296\n", kInteger},
        {"header version 4294967295", "KESTRUNE_PATCH=4294967295\n", nullptr},
        {"header version with leading zeros", "KESTRUNE_PATCH=0018\n", nullptr},
        {"header version 99", "KESTRUNE_PATCH=99\n", nullptr},
        {"line without = ignored", Header("gain\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.gain == dsp::Patch{}.gain; }},
        {"unknown key ignored", Header("no.such.key=whatever\n"), nullptr},
        {"space before = makes another key", Header("gain =0.5\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.gain == dsp::Patch{}.gain; }},
        {"a repeated key: the last line wins", Header("gain=0.25\ngain=0.5\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.gain == 0.5f; }},
        {"a failing line stops reading even after good ones", Header("gain=0.5\nfilter.mode=x\n"), kInteger},
        {"retired control lock ignored", Header("lock.control.63=1\n"), nullptr,
         [](const PatchDocument& d) { return !d.patch.lock.control[63]; }},
        {"retired tempo division ignored", Header("tempo.control63=5\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.tempo.control[63] == 0; }},
        {"spare mix strip ignored", Header("mix.engine3.level=0.5\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.mix.engine[3].level != 0.5f; }},
        {"morph without a dot is an unknown key", Header("morph=1\n"), nullptr,
         [](const PatchDocument& d) { return !d.snapshots; }},
    });
}

// The limit is inclusive: a text of exactly kPatchTextByteLimit bytes reads, and one more byte is
// refused.
TEST(PatchTextReader, SizeLimitIsCheckedBeforeAnyLine)
{
    std::string text = PatchTextOf({"gain=0.5"});
    // The two lines take 18 + 9 = 27 bytes, so 4194277 bytes of padding follow. The padding is a
    // last line without "=", which the reader ignores, so gain keeps its value.
    text += std::string(kPatchTextByteLimit - text.size(), 'x');
    // Pins the constant itself to 4 MiB, since the other checks would follow it if it changed.
    ASSERT_EQ(text.size(), 4194304u);
    EXPECT_EQ(ReadPatchText(text).patch.gain, 0.5f);
    text += 'x';
    EXPECT_EQ(ReadError(text), kPatchTooLargeMessage);
    // This text has no header either, so getting the size message instead of kNotAPatchMessage
    // shows that the size is tested first.
    EXPECT_EQ(ReadError(std::string(kPatchTextByteLimit + 1, '\n')), kPatchTooLargeMessage);
}

// Leading blanks and a single plus sign are accepted, but anything left over after the number is
// an error. That is why "0.5 " and "0,5" fail rather than reading as 0.5 and 0. Hexadecimal, nan
// and infinity are refused as well, so a value that reads is finite.
TEST(PatchTextReader, FloatSpellings)
{
    // The inner lambda copies v, because it runs after this call has returned. Exact comparison is
    // right here: 0.239999995 rounds to the same float as 0.24f.
    const auto gainIs = [](float v) { return [v](const PatchDocument& d) { return d.patch.gain == v; }; };
    // The two ends of the range differ: 1e-60 is too small for a float and becomes zero, while
    // 1e39 is above the largest float, about 3.4e38, and is an error. The negative zero row
    // compares with ==, which treats -0 and 0 as equal, so it does not check the sign.
    RunCases({
        {"plain", Header("gain=0.5\n"), nullptr, gainIs(0.5f)},
        {"nine digits", Header("gain=0.239999995\n"), nullptr, gainIs(0.24f)},
        {"leading spaces skipped", Header("gain=  0.5\n"), nullptr, gainIs(0.5f)},
        {"leading tab skipped", Header("gain=\t0.5\n"), nullptr, gainIs(0.5f)},
        {"leading plus", Header("gain=+0.5\n"), nullptr, gainIs(0.5f)},
        {"fraction only", Header("gain=.5\n"), nullptr, gainIs(0.5f)},
        {"trailing point", Header("gain=1.\n"), nullptr, gainIs(1.0f)},
        {"exponent", Header("gain=5e-1\n"), nullptr, gainIs(0.5f)},
        {"capital exponent", Header("gain=2.5E-1\n"), nullptr, gainIs(0.25f)},
        {"negative zero", Header("osc.triangle=-0\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.osc.triangle == 0.0f; }},
        {"underflow reads as zero", Header("gain=1e-60\n"), nullptr, gainIs(0.0f)},
        {"empty", Header("gain=\n"), kNumber},
        {"trailing space", Header("gain=0.5 \n"), kNumber},
        {"comma decimal", Header("gain=0,5\n"), kNumber},
        {"word", Header("gain=half\n"), kNumber},
        {"incomplete exponent", Header("gain=1e\n"), kNumber},
        {"hexadecimal", Header("gain=0x1p-1\n"), kNumber},
        {"double sign", Header("gain=+-1\n"), kNumber},
        {"sign only", Header("gain=-\n"), kNumber},
        {"nan", Header("gain=nan\n"), kNumber},
        {"inf", Header("gain=inf\n"), kNumber},
        {"negative infinity", Header("gain=-infinity\n"), kNumber},
        {"beyond float range", Header("gain=1e39\n"), kNumber},
        {"far beyond any range", Header("gain=1e99999\n"), kNumber},
    });
}

// Only "1" and "true" in lower case mean true. Any other text, empty or padded ones included,
// means false and raises no error, unlike the number fields.
TEST(PatchTextReader, BoolSpellingsNeverFail)
{
    // The field is chosen so that a change shows. lock.space is off by default, so reading true
    // proves the line took effect; fx.tone_enabled is on by default, so reading false does the
    // same.
    const auto lockSpace = [](bool v) { return [v](const PatchDocument& d) { return d.patch.lock.space == v; }; };
    const auto toneOn = [](bool v) { return [v](const PatchDocument& d) { return d.patch.fx.tone_enabled == v; }; };
    RunCases({
        {"1", Header("lock.space=1\n"), nullptr, lockSpace(true)},
        {"true", Header("lock.space=true\n"), nullptr, lockSpace(true)},
        {"TRUE", Header("lock.space=TRUE\n"), nullptr, lockSpace(false)},
        {"0", Header("fx.tone_enabled=0\n"), nullptr, toneOn(false)},
        {"false", Header("fx.tone_enabled=false\n"), nullptr, toneOn(false)},
        {"yes", Header("fx.tone_enabled=yes\n"), nullptr, toneOn(false)},
        {"empty", Header("fx.tone_enabled=\n"), nullptr, toneOn(false)},
        {"2", Header("fx.tone_enabled=2\n"), nullptr, toneOn(false)},
        {"spaced 1", Header("fx.tone_enabled= 1\n"), nullptr, toneOn(false)},
    });
}

// Integers are stricter than floats: no blanks and no plus sign, and a minus sign only for the
// signed kind. Going out of range is an error, not a wrap or a clamp, so 256 for a u8 does not
// become 0 or 255.
TEST(PatchTextReader, IntegerSpellings)
{
    // Takes an int, so a failing expectation is not blurred by narrowing v to the field's small
    // type first.
    const auto noteIs = [](int v) {
        return [v](const PatchDocument& d) { return d.patch.keyboard.chords[0].notes[0] == v; };
    };
    const auto stepIs = [](int v) { return [v](const PatchDocument& d) { return d.patch.performance.step[5].note == v; }; };
    // The limit is on the value and not on the number of digits, so a long run of zeros before 17
    // still reads as 17. An enum is read as a number from 0 to 255 and its name is refused. A
    // control takes 16 bits, and both 226 and 65535 end up as kNoControl. The grain.mode key
    // writes the compatibility byte: 1 gives 0 and 7 gives 24. Lines apply in order, so whichever
    // of the two keys comes last decides. The row with 7 first sets the byte to 0, because 24 is
    // also its default and would prove nothing.
    RunCases({
        // u8
        {"u8 zero", Header("keyboard.chord0.note0=0\n"), nullptr, noteIs(0)},
        {"u8 leading zeros", Header("keyboard.chord0.note0=00042\n"), nullptr, noteIs(42)},
        {"u8 255", Header("keyboard.chord0.note0=255\n"), nullptr},
        {"u8 256", Header("keyboard.chord0.note0=256\n"), kInteger},
        {"u8 negative", Header("keyboard.chord0.note0=-1\n"), kInteger},
        {"u8 plus", Header("keyboard.chord0.note0=+1\n"), kInteger},
        {"u8 leading space", Header("keyboard.chord0.note0= 1\n"), kInteger},
        {"u8 trailing space", Header("keyboard.chord0.note0=1 \n"), kInteger},
        {"u8 empty", Header("keyboard.chord0.note0=\n"), kInteger},
        {"u8 decimal point", Header("keyboard.chord0.note0=1.0\n"), kInteger},
        {"u8 hexadecimal", Header("keyboard.chord0.note0=0x1\n"), kInteger},
        {"lane length -1", Header("rhythm.0.length=-1\n"), kInteger},
        // i8
        {"i8 negative", Header("performance.step5.note=-12\n"), nullptr, stepIs(-12)},
        {"i8 negative zero", Header("performance.step5.note=-0\n"), nullptr, stepIs(0)},
        {"i8 -128", Header("performance.step5.note=-128\n"), nullptr},
        {"i8 127", Header("performance.step5.note=127\n"), nullptr},
        {"i8 128", Header("performance.step5.note=128\n"), kInteger},
        {"i8 -129", Header("performance.step5.note=-129\n"), kInteger},
        {"i8 plus", Header("performance.step5.note=+1\n"), kInteger},
        {"i8 sign only", Header("performance.step5.note=-\n"), kInteger},
        {"i8 double sign", Header("performance.step5.note=--1\n"), kInteger},
        {"i8 space after sign", Header("performance.step5.note=- 1\n"), kInteger},
        // u32
        {"u32 maximum", Header("add.partials=4294967295\n"), nullptr},
        {"u32 long leading zeros", Header("add.partials=0000000000000000000000017\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.add.partials == 17; }},
        {"u32 beyond 32 bits", Header("add.partials=4294967296\n"), kInteger},
        {"u32 beyond 64 bits", Header("add.partials=99999999999999999999999\n"), kInteger},
        {"u32 negative", Header("add.partials=-1\n"), kInteger},
        // enum
        {"enum by number", Header("architecture=4\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.architecture == dsp::Architecture::Hybrid; }},
        {"enum 255 is left to sanitising", Header("filter.mode=255\n"), nullptr},
        {"enum 256", Header("filter.mode=256\n"), kInteger},
        {"enum by name", Header("filter.mode=LowPass\n"), kInteger},
        // control
        {"control 65535 is no control", Header("mod.route0.destination=65535\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.mod.route[0].destination == dsp::kNoControl; }},
        {"control 226 is no control too", Header("mod.route0.destination=226\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.mod.route[0].destination == dsp::kNoControl; }},
        {"control 0", Header("mod.route0.destination=0\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.mod.route[0].destination == 0; }},
        {"control 65536", Header("mod.route0.destination=65536\n"), kInteger},
        {"control negative", Header("mod.route0.destination=-1\n"), kInteger},
        // legacy
        {"legacy 1 clears the compatibility byte", Header("grain.mode=1\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.compat.voice_random_skips == 0; }},
        {"legacy other number", Header("compat.voice_random_skips=0\ngrain.mode=7\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.compat.voice_random_skips == 24; }},
        {"legacy after compatibility line wins", Header("compat.voice_random_skips=5\ngrain.mode=1\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.compat.voice_random_skips == 0; }},
        {"compatibility line after legacy wins", Header("grain.mode=1\ncompat.voice_random_skips=5\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.compat.voice_random_skips != 0; }},
        {"legacy malformed", Header("grain.mode=on\n"), kInteger},
    });
}

// Labels and macro names that are too long are errors, whereas an expression that is too long or
// does not compile is not: the read succeeds and the route is left with an empty, invalid program.
TEST(PatchTextReader, TextFieldsAndExpressions)
{
    // The longest texts that fit, one byte short of the fields' 32 and 48 bytes, which leaves room
    // for the terminating zero.
    const std::string label31(31, 'L');
    const std::string name47(47, 'M');
    // Predicates may capture label31 and name47 by reference, since RunCases finishes before they
    // go out of scope. The row for a shorter label compares eight bytes by explicit length; a C
    // string comparison would stop at the first zero and miss leftovers of "abcdef".
    RunCases({
        {"label of 31 bytes", Header("keyboard.chord2.label=" + label31 + "\n"), nullptr,
         [&](const PatchDocument& d) { return d.patch.keyboard.labels[2] == label31; }},
        {"label of 32 bytes", Header("keyboard.chord2.label=" + label31 + "L\n"), kTooLong},
        {"the limit counts unescaped bytes", Header("keyboard.chord2.label=" + [] {
             // Builds 31 escaped equals signs, 62 bytes in the text but 31 after unescaping, which
             // still fits. The row after it shows the reverse: 31 letters and an escaped line feed
             // make 32 bytes and are refused.
             std::string s;
             for (int i = 0; i < 31; ++i)
                 s += "\\=";
             return s;
         }() + "\n"),
         nullptr, [](const PatchDocument& d) { return d.patch.keyboard.labels[2] == std::string(31, '='); }},
        {"escaped label of 32 bytes", Header("keyboard.chord2.label=" + label31 + "\\n\n"), kTooLong},
        {"empty label clears", Header("keyboard.chord2.label=long label\nkeyboard.chord2.label=\n"), nullptr,
         [](const PatchDocument& d) { return d.patch.keyboard.labels[2][0] == '\0'; }},
        {"shorter label clears the rest", Header("keyboard.chord2.label=abcdef\nkeyboard.chord2.label=xy\n"), nullptr,
         [](const PatchDocument& d) { return std::string(d.patch.keyboard.labels[2], 8) == std::string("xy\0\0\0\0\0\0", 8); }},
        {"macro name of 47 bytes", Header("macro.1.present=1\nmacro.1.name=" + name47 + "\n"), nullptr,
         [&](const PatchDocument& d) { return d.patch.macro[1].name == name47; }},
        {"macro name of 48 bytes", Header("macro.1.name=" + name47 + "M\n"), kTooLong},
        {"expression compiled", Header("mod.route0.expression=cosine(x)*0.25\n"), nullptr,
         [](const PatchDocument& d) {
             // Checks the flag and the text together, as the text alone would not show that the
             // program was compiled.
             return d.patch.mod.route[0].expression.valid
                 && std::string(d.patch.mod.route[0].expression.text) == "cosine(x)*0.25";
         }},
        {"expression normalised by the compiler", Header("mod.route0.expression=x \xC3\x97 0.5\n"), nullptr,
         [](const PatchDocument& d) { return std::string(d.patch.mod.route[0].expression.text) == "x * 0.5"; }},
        {"expression that does not compile leaves the empty program", Header("mod.route0.expression=((x\n"),
         nullptr,
         [](const PatchDocument& d) {
             return !d.patch.mod.route[0].expression.valid && d.patch.mod.route[0].expression.text[0] == '\0';
         }},
        {"expression over the length limit leaves the empty program",
         Header("mod.route0.expression=" + std::string(300, '1') + "\n"), nullptr,
         [](const PatchDocument& d) {
             // 300 characters are more than the 255 the text field can hold. The text is dropped
             // as a whole, not cut to fit.
             return !d.patch.mod.route[0].expression.valid && d.patch.mod.route[0].expression.text[0] == '\0';
         }},
    });
}

// A missing name line gives UNTITLED, but an empty one gives an empty name. The key ends at the
// first "=", so later ones belong to the value even when they are not escaped.
TEST(PatchTextReader, NameAndTags)
{
    // Lines are split before escapes are resolved, so in the row with the lone backslash the line
    // feed still ends the line and the backslash stays in the name. Tags are split at commas,
    // trimmed, put in lower case and stripped of empty and repeated entries: "Bass , LEAD,bass,,
    // " leaves bass and lead.
    RunCases({
        {"no name line", Header(""), nullptr, [](const PatchDocument& d) { return d.name == "UNTITLED"; }},
        {"empty name", Header("name=\n"), nullptr, [](const PatchDocument& d) { return d.name.empty(); }},
        {"escaped name", Header("name=a\\=b\\\\c\\nd\n"), nullptr,
         [](const PatchDocument& d) { return d.name == "a=b\\c\nd"; }},
        {"further = in the value", Header("name=a=b\n"), nullptr, [](const PatchDocument& d) { return d.name == "a=b"; }},
        {"lone backslash at the end", Header("name=end\\\n"), nullptr,
         [](const PatchDocument& d) { return d.name == "end\\"; }},
        {"tags parsed and normalised", Header("tags=Bass , LEAD,bass,,  \n"), nullptr,
         [](const PatchDocument& d) { return d.tags == std::vector<std::string>{"bass", "lead"}; }},
        {"empty tags", Header("tags=\n"), nullptr, [](const PatchDocument& d) { return d.tags.empty(); }},
        {"escaped tags", Header("tags=a\\=b, c\\\\d\n"), nullptr,
         [](const PatchDocument& d) { return d.tags == std::vector<std::string>{"a=b", "c\\d"}; }},
    });
}

// The snapshot pair exists only once a key starting with "morph." has been seen, even if the rest
// of the key is unknown or empty. Its position starts at 0.
TEST(PatchTextReader, MorphLines)
{
    // Tests the pointer first, so a missing pair fails the row instead of being dereferenced.
    const auto position = [](float v) {
        return [v](const PatchDocument& d) { return d.snapshots && d.snapshots->position == v; };
    };
    // A position outside 0 to 1 is clamped, so 1.5 gives 1 and -3 gives 0, but nan is refused as a
    // number. What follows "morph.a." or "morph.b." is treated like an ordinary patch key, with
    // the same value kinds, errors and legacy handling.
    RunCases({
        {"no morph lines, no pair", Header("gain=0.5\n"), nullptr, [](const PatchDocument& d) { return !d.snapshots; }},
        {"position alone makes a pair", Header("morph.position=0.25\n"), nullptr, position(0.25f)},
        {"position above 1", Header("morph.position=1.5\n"), nullptr, position(1.0f)},
        {"position below 0", Header("morph.position=-3\n"), nullptr, position(0.0f)},
        {"position nan", Header("morph.position=nan\n"), kNumber},
        {"position malformed", Header("morph.position=half\n"), kNumber},
        {"unknown morph key still makes a pair", Header("morph.nonsense=1\n"), nullptr, position(0.0f)},
        {"bare morph prefix makes a pair", Header("morph.=1\n"), nullptr, position(0.0f)},
        {"patch A only: everything else default", Header("morph.a.gain=0.5\n"), nullptr,
         [](const PatchDocument& d) {
             // A line for patch A must reach neither patch B nor the document's own patch, so both
             // are compared with the defaults.
             return d.snapshots && d.snapshots->a.gain == 0.5f && d.snapshots->b.gain == dsp::Patch{}.gain
                 && d.patch.gain == dsp::Patch{}.gain;
         }},
        {"patch B value", Header("morph.b.filter.cutoff=440\n"), nullptr,
         [](const PatchDocument& d) { return d.snapshots && d.snapshots->b.filter.cutoff == 440.0f; }},
        {"morph values fail as their kind", Header("morph.b.performance.bars=x\n"), kInteger},
        {"legacy key under the morph prefix", Header("morph.a.grain.mode=1\n"), nullptr,
         [](const PatchDocument& d) { return d.snapshots && d.snapshots->a.compat.voice_random_skips == 0; }},
    });
}

} // namespace
} // namespace kestrune::io
