/*
 * Escapes text for the line-based patch format and reverses it; unescaping escaped text gives back
 * the original bytes.
 */
#include "io/PatchEscaping.h"

namespace kestrune::io {

std::string EscapePatchText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '=' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string UnescapePatchText(std::string_view escaped)
{
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\' || i + 1 == escaped.size()) {
            out += c;
            continue;
        }
        // Consuming the marked byte here keeps an escaped backslash followed by a plain "n" from
        // turning into a line feed.
        const char next = escaped[++i];
        out += next == 'n' ? '\n' : next;
    }
    return out;
}

} // namespace kestrune::io
