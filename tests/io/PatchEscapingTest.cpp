/*
 * Checks the escaping of names and other text values as pairs of plain and escaped strings. The
 * first table runs in both directions, the second through unescaping alone.
 */
#include "io/PatchEscaping.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::io {
namespace {

using namespace std::string_literals;

struct EscapeCase {
    std::string text;
    std::string escaped;
};

TEST(PatchEscaping, EscapesLineFeedEqualsAndBackslashOnly)
{
    // The NUL row needs the s suffix: a plain literal would end at the NUL, and the row would test
    // just "NUL".
    const EscapeCase cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a=b", "a\\=b"},
        {"line\nbreak", "line\\nbreak"},
        {"back\\slash", "back\\\\slash"},
        {"cr\r stays", "cr\r stays"},
        {"\\n is not a line feed", "\\\\n is not a line feed"},
        {"NUL\0inside"s, "NUL\0inside"s},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x99\xAB", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x99\xAB"},
        {"==\n\n\\\\", "\\=\\=\\n\\n\\\\\\\\"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(EscapePatchText(c.text), c.escaped) << c.text;
        EXPECT_EQ(UnescapePatchText(c.escaped), c.text) << c.escaped;
    }
}

TEST(PatchEscaping, UnescapingForgivesWhatTheWriterNeverProduces)
{
    // These rows do not hold in reverse: "a=b" reads back as itself, but escaping it gives "a\=b".
    const EscapeCase cases[] = {
        {"x\\", "x\\"},          // a lone backslash at the end stays
        {"\\", "\\"},
        {"q", "\\q"},            // a backslash before any other byte gives that byte
        {"\r", "\\\r"},
        {"a=b", "a=b"},          // an unescaped "=" is taken as it stands
        {"\n", "\\n"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(UnescapePatchText(c.escaped), c.text) << c.escaped;
}

} // namespace
} // namespace kestrune::io
