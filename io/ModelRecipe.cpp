/*
 * Writes a recipe as text and answers two questions about recipes: whether a control still fits
 * the macro of a patch, and whether a patch name stays in the recipe's folder. WriteModelRecipe
 * emits the header, four fields and then each section followed by its controls, the order in which
 * ReadModelRecipe attaches controls to sections.
 */
#include "io/ModelRecipe.h"

#include "model/RelativeMacro.h"

#include <cstring>

namespace kestrune::io {
namespace {

// Escapes just the quote and the backslash, the two bytes the reader treats specially inside
// quotes: a"b becomes "a\"b".
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

bool ModelControl::MatchesMacro(const dsp::Patch& patch) const
{
    if (!dsp::IsMacroControl(id))
        return true;
    // The index is in range only because the test above has let nothing but macro ids through.
    const dsp::RelativeMacro& macro = patch.macro[id - dsp::kFirstMacroControl];
    if (!macro.present)
        return false;
    // A name may fill the whole field with no zero byte, so the search is bounded and the field's
    // size then serves as the length.
    const void* end = std::memchr(macro.name, '\0', dsp::kMacroNameBytes);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - macro.name)
                                   : static_cast<std::size_t>(dsp::kMacroNameBytes);
    return std::string_view(macro.name, length) == macroName;
}

bool IsSiblingPatchName(std::string_view patch)
{
    for (const char c : patch) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the control
        // byte test below without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return patch.ends_with(kModelPatchExtension);
}

std::string WriteModelRecipe(const ModelRecipe& recipe)
{
    std::string out = "KESTRUNE_MODEL 1\n";
    const auto field = [&out](std::string_view word, std::string_view value) {
        out += word;
        out += ' ';
        AppendQuoted(out, value);
        out += '\n';
    };
    field("name", recipe.name);
    field("patch", recipe.patch);
    field("description", recipe.description);
    field("note", recipe.note);
    for (const ModelSection& section : recipe.sections) {
        out += "section ";
        AppendQuoted(out, section.title);
        out += ' ';
        AppendQuoted(out, section.description);
        out += '\n';
        for (const ModelControl& control : section.controls) {
            out += "control ";
            out += std::to_string(control.id);
            out += ' ';
            AppendQuoted(out, control.label);
            out += ' ';
            AppendQuoted(out, control.description);
            out += ' ';
            // Written as "" for a plain control too, because the reader expects all four items on
            // each control line.
            AppendQuoted(out, control.macroName);
            out += '\n';
        }
    }
    return out;
}

} // namespace kestrune::io
