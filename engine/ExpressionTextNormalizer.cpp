/*
 * A single left-to-right pass tests the bytes at each position against a table of UTF-8 sequences
 * and writes one ASCII character per match. Bytes that match no entry are copied one at a time, so
 * other UTF-8 text passes through unchanged.
 */
#include "engine/ExpressionTextNormalizer.h"

#include <cstdint>

namespace kestrune::dsp {
namespace {

struct Replacement {
    std::uint8_t bytes[3];
    std::size_t size;
    char ascii;
};

constexpr Replacement kReplacements[] = {
    {{0xC2, 0xA0}, 2, ' '},       // no-break space
    {{0xE2, 0x80, 0xAF}, 3, ' '}, // narrow no-break space
    {{0xE2, 0x80, 0x89}, 3, ' '}, // thin space
    {{0xC3, 0x97}, 2, '*'},       // multiplication sign
    {{0xC3, 0xB7}, 2, '/'},       // division sign
    {{0xE2, 0x88, 0x92}, 3, '-'}, // minus sign
};

bool StartsWith(std::string_view rest, const Replacement& r)
{
    if (rest.size() < r.size)
        return false;
    // The cast matters where char is signed: 0xC2 would otherwise compare as -62 and match
    // nothing.
    for (std::size_t i = 0; i < r.size; ++i)
        if (static_cast<std::uint8_t>(rest[i]) != r.bytes[i])
            return false;
    return true;
}

} // namespace

bool NormalizeExpressionText(std::string_view input, char (&out)[kExpressionTextBytes], std::size_t& length)
{
    constexpr std::size_t kMaxCharacters = kExpressionTextBytes - 1;
    length = 0;
    std::size_t i = 0;
    while (i < input.size()) {
        const std::string_view rest = input.substr(i);
        char c = rest[0];
        std::size_t consumed = 1;
        for (const Replacement& r : kReplacements) {
            if (StartsWith(rest, r)) {
                c = r.ascii;
                consumed = r.size;
                break;
            }
        }
        // CR LF becomes two spaces, as each byte is replaced separately.
        if (consumed == 1 && c >= 10 && c <= 13) // line feed, vertical tab, form feed, carriage return
            c = ' ';
        // Testing before the write keeps the last byte for the terminator. On false, `out` is left
        // unterminated.
        if (length == kMaxCharacters)
            return false;
        out[length++] = c;
        i += consumed;
    }
    out[length] = '\0';
    return true;
}

} // namespace kestrune::dsp
