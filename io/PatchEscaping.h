#pragma once
#include <string>
#include <string_view>

namespace kestrune::io {

// Patch text is one "key=value" per line, so a value may hold neither a line
// feed nor (in the name, tags and text fields) an unmarked "=". LF becomes
// "\n", "=" becomes "\=" and a backslash "\\"; every other byte, CR included,
// stands for itself.
std::string EscapePatchText(std::string_view text);

// The inverse: "\n" gives LF, a backslash before any other byte gives that
// byte, and a backslash at the very end stays a backslash.
std::string UnescapePatchText(std::string_view escaped);

} // namespace kestrune::io
