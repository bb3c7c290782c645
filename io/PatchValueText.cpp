/*
 * Converts single patch members to text and back. The kind in a PatchField selects the conversion
 * and also tells which type the untyped address points to, so a wrong kind would read or write the
 * wrong type. Integers and floats use the charconv functions, which ignore the locale, and text is
 * escaped on the way out and unescaped on the way in. Malformed numbers and overlong texts throw.
 */
#include "io/PatchValueText.h"

#include "engine/ExpressionCompiler.h"
#include "io/PatchEscaping.h"
#include "io/PatchTextFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace kestrune::io {
namespace {

[[noreturn]] void FailInteger() { throw std::runtime_error(kInvalidIntegerMessage); }
[[noreturn]] void FailNumber() { throw std::runtime_error(kInvalidNumberMessage); }

// Empty text is not a number, so a key with nothing after its "=" fails as an integer and does not
// read as 0.
bool IsAsciiDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digits only (no sign, no space), at most `maximum`.
std::uint64_t ParseDigits(std::string_view text, std::uint64_t maximum)
{
    if (!IsAsciiDigits(text))
        FailInteger();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits is reported as an error and does not wrap round. Leading
    // zeros are accepted, so "007" gives 7.
    if (error != std::errc() || end != text.data() + text.size() || value > maximum)
        FailInteger();
    return value;
}

// The sign is taken off first because ParseDigits accepts none. The limit depends on it: "-128" is
// valid, "128" is not, and a lone "-" fails because no digits remain.
std::int8_t ParseSignedByte(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::uint64_t magnitude = ParseDigits(text, negative ? 128 : 127);
    return static_cast<std::int8_t>(negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude));
}

template <typename Integer>
void AppendInteger(std::string& out, Integer value)
{
    // Room for the 20 digits of the largest 64-bit value. The text gets no closing NUL, so its
    // length comes from the returned pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The bytes before the first NUL, at most capacity - 1 of them, so that what
// is written can always be read back even from a field that lost its NUL.
std::string_view FixedText(const char* field, std::size_t capacity)
{
    // Searches one byte less than the field holds: a 32-byte field yields at most 31 bytes, which
    // is the longest text AssignFixedText accepts.
    const void* nul = std::memchr(field, '\0', capacity - 1);
    return {field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : capacity - 1};
}

// The limit counts bytes after unescaping, so escapes in the line do not use up room. For a
// 32-byte field 31 bytes fit and 32 throw, before the field is touched.
void AssignFixedText(char* field, std::size_t capacity, std::string_view value)
{
    const std::string text = UnescapePatchText(value);
    if (text.size() >= capacity)
        throw std::runtime_error(kTextFieldTooLongMessage);
    // Clearing the whole field supplies the closing NUL and removes the tail of a longer earlier
    // text.
    std::memset(field, 0, capacity);
    std::memcpy(field, text.data(), text.size());
}

constexpr std::uint8_t kLegacyVoiceRandomSkipsOff = 0;
constexpr std::uint8_t kLegacyVoiceRandomSkipsOn = 24;
// The spelling of "no control" in the text, kept apart from the value kNoControl has in memory.
constexpr std::uint64_t kNoControlText = 65535;

} // namespace

void AppendPatchFloat(std::string& out, float value)
{
    // printf's "%.9g": enough digits for every float to read back exactly.
    char buffer[32];
    // Nine significant digits without trailing zeros: 440 is written as "440" and the float
    // nearest 0.1 as "0.100000001".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    out.append(buffer, result.ptr);
}

float ParsePatchFloat(std::string_view text)
{
    // Leading spaces and the control characters from tab to carriage return are skipped here,
    // since from_chars does not skip them.
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    // A leading plus is dropped as from_chars refuses it. In "+-1" it is kept, so that the text
    // fails and does not read as -1.
    if (!text.empty() && text.front() == '+' && (text.size() == 1 || text[1] != '-'))
        text.remove_prefix(1);
    const char* const first = text.data();
    const char* const last = first + text.size();
    float value = 0.0f;
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Out of float range: a wider parse tells underflow (reads as zero or a
        // denormal, as any decimal reader does) from overflow (refused below).
        long double wide = 0.0L;
        const auto widened = std::from_chars(first, last, wide, std::chars_format::general);
        end = widened.ptr;
        error = widened.ec;
        // Narrowing makes the decision: 1e-60 becomes 0 and is accepted, while 1e60 becomes
        // infinite and fails the finite test.
        value = static_cast<float>(wide);
    }
    // All of the text has to be used, so "1.5x" fails. The finite test also refuses "inf" and
    // "nan", which from_chars would accept.
    if (error != std::errc() || end != last || !std::isfinite(value))
        FailNumber();
    return value;
}

std::uint32_t ParsePatchUnsigned32(std::string_view text)
{
    return static_cast<std::uint32_t>(ParseDigits(text, std::numeric_limits<std::uint32_t>::max()));
}

void AppendPatchValue(std::string& out, PatchField field)
{
    switch (field.kind) {
    case PatchValueKind::Float:
        AppendPatchFloat(out, *static_cast<const float*>(field.address));
        return;
    case PatchValueKind::Bool:
        out += *static_cast<const bool*>(field.address) ? '1' : '0';
        return;
    // An enum is stored as one byte and written as its number, so reordering its enumerators would
    // change the meaning of existing text.
    case PatchValueKind::U8:
    case PatchValueKind::Enum:
        AppendInteger(out, static_cast<unsigned>(*static_cast<const std::uint8_t*>(field.address)));
        return;
    case PatchValueKind::I8:
        AppendInteger(out, static_cast<int>(*static_cast<const std::int8_t*>(field.address)));
        return;
    case PatchValueKind::U32:
        AppendInteger(out, *static_cast<const std::uint32_t*>(field.address));
        return;
    case PatchValueKind::Control: {
        const dsp::ControlId id = *static_cast<const dsp::ControlId*>(field.address);
        AppendInteger(out, id == dsp::kNoControl ? kNoControlText : std::uint64_t{id});
        return;
    }
    case PatchValueKind::Text32:
        out += EscapePatchText(FixedText(static_cast<const char*>(field.address), 32));
        return;
    case PatchValueKind::Text48:
        out += EscapePatchText(FixedText(static_cast<const char*>(field.address), 48));
        return;
    // Only the source text is written; the compiled form is made again from it when the patch is
    // read.
    case PatchValueKind::Expression: {
        const auto& program = *static_cast<const dsp::ExpressionProgram*>(field.address);
        out += EscapePatchText(FixedText(program.text, dsp::kExpressionTextBytes));
        return;
    }
    case PatchValueKind::Legacy:
        return;
    }
}

// A value is parsed completely before it is stored, so one that throws leaves its member as it
// was.
void AssignPatchValue(PatchField field, std::string_view value)
{
    switch (field.kind) {
    case PatchValueKind::Float:
        *static_cast<float*>(field.address) = ParsePatchFloat(value);
        return;
    // Never throws: anything but "1" or "true", including empty text and "TRUE", reads as false.
    case PatchValueKind::Bool:
        *static_cast<bool*>(field.address) = value == "1" || value == "true";
        return;
    case PatchValueKind::U8:
    case PatchValueKind::Enum:
        *static_cast<std::uint8_t*>(field.address) = static_cast<std::uint8_t>(ParseDigits(value, 255));
        return;
    case PatchValueKind::I8:
        *static_cast<std::int8_t*>(field.address) = ParseSignedByte(value);
        return;
    case PatchValueKind::U32:
        *static_cast<std::uint32_t*>(field.address) = ParsePatchUnsigned32(value);
        return;
    case PatchValueKind::Control: {
        const std::uint64_t id = ParseDigits(value, kNoControlText);
        *static_cast<dsp::ControlId*>(field.address) =
            id == kNoControlText ? dsp::kNoControl : static_cast<dsp::ControlId>(id);
        return;
    }
    case PatchValueKind::Text32:
        AssignFixedText(static_cast<char*>(field.address), 32, value);
        return;
    case PatchValueKind::Text48:
        AssignFixedText(static_cast<char*>(field.address), 48, value);
        return;
    case PatchValueKind::Expression:
        *static_cast<dsp::ExpressionProgram*>(field.address) =
            dsp::CompileExpression(UnescapePatchText(value)).program;
        return;
    // The old key is translated into the current member: 1 stores 0, and any other valid integer,
    // such as 0 or 7, stores 24.
    case PatchValueKind::Legacy:
        *static_cast<std::uint8_t*>(field.address) =
            ParsePatchUnsigned32(value) == 1 ? kLegacyVoiceRandomSkipsOff : kLegacyVoiceRandomSkipsOn;
        return;
    }
}

} // namespace kestrune::io
