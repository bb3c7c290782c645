#pragma once
#include <cstddef>

namespace kestrune::dsp {

inline constexpr std::size_t kMaxExpressionNameLength = 63;

// Reads the tokens of a normalised expression text: numbers, names and
// punctuation, with spaces and tabs between them. Never allocates.
class ExpressionLexer {
public:
    ExpressionLexer(const char* text, std::size_t length) : text_(text), length_(length) {}

    std::size_t Position() const { return position_; }
    void Rewind(std::size_t position) { position_ = position; }
    bool AtEnd() const { return position_ >= length_; }

    void SkipSpaces();
    // Skips spaces, then consumes `c` when it comes next.
    bool Accept(char c);
    // Consumes `word` when it stands directly at the position (no spaces skipped).
    bool AcceptDirectly(const char* word);
    // Skips spaces and reports whether `c` comes next, without consuming it.
    bool Sees(char c);

    // A decimal number with optional fraction and exponent, parsed completely as
    // a 32-bit float. Otherwise (no number, or one such as "2e" or "1e99" that
    // does not parse) the position stays where it was.
    bool ReadNumber(float& value);

    // A run of letters, digits and underscores; returns its length and leaves
    // `lowered` holding it in lower case when it is at most 63 characters long.
    std::size_t ReadName(char (&lowered)[kMaxExpressionNameLength + 1]);

private:
    char At(std::size_t position) const { return position < length_ ? text_[position] : '\0'; }

    const char* text_;
    std::size_t length_;
    std::size_t position_ = 0;
};

} // namespace kestrune::dsp
