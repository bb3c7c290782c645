/*
 * Compares UTF-8 names regardless of letter case by decoding both one character at a time, and
 * recognises patch files by the same comparison.
 */
#include "io/browser/BrowserNames.h"

#include <cwctype>

namespace kestrune::desktop {
namespace {

// The next character of UTF-8 text; a malformed sequence yields its first byte alone.
char32_t NextCharacter(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // Length 0 marks a byte that cannot start a character, such as a stray continuation byte.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return lead;
    }
    // Keeps the lead byte's payload bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            // Decoding resumes at the very next byte, so a valid character after the break is not
            // swallowed.
            ++at;
            return lead;
        }
        value = (value << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return value;
}

char32_t UpperCase(char32_t c) { return static_cast<char32_t>(std::towupper(static_cast<std::wint_t>(c))); }

} // namespace

int CompareIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = NextCharacter(a, i);
        const char32_t cb = NextCharacter(b, j);
        if (ca == cb)
            continue;
        const char32_t ua = UpperCase(ca);
        const char32_t ub = UpperCase(cb);
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    // When one text begins with the other, the shorter sorts first.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

bool HasPatchExtension(const std::filesystem::path& file)
{
    return CompareIgnoringCase(file.extension().string(), ".kestrune") == 0;
}

} // namespace kestrune::desktop
