/*
 * Compiles fixed expression texts and checks that the result depends on the text alone. The texts
 * in kTexts are compiled twice and compared byte for byte, then hashed with a separate local
 * routine and compared with the hash stored in the program. The last test changes the numeric
 * locale of the whole process, so it saves the old one and puts it back before asserting.
 */
#include "engine/ExpressionCompiler.h"
#include "engine/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

using namespace kestrune::dsp;

namespace {

const char* const kTexts[] = {
    "x",
    "rampDown(0.5,2s)",
    "ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))",
    "sine(input,beats(1))*0.5",
    "LOOP(ENV(.2,.2,.6,.2,bars(1),rampDown(1)))",
    "cosine(x)*0.25",
    "CurveUp(.5,beats(2),-.5)+oscillate(0.25,750ms)",
    "x * exp2((key * 127 - 60) / 24) * (0.7 + velocity * 0.45)",
};

// FNV-1a, 64 bit, with the expression basis; written out here on its own.
std::uint64_t Fnv1a(const std::string& bytes)
{
    std::uint64_t h = 0x14650fb0739d0383ULL;
    // The bytes are read as unsigned: a signed 0xC3 would be widened with its high bits set and
    // change the whole of h.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

} // namespace

TEST(ExpressionDeterminism, TheSameTextCompilesToByteIdenticalPrograms)
{
    for (const char* text : kTexts) {
        const ExpressionCompileResult a = CompileExpression(text);
        const ExpressionCompileResult b = CompileExpression(std::string(text));
        ASSERT_TRUE(a.program.valid) << text << ": " << a.error;
        // memcmp also sees padding, unused instruction slots and the text bytes past the
        // terminator, so these must be equal too.
        EXPECT_EQ(std::memcmp(&a.program, &b.program, sizeof a.program), 0) << text;
        EXPECT_STREQ(a.program.text, text);
    }
}

TEST(ExpressionDeterminism, TextHashIsFnv1aOfTheNormalisedText)
{
    for (const char* text : kTexts)
        EXPECT_EQ(CompileExpression(text).program.text_hash, Fnv1a(text)) << text;
    // The hash covers the normalised bytes: the multiplication sign is stored as '*'.
    const ExpressionCompileResult unicode = CompileExpression("2\xC3\x97x");
    EXPECT_STREQ(unicode.program.text, "2*x");
    EXPECT_EQ(unicode.program.text_hash, Fnv1a("2*x"));
    EXPECT_EQ(CompileExpression("rampDown(0.5,2s)").program.text_hash, 0x32cde4ad62ebfc08ULL);
    EXPECT_EQ(ExpressionTextHash("", 0), 0x14650fb0739d0383ULL);
}

TEST(ExpressionDeterminism, NumbersIgnoreACommaDecimalLocale)
{
    // Copied into a string because later setlocale calls may overwrite the storage the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            comma = name;
            break;
        }
    }
    if (comma == nullptr) {
        std::setlocale(LC_NUMERIC, previous.c_str());
        GTEST_SKIP() << "no comma-decimal locale is installed (generate de_DE.UTF-8 to run this test)";
    }

    const ExpressionCompileResult half = CompileExpression("0.5");
    const ExpressionCompileResult scaled = CompileExpression("1.5e1*x");
    const ExpressionCompileResult comma_text = CompileExpression("0,5");
    // With 19 spaces in front, foo starts at character 20, counted from 1.
    const ExpressionCompileResult far = CompileExpression(std::string(19, ' ') + "foo");
    // Restored before the first assertion, since a failing ASSERT_TRUE returns at once and would
    // leave the comma locale to later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());

    ASSERT_TRUE(half.program.valid) << comma << ": " << half.error;
    EXPECT_EQ(EvaluateExpression(half.program, ExpressionInputs{}), 0.5f);
    ExpressionInputs in;
    in.x = 2.0f;
    // 1.5e1 is 15, and times x = 2 that gives 30.
    EXPECT_EQ(EvaluateExpression(scaled.program, in), 30.0f);
    EXPECT_STREQ(comma_text.error, "unexpected token (at character 2)");
    EXPECT_STREQ(far.error, "invalid expression (at character 20)");
}
