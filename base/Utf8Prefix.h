#pragma once
#include <cstddef>
#include <string_view>

namespace kestrune::core {

// Length of the longest prefix of `text` of at most `limit` bytes that does not end inside a
// UTF-8 character: a cut backs off over continuation bytes (10xxxxxx).
constexpr std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace kestrune::core
