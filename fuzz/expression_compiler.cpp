// Arbitrary bytes as expression text: compiling never crashes, a refusal leaves
// the empty program, and a compiled program gives finite values for finite inputs.
#include "engine/ExpressionCompiler.h"
#include "engine/ExpressionEvaluator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using namespace kestrune::dsp;

namespace {

ExpressionInputs InputSet(int which)
{
    ExpressionInputs in;
    switch (which) {
    case 0: // a whole-sound route at its start
        break;
    case 1: // the cutoff in the middle of a long note
        in.x = 1200.0f;
        in.env = 0.8f;
        in.lfo1 = -0.3f;
        in.velocity = 0.7f;
        in.key = 60.0f / 127.0f;
        in.seconds = 3.7;
        in.beats = 7.4;
        in.minimum = 20.0f;
        in.maximum = 24000.0f;
        in.target = 9;
        break;
    case 2: // extreme but finite values
        in.x = -1e6f;
        in.timbre = 1.0f;
        in.random = -1.0f;
        in.cc = 1.0f;
        in.seconds = 86400.0 * 3;
        in.beats = 1e7;
        in.minimum = 5.0f;
        in.maximum = -5.0f;
        in.bpm = 0.0f;
        for (float& s : in.sent)
            s = 1e30f;
        break;
    default: // time before the start, a gain control
        in.x = 0.3f;
        in.seconds = -1.0;
        in.beats = -2.0;
        in.bpm = 999.0f;
        in.target = 0;
        break;
    }
    return in;
}

bool IsAllZero(const ExpressionProgram& program)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&program);
    for (std::size_t i = 0; i < sizeof program; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ExpressionCompileResult result = CompileExpression(text);
    const bool refused = result.error[0] != '\0';
    if (refused == result.program.valid || std::memchr(result.error, '\0', sizeof result.error) == nullptr)
        __builtin_trap();
    if (refused && !IsAllZero(result.program))
        __builtin_trap();
    if (result.program.count > kMaxExpressionInstructions)
        __builtin_trap();
    for (int which = 0; which < 4; ++which) {
        if (!std::isfinite(EvaluateExpression(result.program, InputSet(which))))
            __builtin_trap();
    }
    // The same text always compiles to the same bytes.
    const ExpressionCompileResult again = CompileExpression(text);
    if (std::memcmp(&again, &result, sizeof result) != 0)
        __builtin_trap();
    return 0;
}
