#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::desktop::expression_builder {

// One call of a draft, or the body of a LOOP or ENV call. Offsets are bytes of the UTF-8 text.
struct ExpressionPart {
    std::string name; // lower case; "group" for a bare parenthesis; "loop body", "env body"
    std::size_t start = 0;
    std::size_t end = 0; // one past the last byte
};

// The draft's calls in the order they close (inner before outer); a LOOP or ENV call is followed
// by its body (its last argument, up to the closing parenthesis). Unbalanced ")" are ignored.
std::vector<ExpressionPart> SplitExpressionParts(std::string_view text);

// The text with the time argument of each two-argument ramp or step removed, since an ENV that
// wraps them supplies their timing; ENV calls inside stay whole. `timingMoved` is set when a time
// was removed. Beyond a nesting depth of 64 the text is returned as it is.
std::string StripWrappedTiming(std::string_view text, bool& timingMoved, int depth = 0);

// Whether `position` lies in the shape argument (the sixth) of an ENV call still open there.
bool IsInsideEnvelopeBody(std::string_view text, std::size_t position);

} // namespace kestrune::desktop::expression_builder
