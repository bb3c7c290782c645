#pragma once
#include <string>
#include <string_view>

namespace kestrune::desktop {

// The text without leading and trailing spaces, tabs, carriage returns and line feeds.
std::string TrimExpressionText(std::string_view text);

// Whether the text, trimmed, passes its input through: empty, "x" or "input" (case-sensitive).
bool IsIdentityExpression(std::string_view text);

} // namespace kestrune::desktop
