/*
 * Compiles in three stages: normalising the text, parsing it with instructions written straight
 * into the result's program, and checking the one typed value left on the emitter's stack. A
 * failure becomes an error string, which carries a character position once parsing has begun. The
 * normalised text, hash and valid flag are filled in last, so a refused text leaves with valid
 * unset.
 */
#include "engine/ExpressionCompiler.h"

#include "engine/ExpressionMessages.h"
#include "engine/ExpressionParser.h"
#include "engine/ExpressionTextNormalizer.h"

#include <charconv>
#include <cstring>

namespace kestrune::dsp {
namespace msg = expression_messages;
namespace {

void CopyText(char (&out)[kExpressionErrorBytes], const char* text)
{
    // Stops after 127 characters and leaves the last byte alone, so a text that long is terminated
    // only because the caller has already zeroed the buffer.
    std::strncpy(out, text, kExpressionErrorBytes - 1);
}

// "<message> (at character <n>)", n printed without the process locale.
void FormatError(char (&out)[kExpressionErrorBytes], const char* message, std::size_t position)
{
    // std::to_chars writes no terminator. The zeroed array, with its last byte held back, supplies
    // one; position 4 gives "5".
    char number[24] = {};
    std::to_chars(number, number + sizeof number - 1, position + 1);
    const char* parts[] = {message, " (at character ", number, ")"};
    std::size_t length = 0;
    for (const char* part : parts) {
        for (; *part != '\0' && length < kExpressionErrorBytes - 1; ++part)
            out[length++] = *part;
    }
    out[length] = '\0';
}

bool ReturnsDuration(const TypedValue& result)
{
    return result.kind == ValueKind::Seconds || result.kind == ValueKind::Beats;
}

} // namespace

ExpressionCompileResult CompileExpression(std::string_view text)
{
    // Zeroed as a whole, padding included, so that one text always gives the same bytes.
    ExpressionCompileResult result;
    std::memset(static_cast<void*>(&result), 0, sizeof result);

    char normalized[kExpressionTextBytes] = {};
    std::size_t length = 0;
    if (!NormalizeExpressionText(text, normalized, length)) {
        CopyText(result.error, msg::kTooLong);
        return result;
    }

    ExpressionProgram& program = result.program;
    ExpressionParser parser(normalized, length, program);
    const char* message = nullptr;
    if (!parser.ParseExpression()) {
        message = parser.Message() != nullptr ? parser.Message() : msg::kInvalid;
    } else if (parser.Emitter().Depth() != 1 || ReturnsDuration(parser.Emitter().Top())) {
        message = msg::kReturnsDuration;
    }
    if (message != nullptr) {
        // A refused text leaves nothing behind: the program is the empty default one.
        std::memset(static_cast<void*>(&program), 0, sizeof program);
        FormatError(result.error, message, parser.Position());
        return result;
    }

    // Copies the whole buffer rather than length bytes, so the zero tail also matches between
    // equal texts.
    std::memcpy(program.text, normalized, sizeof normalized);
    program.returns_shape = parser.Emitter().Top().kind == ValueKind::Shape;
    program.text_hash = ExpressionTextHash(normalized, length);
    program.valid = true;
    return result;
}

} // namespace kestrune::dsp
