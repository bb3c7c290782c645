// Reading model recipe text: every refusal with its message, the limits at their
// edges, the value syntax, and the written form read back.
#include "io/LayoutOnlyRecipes.h"
#include "io/ModelRecipe.h"
#include "io/ModellingInstruments.h"
#include "tests/io/ModelRecipeTestSupport.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestrune::io {
namespace {

using test::ErrorOf;
using test::MinimalRecipeWith;
using test::RecipeText;

// `count` control lines for distinct described ids, none of them macros.
std::string ControlLines(std::size_t count)
{
    // Ids start at 1 because the minimal recipe already uses 0. The skips leave 181 usable ids, so
    // a larger count would yield fewer lines than asked for; the tests ask for 127 and 128.
    std::string lines;
    std::size_t made = 0;
    for (int id = 1; id < 226 && made < count; ++id) {
        // Macro ids need an expected name, and these lines give an empty one, which the reader
        // refuses with a message of its own.
        if (id >= 177 && id <= 184)
            continue;
        if (id == 63 || id == 72 || id == 76 || id == 80 || id == 84 || id == 132 || id == 136 || id == 192 ||
            id == 193 || (id >= 64 && id <= 68) || (id >= 118 && id <= 128) || (id >= 165 && id <= 175))
            continue; // retired ids have no descriptor
        lines += "control " + std::to_string(id) + " L \"\" \"\"\n";
        ++made;
    }
    return lines;
}

// The minimal recipe padded by one comment line to exactly `bytes` bytes.
std::string RecipeOfSize(std::size_t bytes)
{
    std::string text = RecipeText(test::kMinimalRecipeBody);
    text += "#";
    // The text already counts the hash, and the 1 stands for the closing line feed. The minimal
    // recipe is 72 bytes, so 65,536 bytes take 65,536 - 73 - 1 = 65,462 x's. A size below 74 would
    // wrap the unsigned subtraction round to a huge count.
    text += std::string(bytes - text.size() - 1, 'x');
    text += "\n";
    return text;
}

// The count covers the value alone, not the two quotes, so it can be held directly against the
// reader's limits: Quoted(81) is one byte over an 80-byte label.
std::string Quoted(std::size_t bytes) { return "\"" + std::string(bytes, 'a') + "\""; }

// A bad recipe text with the exact message it must raise; the first field names the row when it
// fails. The text is an owned string because many rows are joined or padded at run time.
struct Refusal {
    const char* what;
    std::string text;
    const char* message;
};

const std::vector<Refusal>& Refusals()
{
    // Many rows also pin down which check comes first. The word colour with no value is an invalid
    // field, while colour red is an unknown one, so the value is read before the word is judged. A
    // hash starts a comment only in the first column: after a blank it is taken as a field word.
    // Id 226 fails the range check, while 63, inside the range, gets the description message for
    // want of a descriptor. ControlLines(128) and the minimal recipe's own control make 129.
    static const std::vector<Refusal> rows = {
        {"65,537 bytes", RecipeOfSize(65537), "Model recipe is too large"},
        {"too large is checked before the header", std::string(65537, 'x'), "Model recipe is too large"},
        {"empty text", "", "Empty model recipe"},
        {"empty first line", "\n" + RecipeText(test::kMinimalRecipeBody), "Unsupported model recipe"},
        {"comment first line", "# recipe\n" + RecipeText(test::kMinimalRecipeBody), "Unsupported model recipe"},
        {"byte-order mark", "\xEF\xBB\xBF" + RecipeText(test::kMinimalRecipeBody), "Unsupported model recipe"},
        {"version 2", "KESTRUNE_MODEL 2\n" + std::string(test::kMinimalRecipeBody), "Unsupported model recipe"},
        {"lower-case header", "kestrune_model 1\n" + std::string(test::kMinimalRecipeBody),
         "Unsupported model recipe"},
        {"no version", "KESTRUNE_MODEL\n" + std::string(test::kMinimalRecipeBody), "Unsupported model recipe"},
        {"version not a number", "KESTRUNE_MODEL one\n" + std::string(test::kMinimalRecipeBody),
         "Unsupported model recipe"},
        {"patch header", "KESTRUNE_PATCH=18\n", "Unsupported model recipe"},
        {"a line of one carriage return", MinimalRecipeWith("\r\n"), "Invalid model field"},
        {"blank before a hash, nothing after", MinimalRecipeWith("  #\n"), "Invalid model field"},
        {"blank before a hash, a value after", MinimalRecipeWith(" # note\n"), "Unknown model field"},
        {"two bare words", RecipeText("name Two Words\npatch p.kestrune\nsection S \"\"\ncontrol 0 L \"\" \"\"\n"),
         "Unexpected model data"},
        {"data after a quoted value", MinimalRecipeWith("note \"a\"b\n"), "Unexpected model data"},
        {"data after a control", MinimalRecipeWith("control 1 L \"\" \"\" extra\n"), "Unexpected model data"},
        {"second name, same value", MinimalRecipeWith("name N\n"), "Invalid model field"},
        {"second unknown word", MinimalRecipeWith("colour\n"), "Invalid model field"},
        {"field without a value", MinimalRecipeWith("note\n"), "Invalid model field"},
        {"unterminated field value", MinimalRecipeWith("note \"open\n"), "Invalid model field"},
        {"backslash before the line end", MinimalRecipeWith("note \"open\\\n"), "Invalid model field"},
        {"field value of 1,025 bytes", MinimalRecipeWith("description " + Quoted(1025) + "\n"),
         "Invalid model field"},
        {"unknown field", MinimalRecipeWith("colour red\n"), "Unknown model field"},
        {"field word in capitals", MinimalRecipeWith("Note hint\n"), "Unknown model field"},
        {"section without a description", MinimalRecipeWith("section T\n"), "Invalid model section"},
        {"section with an open quote", MinimalRecipeWith("section T \"open\n"), "Invalid model section"},
        {"empty section title", MinimalRecipeWith("section \"\" \"\"\n"), "Invalid model section size"},
        {"section title of 81 bytes", MinimalRecipeWith("section " + Quoted(81) + " \"\"\n"),
         "Invalid model section size"},
        {"section description of 513 bytes", MinimalRecipeWith("section T " + Quoted(513) + "\n"),
         "Invalid model section size"},
        {"17th section", [] {
             // The minimal recipe holds section S, so sixteen more make seventeen. Each has a
             // control with its own id, 1 to 16, so no empty section or repeated id can be refused
             // in place of the count.
             std::string lines;
             for (int i = 1; i <= 16; ++i)
                 lines += "section T" + std::to_string(i) + " \"\"\ncontrol " + std::to_string(i) + " L \"\" \"\"\n";
             return MinimalRecipeWith(lines);
         }(),
         "Invalid model section size"},
        {"control before any section", RecipeText("name N\npatch p.kestrune\ncontrol 0 L \"\" \"\"\n"),
         "Invalid model control"},
        {"control id not a number", MinimalRecipeWith("control one L \"\" \"\"\n"), "Invalid model control"},
        {"control id run into its label", MinimalRecipeWith("control 1L \"\" \"\"\n"), "Invalid model control"},
        {"control id beyond int", MinimalRecipeWith("control 99999999999 L \"\" \"\"\n"), "Invalid model control"},
        {"control without a macro name", MinimalRecipeWith("control 1 L \"\"\n"), "Invalid model control"},
        {"control label with an open quote", MinimalRecipeWith("control 1 \"L \"\" \"\"\n"),
         "Invalid model control"},
        {"control id 226", MinimalRecipeWith("control 226 L \"\" \"\"\n"), "Invalid or duplicate model control ID"},
        {"negative control id", MinimalRecipeWith("control -1 L \"\" \"\"\n"),
         "Invalid or duplicate model control ID"},
        {"same id in one section", MinimalRecipeWith("control 0 M \"\" \"\"\n"),
         "Invalid or duplicate model control ID"},
        {"same id in two sections", MinimalRecipeWith("section T \"\"\ncontrol 0 M \"\" \"\"\n"),
         "Invalid or duplicate model control ID"},
        {"129th control", MinimalRecipeWith(ControlLines(128)), "Invalid or duplicate model control ID"},
        {"retired control id", MinimalRecipeWith("control 63 L \"\" \"\"\n"), "Invalid model control description"},
        {"empty label", MinimalRecipeWith("control 1 \"\" \"\" \"\"\n"), "Invalid model control description"},
        {"label of 81 bytes", MinimalRecipeWith("control 1 " + Quoted(81) + " \"\" \"\"\n"),
         "Invalid model control description"},
        {"control description of 513 bytes", MinimalRecipeWith("control 1 L " + Quoted(513) + " \"\"\n"),
         "Invalid model control description"},
        {"macro name of 48 bytes", MinimalRecipeWith("control 177 L \"\" " + Quoted(48) + "\n"),
         "Invalid model macro binding"},
        {"macro name on a plain control", MinimalRecipeWith("control 1 L \"\" m\n"), "Invalid model macro binding"},
        {"macro control without a name", MinimalRecipeWith("control 184 L \"\" \"\"\n"),
         "A model macro must have an expected name"},
        {"no name", RecipeText("patch p.kestrune\nsection S \"\"\ncontrol 0 L \"\" \"\"\n"),
         "Model recipe is incomplete"},
        {"empty quoted name", RecipeText("name \"\"\npatch p.kestrune\nsection S \"\"\ncontrol 0 L \"\" \"\"\n"),
         "Model recipe is incomplete"},
        {"no patch", RecipeText("name N\nsection S \"\"\ncontrol 0 L \"\" \"\"\n"), "Model recipe is incomplete"},
        {"no section", RecipeText("name N\npatch p.kestrune\n"), "Model recipe is incomplete"},
        {"no control at all", RecipeText("name N\npatch p.kestrune\nsection S \"\"\n"), "Model recipe is incomplete"},
        {"section left empty", MinimalRecipeWith("section T \"\"\n"), "Empty model section"},
    };
    return rows;
}

TEST(ModelRecipeReader, RefusesEachFaultWithItsMessage)
{
    // The whole message is compared, so a text refused by some other check still fails its row.
    // EXPECT lets the remaining rows run.
    for (const Refusal& row : Refusals())
        EXPECT_EQ(ErrorOf([&] { ReadModelRecipe(row.text); }), row.message) << row.what;
}

// A patch name the modelling view would resolve outside the recipe's folder, or
// cut short where the platform ends a file name, is refused.
TEST(ModelRecipeReader, PatchMustNameAFileBesideTheRecipe)
{
    // The backslash row reaches the reader as two backslashes, which its quoting turns into one.
    // The row with a zero byte gives its length, 4 + 1 + 9 = 14, since a string built from the
    // pointer alone would end at horn. The extension is matched by case and must close the name.
    const std::string refused[] = {
        "../horn.kestrune", "sounds/horn.kestrune", "sounds\\\\horn.kestrune", "C:horn.kestrune",
        "horn.KESTRUNE",    "horn.kestrune.txt",    "kestrune",                 "horn",
        std::string("horn\0.kestrune", 14), "horn\x01.kestrune", "horn\t.kestrune", "horn\r.kestrune",
        "horn\x7F.kestrune", "horn\x1F.kestrune",
    };
    for (const std::string& patch : refused) {
        // Quoting the name lets blanks, tabs and other odd bytes reach the patch check instead of
        // ending a bare word early.
        const std::string text = RecipeText("name N\npatch \"" + patch + "\"\nsection S \"\"\ncontrol 0 L \"\" \"\"\n");
        // PrintToString shows bytes such as 0x01 as escapes, so a failing name can be read in the
        // output.
        EXPECT_EQ(ErrorOf([&] { ReadModelRecipe(text); }), "Model patch must be a sibling .kestrune file")
            << testing::PrintToString(patch);
    }
    // The extension alone is enough, and two leading dots are no parent folder here: ..kestrune is
    // a dot followed by .kestrune. Spaces and bytes above 0x7F are allowed.
    const std::string accepted[] = {".kestrune", "horn.kestrune", "Horn \xE2\x99\xAB 2.kestrune", "..kestrune"};
    for (const std::string& patch : accepted) {
        const std::string text = RecipeText("name N\npatch \"" + patch + "\"\nsection S \"\"\ncontrol 0 L \"\" \"\"\n");
        EXPECT_EQ(ReadModelRecipe(text).patch, patch);
    }
}

// The size and count rows sit on the accepted side of limits whose other side Refusals tests, such
// as 65,536 bytes against 65,537.
TEST(ModelRecipeReader, AcceptsEachLimitExactly)
{
    const std::string sixteenSections = [] {
        std::string lines;
        for (int i = 1; i <= 15; ++i)
            lines += "section T" + std::to_string(i) + " \"\"\ncontrol " + std::to_string(i) + " L \"\" \"\"\n";
        return MinimalRecipeWith(lines);
    }();
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"65,536 bytes", RecipeOfSize(65536)},
        {"128 controls", MinimalRecipeWith(ControlLines(127))},
        {"16 sections", sixteenSections},
        {"macro name of 47 bytes", MinimalRecipeWith("control 177 L \"\" " + Quoted(47) + "\n")},
        {"label of 80 bytes", MinimalRecipeWith("control 1 " + Quoted(80) + " \"\" \"\"\n")},
        {"descriptions of 512 bytes",
         MinimalRecipeWith("section " + Quoted(80) + " " + Quoted(512) + "\ncontrol 1 L " + Quoted(512) + " \"\"\n")},
        {"field value of 1,024 bytes", MinimalRecipeWith("description " + Quoted(1024) + "\n")},
        {"words after the version", "KESTRUNE_MODEL 1 written by hand\n" + std::string(test::kMinimalRecipeBody)},
        {"blank before the version", "KESTRUNE_MODEL \t 1\n" + std::string(test::kMinimalRecipeBody)},
        {"comments and empty lines", MinimalRecipeWith("\n# a comment\n#\n\n")},
        {"tabs between items", MinimalRecipeWith("control\t1\tL\t\"\"\t\"\"\t\n")},
        {"no line feed at the end", MinimalRecipeWith("note hint")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorOf([&] { ReadModelRecipe(row.text); }), "") << row.what;
    // Acceptance alone would not show a dropped line. The added lines open no section, so all 127
    // join control 0 in the first one.
    EXPECT_EQ(ReadModelRecipe(MinimalRecipeWith(ControlLines(127))).sections[0].controls.size(), 128u);
}

TEST(ModelRecipeReader, ReadsQuotedAndBareValues)
{
    // Inside quotes a backslash is dropped and the byte after it kept as it is, so a backslash and
    // an n give the letter n and not a line feed. A quote in the middle of a bare word is plain
    // text, and blanks around a value are not part of it.
    const struct {
        const char* line;
        const char* name;
    } rows[] = {
        {"name Horn", "Horn"},
        {"name \"Two words\"", "Two words"},
        {"name \"say \\\"hi\\\"\"", "say \"hi\""},
        {"name \"back\\\\slash\"", "back\\slash"},
        {"name \"\\n\"", "n"},
        {"name \"a\\tb\"", "atb"},
        {"name \"#1\"", "#1"},
        {"name a\"b", "a\"b"},
        {"   name   \"spaced\"   ", "spaced"},
        {"name \"\xE2\x80\xA2 bullet\"", "\xE2\x80\xA2 bullet"},
    };
    for (const auto& row : rows) {
        const std::string text = RecipeText(std::string(row.line) + "\npatch p.kestrune\nsection S \"\"\ncontrol 0 L \"\" \"\"\n");
        EXPECT_EQ(ReadModelRecipe(text).name, row.name) << row.line;
    }
}

TEST(ModelRecipeReader, ReadsSectionsInOrderWithTheirControls)
{
    // Name and patch come after the sections here, to show that they need not lead. The +5 reads
    // as 5. Description is left out and note is given as empty, and both read back as empty
    // strings.
    const ModelRecipe recipe = ReadModelRecipe(RecipeText("section \"ONE\" \"first\"\n"
                                                          "control 178 Bloom \"opens\" \"Horn / Bloom\"\n"
                                                          "control +5 Tri \"\" \"\"\n"
                                                          "section TWO \"\"\n"
                                                          "control 0 Out \"level\" \"\"\n"
                                                          "note \"\"\n"
                                                          "patch horn.kestrune\n"
                                                          "name Horn\n"));
    EXPECT_EQ(recipe.name, "Horn");
    EXPECT_EQ(recipe.patch, "horn.kestrune");
    EXPECT_EQ(recipe.description, "");
    EXPECT_EQ(recipe.note, "");
    // Values stand as id, label, description and macro name. Control 178 stays ahead of 5, so a
    // reader that sorted by id would fail.
    const std::vector<ModelSection> expected = {
        {"ONE", "first", {{178, "Bloom", "opens", "Horn / Bloom"}, {5, "Tri", "", ""}}},
        {"TWO", "", {{0, "Out", "level", ""}}},
    };
    EXPECT_EQ(recipe.sections, expected);
}

TEST(ModelRecipeReader, CarriageReturnsBeforeLineFeedsReadAsBlankSpace)
{
    // The horn's written text has no empty line, which matters: with a carriage return added, such
    // a line would hold just that byte and be refused as an invalid field.
    const std::string lf = WriteModelRecipe(ModellingInstruments()[4].recipe);
    std::string crlf;
    for (const char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(ReadModelRecipe(crlf), ReadModelRecipe(lf));
}

// What the writer makes of every built-in recipe reads back equal and writes the same text again.
TEST(ModelRecipeWriter, EveryBuiltInRecipeReadsBackEqual)
{
    std::vector<ModelRecipe> builtIn;
    for (const ModellingInstrument& instrument : ModellingInstruments())
        builtIn.push_back(instrument.recipe);
    for (int n = 0; n < 3; ++n)
        builtIn.push_back(LayoutOnlyRecipe(n));
    // Nine instruments and three layout-only recipes make twelve; the check keeps a shortened list
    // from passing with less tested.
    ASSERT_EQ(builtIn.size(), 12u);
    for (const ModelRecipe& recipe : builtIn) {
        const std::string text = WriteModelRecipe(recipe);
        ModelRecipe read;
        // ErrorOf turns a refusal into a message shown with the recipe's name, and ASSERT stops
        // before an unfilled recipe is compared.
        ASSERT_EQ(ErrorOf([&] { read = ReadModelRecipe(text); }), "") << recipe.name;
        EXPECT_EQ(read, recipe) << recipe.name;
        EXPECT_EQ(WriteModelRecipe(read), text) << recipe.name;
    }
}

TEST(ModelRecipeWriter, QuotesEveryStringAndEscapesOnlyQuotesAndBackslashes)
{
    ModelRecipe recipe;
    recipe.name = "say \"hi\" \\ now";
    recipe.patch = "p.kestrune";
    // The section title holds a real tab, T then tab then ab, which must be written as that byte
    // and not as an escape: read back, a backslash and a t would become the letter t.
    recipe.sections.push_back({"T\tab", "", {{7, "L", "", ""}}});
    EXPECT_EQ(WriteModelRecipe(recipe), "KESTRUNE_MODEL 1\n"
                                        "name \"say \\\"hi\\\" \\\\ now\"\n"
                                        "patch \"p.kestrune\"\n"
                                        "description \"\"\n"
                                        "note \"\"\n"
                                        "section \"T\tab\" \"\"\n"
                                        "control 7 \"L\" \"\" \"\"\n");
    EXPECT_EQ(ReadModelRecipe(WriteModelRecipe(recipe)), recipe);
}

// A recipe built in code is written even when it breaks the limits; a line feed in
// a string splits its line, and such a text is refused when read.
TEST(ModelRecipeWriter, WritesRecipesOutsideTheLimitsAsTheyAre)
{
    ModelRecipe recipe;
    // The line feed ends the first name line before its closing quote, so the reader meets an
    // unterminated value there and refuses it before it can miss the patch or the sections.
    recipe.name = "two\nlines";
    const std::string text = WriteModelRecipe(recipe);
    EXPECT_EQ(text, "KESTRUNE_MODEL 1\nname \"two\nlines\"\npatch \"\"\ndescription \"\"\nnote \"\"\n");
    EXPECT_EQ(ErrorOf([&] { ReadModelRecipe(text); }), "Invalid model field");
}

// The horn's recipe as a ".ksmodel" file: the bytes the writer makes, and what the reader takes from them.
TEST(ModelRecipeFile, HornFileHoldsTheWrittenHornRecipe)
{
    // Binary mode keeps the platform from changing line ends, since the bytes are compared one for
    // one below.
    std::ifstream in(KESTRUNE_TEST_DATA_DIR "/recipes/horn.ksmodel", std::ios::binary);
    ASSERT_TRUE(in);
    // The empty braces stand for the end-of-stream iterator, so the whole file is read.
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const ModellingInstrument& horn = ModellingInstruments()[4];
    // A change to the horn's recipe or to the writer's layout must be made in the stored file too.
    EXPECT_EQ(WriteModelRecipe(horn.recipe), bytes);
    EXPECT_EQ(ReadModelRecipe(bytes), horn.recipe);
}

} // namespace
} // namespace kestrune::io
