/*
 * Steps a single position through the text, with methods that test or consume what stands there.
 * Reads beyond the end yield a zero character, which stops each scan. Accept and Sees skip blanks
 * first; the number, name and word readers do not.
 */
#include "engine/ExpressionLexer.h"

#include <charconv>
#include <system_error>

namespace kestrune::dsp {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges, independent of the locale.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameCharacter(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

} // namespace

void ExpressionLexer::SkipSpaces()
{
    while (At(position_) == ' ' || At(position_) == '\t')
        ++position_;
}

bool ExpressionLexer::Accept(char c)
{
    if (!Sees(c))
        return false;
    ++position_;
    return true;
}

// The position moves only after the whole word matches. What follows is not examined, so "ms" also
// matches the start of "msx".
bool ExpressionLexer::AcceptDirectly(const char* word)
{
    std::size_t end = position_;
    for (; *word != '\0'; ++word, ++end)
        if (At(end) != *word)
            return false;
    position_ = end;
    return true;
}

bool ExpressionLexer::Sees(char c)
{
    SkipSpaces();
    // The end test keeps the zero character beyond the text from matching.
    return !AtEnd() && At(position_) == c;
}

bool ExpressionLexer::ReadNumber(float& value)
{
    const std::size_t start = position_;
    std::size_t end = start;
    const bool leadingDigit = IsDigit(At(end));
    // Accepts ".5" but not a lone ".".
    if (!leadingDigit && !(At(end) == '.' && IsDigit(At(end + 1))))
        return false;
    while (IsDigit(At(end)))
        ++end;
    if (At(end) == '.') {
        ++end;
        while (IsDigit(At(end)))
            ++end;
    }
    // An exponent without digits is still included in the span, so "2e" fails the full-length test
    // below.
    if (At(end) == 'e' || At(end) == 'E') {
        ++end;
        if (At(end) == '+' || At(end) == '-')
            ++end;
        while (IsDigit(At(end)))
            ++end;
    }
    // std::from_chars ignores the process locale, so "0.5" reads the same everywhere.
    float parsed = 0.0f;
    const auto [last, error] = std::from_chars(text_ + start, text_ + end, parsed, std::chars_format::general);
    if (error != std::errc{} || last != text_ + end)
        return false;
    value = parsed;
    position_ = end;
    return true;
}

std::size_t ExpressionLexer::ReadName(char (&lowered)[kMaxExpressionNameLength + 1])
{
    const std::size_t start = position_;
    while (IsNameCharacter(At(position_)))
        ++position_;
    const std::size_t length = position_ - start;
    // A longer name is consumed but not copied, so callers must check the returned length before
    // using the buffer.
    if (length <= kMaxExpressionNameLength) {
        for (std::size_t i = 0; i < length; ++i) {
            const char c = text_[start + i];
            lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        lowered[length] = '\0';
    }
    return length;
}

} // namespace kestrune::dsp
