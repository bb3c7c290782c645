/*
 * Trims expression text and recognises the pass-through forms by comparing the trimmed copy.
 */
#include "ui/modulation/ExpressionText.h"

namespace kestrune::desktop {
namespace {
constexpr std::string_view kBlanks = " \t\r\n";
} // namespace

std::string TrimExpressionText(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // A non-blank byte is known to exist here, so `last` is valid and not before `first`; "x"
    // gives length 1.
    const auto last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

bool IsIdentityExpression(std::string_view text)
{
    const std::string trimmed = TrimExpressionText(text);
    return trimmed.empty() || trimmed == "x" || trimmed == "input";
}

} // namespace kestrune::desktop
