// A compiled expression run tick after tick, as the engine runs a route: the kept run (the
// validator's verdict, the cached base position, the last result of a timeless program) must
// give exactly the result of a fresh evaluation while time, the base and the other inputs move.
// The first byte chooses the input's reading: expression text, or raw instructions that reach the
// validator's refusals.
#include "engine/ExpressionCompiler.h"
#include "engine/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using namespace kestrune::dsp;

namespace {

constexpr int kTicks = 12;
constexpr double kTickSeconds = 16.0 / 48000.0 * 37.0; // a few control ticks apart

// The inputs at one tick: time always moves; the base and range hold for stretches, then move;
// the target changes once.
ExpressionInputs InputsAt(int tick, std::uint8_t seed)
{
    ExpressionInputs in;
    in.seconds = tick * kTickSeconds;
    in.bpm = 60.0f + static_cast<float>(seed % 5) * 37.0f;
    in.beats = in.seconds * in.bpm / 60.0;
    in.x = tick < 5 ? 1200.0f : 1200.0f + 100.0f * static_cast<float>(tick);
    in.minimum = 20.0f;
    in.maximum = tick < 9 ? 24000.0f : 12000.0f;
    in.target = tick < 7 ? ControlId{9} : ControlId{0};
    in.env = static_cast<float>(tick % 3) * 0.4f;
    in.lfo1 = std::sin(static_cast<float>(tick));
    in.velocity = (seed & 1) != 0 ? 0.7f : 0.0f;
    in.key = 60.0f / 127.0f;
    in.sent[seed % kModulationRouteCount] = tick < 4 ? 0.0f : 0.25f;
    return in;
}

bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void CheckRun(const ExpressionProgram& program, std::uint8_t seed, bool finite)
{
    ExpressionRun run = PrepareExpressionRun(program);
    if (run.wellFormed != IsWellFormedExpression(program))
        __builtin_trap();
    for (int tick = 0; tick < kTicks; ++tick) {
        const ExpressionInputs in = InputsAt(tick, seed);
        const float fresh = EvaluateExpression(program, in);
        const float kept = EvaluateExpression(program, in, run);
        if (!Same(fresh, kept) || (finite && !std::isfinite(kept)))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    if ((mode & 0x80) == 0) {
        const ExpressionCompileResult result =
            CompileExpression(std::string_view(reinterpret_cast<const char*>(data), size));
        if (result.program.valid && !IsWellFormedExpression(result.program))
            __builtin_trap(); // the compiler emits only well-formed programs
        CheckRun(result.program, mode, true);
        return 0;
    }
    // Raw instructions: op, argument, beats flag, then the two values, for as many as fit.
    ExpressionProgram program;
    constexpr std::size_t kBytesPerInstruction = 3 + 2 * sizeof(float);
    const std::size_t count = std::min<std::size_t>(size / kBytesPerInstruction, kMaxExpressionInstructions);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * kBytesPerInstruction;
        ExpressionInstruction& instruction = program.instructions[i];
        instruction.op = p[0];
        instruction.argument = p[1];
        instruction.beats = (p[2] & 1) != 0;
        std::memcpy(&instruction.value, p + 3, sizeof(float));
        std::memcpy(&instruction.value2, p + 3 + sizeof(float), sizeof(float));
    }
    program.count = static_cast<std::uint8_t>(count);
    program.valid = true;
    program.returns_shape = (mode & 1) != 0;
    program.has_oscillator = (mode & 2) != 0;
    program.has_loop = (mode & 4) != 0;
    CheckRun(program, mode, false);
    return 0;
}
