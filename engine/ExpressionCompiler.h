#pragma once
#include "model/ExpressionProgram.h"

#include <string_view>

namespace kestrune::dsp {

inline constexpr int kExpressionErrorBytes = 128;

struct ExpressionCompileResult {
    ExpressionProgram program = {};
    char error[kExpressionErrorBytes] = {}; // empty on success
};

// Compiles a one-line modulation expression (UTF-8). On success the program is
// valid and holds the normalised text; on failure the program is the empty
// default program and `error` reads "<message> (at character <n>)", n being the
// 1-based position in the normalised text. Pure and reentrant; numbers are read
// independently of the process locale.
ExpressionCompileResult CompileExpression(std::string_view text);

} // namespace kestrune::dsp
