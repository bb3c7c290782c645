/*
 * Checks the text that WritePatchText makes from a PatchDocument: line order, spelling of values,
 * flags worked out while writing, size limits and independence from the process locale. Most tests
 * change a few fields, write the document and look values up through ValuesOf, or through LinesOf
 * where order matters. Some feed the result back to the reader, which ties the two sides of the
 * format together. The float test goes below the document and pairs AppendPatchFloat with
 * ParsePatchFloat directly.
 */
#include "io/PatchTextWriter.h"

#include "io/PatchTextFormat.h"
#include "io/PatchTextReader.h"
#include "io/PatchValueText.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>
#include <string>

namespace kestrune::io {
namespace {

// Gives "" when writing succeeds, so an expected message that never comes shows up as a mismatch.
std::string WriteError(const PatchDocument& document)
{
    return test::ErrorOf([&] { WritePatchText(document); });
}

TEST(PatchTextWriter, DefaultDocumentLines)
{
    const std::string text = WritePatchText(PatchDocument{});
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("KESTRUNE_PATCH=18\nname=UNTITLED\nfx.warmth=0\n", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The leading line feed ties the match to the start of a line, so a longer key that ends in
    // "tags" would not count.
    EXPECT_EQ(text.find("\ntags="), std::string::npos);
    EXPECT_EQ(text.find("\nmorph."), std::string::npos);
    EXPECT_EQ(text.find("grain.mode"), std::string::npos);

    // Looking up a missing key with at() throws and so fails the test. A repeated key would keep
    // only its last value here.
    const auto values = test::ValuesOf(text);
    EXPECT_EQ(values.at("gain"), "0.239999995");
    EXPECT_EQ(values.at("fundamental_hz"), "220");
    EXPECT_EQ(values.at("fx.brightness"), "24000");
    EXPECT_EQ(values.at("fx.tone_enabled"), "1");
    EXPECT_EQ(values.at("lock.space"), "0");
    EXPECT_EQ(values.at("macro.0.target.0.control"), "65535");
    EXPECT_EQ(values.at("mod.route0.destination"), "9");
    EXPECT_EQ(values.at("mod.route0.expression"), "");
    EXPECT_EQ(values.at("compat.voice_random_skips"), "24");
}

// Floats are written with up to nine significant digits, enough to restore the same float, and
// switch to an exponent for very small or large values. The sign of negative zero is kept.
TEST(PatchTextWriter, ValueSpellings)
{
    PatchDocument document;
    document.patch.osc.noise = 0.00005f;
    document.patch.filter.cutoff = 1e10f;
    document.patch.osc.triangle = -0.0f;
    document.patch.fx.tone = -0.5f;
    document.patch.performance.step[3].note = -12;
    document.patch.performance.step[4].note = -128;
    document.patch.rhythm[2].id = 4294967295u;
    document.patch.mod.route[1].destination = 225;
    document.patch.route.engine[0].control = dsp::kNoControl;
    document.patch.architecture = dsp::Architecture::Hybrid;
    std::strcpy(document.patch.keyboard.labels[1], "C=maj\\7");
    std::strcpy(document.patch.macro[2].name, "Open\nUp");
    const auto values = test::ValuesOf(WritePatchText(document));
    EXPECT_EQ(values.at("osc.noise"), "4.99999987e-05");
    EXPECT_EQ(values.at("filter.cutoff"), "1e+10");
    EXPECT_EQ(values.at("osc.triangle"), "-0");
    EXPECT_EQ(values.at("fx.tone"), "-0.5");
    EXPECT_EQ(values.at("performance.step3.note"), "-12");
    EXPECT_EQ(values.at("performance.step4.note"), "-128");
    EXPECT_EQ(values.at("rhythm.2.id"), "4294967295");
    EXPECT_EQ(values.at("mod.route1.destination"), "225");
    EXPECT_EQ(values.at("route.engine0.control"), "65535");
    EXPECT_EQ(values.at("architecture"), "4");
    EXPECT_EQ(values.at("keyboard.chord1.label"), "C\\=maj\\\\7");
    EXPECT_EQ(values.at("macro.2.name"), "Open\\nUp");
}

// Looks at lines by index because ValuesOf sorts by key and would lose the order. CR is left as it
// is in the name, since only LF ends a line.
TEST(PatchTextWriter, NameAndTagsLines)
{
    PatchDocument document;
    document.name = "a=b\\c\nd\re";
    document.tags = {"Bass ", "LEAD", "bass", "x=y"};
    auto lines = test::LinesOf(WritePatchText(document));
    EXPECT_EQ(lines[1].key, "name");
    EXPECT_EQ(lines[1].value, "a\\=b\\\\c\\nd\re");
    EXPECT_EQ(lines[2].key, "tags");
    EXPECT_EQ(lines[2].value, "bass, lead, x\\=y");
    EXPECT_EQ(lines[3].key, "fx.warmth");

    // A list of nothing but invalid tags still writes the line, empty.
    document.tags = {"a,b", "   "};
    // "a,b" cannot be one tag, because the reader would split it at the comma.
    lines = test::LinesOf(WritePatchText(document));
    EXPECT_EQ(lines[2].key, "tags");
    EXPECT_EQ(lines[2].value, "");
}

// The bypassed flag is written from the route's state: 1 for a route that is off but set up, 0 for
// one that is running or untouched, whatever the field holds. Release flags are worked out only
// while release_stages.assigned is false.
TEST(PatchTextWriter, WritesBroughtUpToDateFlagsWithoutTouchingTheDocument)
{
    PatchDocument document;
    dsp::ModulationRoute& parked = document.patch.mod.route[3]; // off, but set up
    parked.depth = 0.5f;
    parked.bypassed = false;
    dsp::ModulationRoute& running = document.patch.mod.route[4];
    running.enabled = true;
    running.bypassed = true;
    document.patch.release_stages.assigned = false;
    document.patch.release_stages.env = false;            // the shared envelope is not neutral
    document.patch.mix.engine[1].amp_env.attack = 0.5f;   // nor is this one now
    const dsp::Patch before = document.patch;

    auto values = test::ValuesOf(WritePatchText(document));
    EXPECT_EQ(values.at("mod.route3.bypassed"), "1");
    EXPECT_EQ(values.at("mod.route4.bypassed"), "0");
    EXPECT_EQ(values.at("mod.route5.bypassed"), "0");
    EXPECT_EQ(values.at("env.release_enabled"), "1");
    EXPECT_EQ(values.at("mix.engine0.amp_env.release_enabled"), "0");
    EXPECT_EQ(values.at("mix.engine1.amp_env.release_enabled"), "1");
    // Comparing the whole patch also catches changes to fields that no other check names.
    EXPECT_EQ(std::memcmp(&before, &document.patch, sizeof before), 0);

    // Flags that were set are written as they are.
    document.patch.release_stages.assigned = true;
    // Engine 1 now gives 0 although its attack is still 0.5, because the stored flags count once
    // assigned is set.
    values = test::ValuesOf(WritePatchText(document));
    EXPECT_EQ(values.at("env.release_enabled"), "0");
    EXPECT_EQ(values.at("mix.engine1.amp_env.release_enabled"), "0");
}

// Both patches are written in full, so patch B has a gain line with the default value although
// only its cutoff was changed.
TEST(PatchTextWriter, MorphBlock)
{
    PatchDocument document;
    auto pair = std::make_shared<PatchSnapshots>();
    pair->position = 0.24f;
    pair->a.gain = 0.5f;
    pair->b.filter.cutoff = 440.0f;
    document.snapshots = pair;
    const auto values = test::ValuesOf(WritePatchText(document));
    EXPECT_EQ(values.at("morph.position"), "0.239999995");
    EXPECT_EQ(values.at("morph.a.gain"), "0.5");
    EXPECT_EQ(values.at("morph.b.gain"), "0.239999995");
    EXPECT_EQ(values.at("morph.b.filter.cutoff"), "440");
    EXPECT_EQ(values.count("morph.a.grain.mode"), 0u);
}

// The limit applies to the finished text. Half the limit plus one equals signs, 2097153 of them,
// become 4194306 bytes once escaped, two too many. The 3 MiB name leaves 1 MiB for the other lines
// and must survive a round trip.
TEST(PatchTextWriter, SizeLimits)
{
    PatchDocument document;
    document.name.assign(kPatchTextByteLimit + 1, 'n');
    EXPECT_EQ(WriteError(document), kPatchTooLargeMessage);
    document.name.assign(kPatchTextByteLimit / 2 + 1, '='); // escaping doubles it
    EXPECT_EQ(WriteError(document), kPatchTooLargeMessage);
    document.name.assign(kPatchTextByteLimit, 'n'); // fits alone, not with the keys
    EXPECT_EQ(WriteError(document), kPatchTooLargeMessage);
    document.name.assign(3 * 1024 * 1024, 'n');
    const std::string text = WritePatchText(document);
    EXPECT_LE(text.size(), kPatchTextByteLimit);
    EXPECT_EQ(ReadPatchText(text).name, document.name);
}

// The writer stops one byte before the end of each array, giving 31, 47 and 255 characters. A
// label written with all 32 bytes would be refused by the reader.
TEST(PatchTextWriter, TextFieldThatLostItsTerminatorIsWrittenReadably)
{
    PatchDocument document;
    std::memset(document.patch.keyboard.labels[0], 'z', sizeof document.patch.keyboard.labels[0]);
    std::memset(document.patch.macro[0].name, 'y', sizeof document.patch.macro[0].name);
    std::memset(document.patch.mod.route[0].expression.text, 'x', sizeof document.patch.mod.route[0].expression.text);
    const std::string text = WritePatchText(document);
    const auto values = test::ValuesOf(text);
    EXPECT_EQ(values.at("keyboard.chord0.label"), std::string(31, 'z'));
    EXPECT_EQ(values.at("macro.0.name"), std::string(47, 'y'));
    EXPECT_EQ(values.at("mod.route0.expression"), std::string(255, 'x'));
    EXPECT_NO_THROW(ReadPatchText(text));
}

// Compares bytes because == cannot tell -0 from 0.
TEST(PatchTextWriter, EveryFiniteFloatReadsBackBitForBit)
{
    std::vector<float> samples = {0.0f,
                                  -0.0f,
                                  std::numeric_limits<float>::denorm_min(),
                                  -std::numeric_limits<float>::denorm_min(),
                                  std::numeric_limits<float>::min(),
                                  std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::lowest(),
                                  std::nextafter(1.0f, 2.0f),
                                  0.1f,
                                  1.0f / 3.0f};
    // A fixed seed repeats the same values on each run. Taking random bit patterns instead of
    // random numbers spreads the samples over the exponents, tiny values included; nan and
    // infinity are left out because the parser refuses them.
    std::mt19937 bits(20240611);
    while (samples.size() < 50000) {
        const std::uint32_t word = bits();
        float value;
        std::memcpy(&value, &word, sizeof value);
        if (std::isfinite(value))
            samples.push_back(value);
    }
    for (const float value : samples) {
        std::string text;
        AppendPatchFloat(text, value);
        const float back = ParsePatchFloat(text);
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

// Restores the process locale when a test ends.
class GlobalLocaleGuard {
public:
    // Calling setlocale with a null pointer only asks for the current name. It is copied, because
    // a later call may overwrite the buffer.
    GlobalLocaleGuard() : saved_(std::locale()), savedC_(std::setlocale(LC_ALL, nullptr)) {}
    ~GlobalLocaleGuard()
    {
        // Setting the C++ locale can change the C locale too, so the C locale is restored last.
        std::locale::global(saved_);
        std::setlocale(LC_ALL, savedC_.c_str());
    }

private:
    std::locale saved_;
    std::string savedC_;
};

TEST(PatchTextWriter, NumbersIgnoreACommaDecimalProcessLocale)
{
    // Declared first, so the locale is restored even when the test is skipped or an assertion
    // returns early.
    GlobalLocaleGuard guard;
    bool installed = false;
    // Tries names until one is installed, since constructing a std::locale from an unknown name
    // throws. With none, the test is skipped, as it would prove nothing under a decimal point.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        try {
            std::locale::global(std::locale(name));
            installed = std::setlocale(LC_ALL, name) != nullptr;
        } catch (const std::runtime_error&) {
            continue;
        }
        if (installed)
            break;
    }
    if (!installed)
        GTEST_SKIP() << "no comma-decimal locale installed (generate de_DE.UTF-8 to run this test)";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');

    const std::string text = WritePatchText(PatchDocument{});
    EXPECT_EQ(test::ValuesOf(text).at("gain"), "0.239999995");
    const PatchDocument back = ReadPatchText(text);
    EXPECT_EQ(back.patch.gain, 0.24f);
    EXPECT_EQ(ReadPatchText(test::PatchTextOf({"gain=0.5"})).patch.gain, 0.5f);
    // The comma stays an error even while the process locale uses it.
    EXPECT_THROW(ReadPatchText(test::PatchTextOf({"gain=0,5"})), std::runtime_error);
}

} // namespace
} // namespace kestrune::io
