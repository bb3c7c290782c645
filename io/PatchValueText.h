#pragma once
#include "model/ControlId.h"
#include "model/ExpressionProgram.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// How each kind of patch member is spelled in patch text. Numbers are always
// in the classic locale, whatever the process locale is.
namespace kestrune::io {

enum class PatchValueKind : std::uint8_t {
    Float,      // 9 significant digits, "." as decimal point
    Bool,       // "1"/"0"; reads "1" or "true" as true, anything else as false
    U8,         // 0..255
    I8,         // -128..127
    U32,        // 0..4294967295
    Enum,       // a one-byte enumeration by number, range left to sanitising
    Control,    // a ControlId; "no control" is spelled 65535
    Text32,     // NUL-padded 32-byte field, at most 31 bytes, escaped
    Text48,     // NUL-padded 48-byte field, at most 47 bytes, escaped
    Expression, // a modulation expression by its source text, compiled on reading
    Legacy,     // read-only "grain.mode": 1 clears the compatibility byte, any other number sets 24
};

// One member of a patch and the kind it is spelled as.
struct PatchField {
    PatchValueKind kind;
    void* address;
};

// The kind follows from the member's type.
inline PatchField FieldOf(float& v) { return {PatchValueKind::Float, &v}; }
inline PatchField FieldOf(bool& v) { return {PatchValueKind::Bool, &v}; }
inline PatchField FieldOf(std::uint8_t& v) { return {PatchValueKind::U8, &v}; }
inline PatchField FieldOf(std::int8_t& v) { return {PatchValueKind::I8, &v}; }
inline PatchField FieldOf(std::uint32_t& v) { return {PatchValueKind::U32, &v}; }
inline PatchField FieldOf(dsp::ControlId& v) { return {PatchValueKind::Control, &v}; }
inline PatchField FieldOf(char (&v)[32]) { return {PatchValueKind::Text32, v}; }
inline PatchField FieldOf(char (&v)[48]) { return {PatchValueKind::Text48, v}; }
inline PatchField FieldOf(dsp::ExpressionProgram& v) { return {PatchValueKind::Expression, &v}; }
template <typename E>
    requires std::is_enum_v<E> && (sizeof(E) == 1)
PatchField FieldOf(E& v)
{
    return {PatchValueKind::Enum, &v};
}

// Appends the member's value text (nothing for the legacy kind).
void AppendPatchValue(std::string& out, PatchField field);

// Parses a value text into the member; throws std::runtime_error with
// "Invalid patch integer", "Invalid patch number" or "Patch text field is too long".
void AssignPatchValue(PatchField field, std::string_view value);

void AppendPatchFloat(std::string& out, float value);
// A finite decimal number after optional leading white space, nothing after it.
float ParsePatchFloat(std::string_view text);
// ASCII digits only, 0..4294967295.
std::uint32_t ParsePatchUnsigned32(std::string_view text);

} // namespace kestrune::io
