#pragma once
#include "model/ExpressionProgram.h"

#include <cstddef>
#include <string_view>

namespace kestrune::dsp {

// Copies expression text into `out` (NUL-terminated), replacing the Unicode
// spaces, multiplication, division and minus signs that editors and pasted text
// bring in by their ASCII forms, and line breaks by spaces. False when the
// result would exceed 255 characters.
bool NormalizeExpressionText(std::string_view input, char (&out)[kExpressionTextBytes], std::size_t& length);

} // namespace kestrune::dsp
