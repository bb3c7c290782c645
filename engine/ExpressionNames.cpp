/*
 * Resolves the names in an expression against three constant tables: functions, inputs and
 * constants. ParseName looks in the function table when a parenthesis follows the name; otherwise
 * it tries the constants first and then the inputs. The comparison is exact, so the names passed
 * in must already be lower case, and the scans return the first match.
 */
#include "engine/ExpressionNames.h"

#include <cstring>
#include <numbers>

namespace kestrune::dsp {
namespace {

using F = FunctionForm;
using Op = ExpressionOp;

// Omitted fields take the struct's defaults: one argument, value 0 and seconds. ParseMathCall
// reads the argument count; the other parse methods decide their own. A time unit's value is its
// factor, so bars(2) becomes 2 * 4 = 8 beats.
constexpr ExpressionFunction kFunctions[] = {
    {"sin", F::Sine, Op::Sine},
    {"sine", F::Sine, Op::Sine},
    {"cos", F::Math, Op::Cosine},
    {"cosine", F::Math, Op::Cosine},
    {"tan", F::Math, Op::Tan},
    {"tanh", F::Math, Op::Tanh},
    {"abs", F::Math, Op::Abs},
    {"ln", F::Math, Op::Ln},
    {"log", F::Math, Op::Ln},
    {"log10", F::Math, Op::Log10},
    {"log2", F::Math, Op::Log2},
    {"exp", F::Math, Op::Exp},
    {"exp2", F::Math, Op::Exp2},
    {"sqrt", F::Math, Op::Sqrt},
    {"floor", F::Math, Op::Floor},
    {"ceil", F::Math, Op::Ceil},
    {"round", F::Math, Op::Round},
    {"asin", F::Math, Op::Asin},
    {"acos", F::Math, Op::Acos},
    {"atan", F::Math, Op::Atan},
    {"sign", F::Math, Op::Sign},
    {"min", F::Math, Op::Min, 2},
    {"max", F::Math, Op::Max, 2},
    {"pow", F::Math, Op::Pow, 2},
    {"clamp", F::Math, Op::Clamp, 3},
    {"lerp", F::Math, Op::Lerp, 3},
    {"seconds", F::TimeUnit, Op::TimeUnit, 1, 1.0f, ValueKind::Seconds},
    {"ms", F::TimeUnit, Op::TimeUnit, 1, 0.001f, ValueKind::Seconds},
    {"beats", F::TimeUnit, Op::TimeUnit, 1, 1.0f, ValueKind::Beats},
    {"bars", F::TimeUnit, Op::TimeUnit, 1, 4.0f, ValueKind::Beats},
    {"sent", F::Sent, Op::Sent},
    {"rampup", F::RampOrStep, Op::Ramp, 1, 1.0f},
    {"rampdown", F::RampOrStep, Op::Ramp, 1, -1.0f},
    {"stepup", F::RampOrStep, Op::Step, 1, 1.0f},
    {"stepdown", F::RampOrStep, Op::Step, 1, -1.0f},
    {"curveup", F::Curve, Op::Curve, 3, 1.0f},
    {"curvedown", F::Curve, Op::Curve, 3, -1.0f},
    {"oscillate", F::Oscillate, Op::Oscillator, 2},
    {"env", F::Envelope, Op::Envelope, 6},
    {"loop", F::Loop, Op::LoopBegin},
};

struct InputName {
    const char* name;
    int index;
};

// Aliases share an index, which becomes the argument of PushInput. The name env is also a
// function: env alone reads input 1, while env( starts an envelope.
constexpr InputName kInputs[] = {
    {"x", 0},     {"input", 0},   {"env", 1},      {"env1", 1},  {"lfo1", 2}, {"lfo2", 3},  {"velocity", 4},
    {"vel", 4},   {"key", 5},     {"pressure", 6}, {"press", 6}, {"timbre", 7}, {"random", 8}, {"rand", 8},
    {"cc", 9},
};

struct ConstantName {
    const char* name;
    float value;
};

constexpr ConstantName kConstants[] = {
    {"pi", std::numbers::pi_v<float>},
    {"tau", 2.0f * std::numbers::pi_v<float>},
    {"e", std::numbers::e_v<float>},
};

} // namespace

// The pointer refers to the static table, so callers don't free it and it stays valid.
const ExpressionFunction* FindExpressionFunction(const char* name)
{
    for (const ExpressionFunction& f : kFunctions)
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

int FindExpressionInput(const char* name, bool& isX)
{
    for (const InputName& input : kInputs) {
        if (std::strcmp(input.name, name) == 0) {
            isX = input.index == 0; // "x" and "input" are the bare base value
            return input.index;
        }
    }
    return -1;
}

// On a miss, value keeps what the caller put there.
bool FindExpressionConstant(const char* name, float& value)
{
    for (const ConstantName& constant : kConstants) {
        if (std::strcmp(constant.name, name) == 0) {
            value = constant.value;
            return true;
        }
    }
    return false;
}

} // namespace kestrune::dsp
