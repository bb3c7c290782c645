// Writes the factory bank as a C++ source: every bank sound's patch text as a
// named constant and FindFactoryBankText over them. Run by the build; usage:
//   kestrune_factory_bank_generator <output.cpp>
#include "tools/factory_bank/BankSound.h"

#include "io/PatchTextFormat.h"
#include "io/core/FileReplace.h"
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"
#include "model/Morph.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using kestrune::io::PatchDocument;
using kestrune::io::bank::BankSound;

// Wraps the patch in a fresh document, so name, tags and morph pair stay at their defaults and two
// results differ only through their patches.
std::string PatchOnlyText(const kestrune::dsp::Patch& patch)
{
    PatchDocument document;
    document.patch = patch;
    return kestrune::io::WritePatchText(document);
}

// The exception carries the resource name and ends in main as exit code 1.
void Require(bool condition, const BankSound& sound, const std::string& what)
{
    if (!condition)
        throw std::logic_error(std::string(sound.resource) + ": " + what);
}

// The text of one sound, checked so that what the program loads is exactly what was voiced.
std::string CheckedText(const BankSound& sound)
{
    const PatchDocument& document = sound.document;
    const std::string text = kestrune::io::WritePatchText(document);
    const std::string header = std::string(kestrune::io::kPatchHeaderKey) + "=" +
                               std::to_string(kestrune::io::kPatchFormatVersion) + "\n";
    Require(text.starts_with(header), sound, "text does not start with the current header");
    Require(document.patch.quality == kestrune::dsp::Quality::Factor2, sound, "quality is not 1");

    const PatchDocument reread = kestrune::io::ReadPatchText(text);
    // Comparing the two texts catches a value that the reader drops or alters on the way back.
    Require(kestrune::io::WritePatchText(reread) == text, sound, "text changes when read and written again");

    if (const auto& pair = document.snapshots) {
        Require(pair->a.architecture == document.patch.architecture &&
                    pair->b.architecture == document.patch.architecture,
                sound, "morph halves differ in architecture from the sound");
        const kestrune::dsp::Patch blend = kestrune::dsp::MorphPatches(pair->a, pair->b, pair->position);
        // The blend has no name, tags or pair of its own, so only the patches are compared. For a
        // pair at position 0, blending must give the same text as half a.
        Require(PatchOnlyText(blend) == PatchOnlyText(document.patch), sound,
                "sound differs from its morph pair blended at its position");
    }
    return text;
}

// One C++ string literal per line of text; quotes, backslashes and other bytes escaped.
void AppendLiteral(std::string& out, const std::string& text)
{
    out += "    \"";
    // The byte is unsigned so that values from 0x80 up stay positive for the range test and the
    // octal format.
    for (unsigned char byte : text) {
        if (byte == '\n') {
            // A newline closes one literal and opens the next, and the compiler joins them again.
            // Text that ends in a newline leaves an empty last literal, which adds nothing.
            out += "\\n\"\n    \"";
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte >= 0x7f || byte == '?') {
            // An octal escape takes at most three digits, so a digit that follows stays separate:
            // a tab before 1 becomes \0111, read as a tab and then 1. The question mark is escaped
            // too, which keeps trigraphs from forming. Five chars hold the backslash, three digits
            // and the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += "\"";
}

std::string GeneratedSource(const std::vector<BankSound>& sounds)
{
    std::string out;
    out += "// Generated at build time from tools/factory_bank; edit the sound definitions there.\n";
    out += "#include \"io/FactoryBankResources.h\"\n\n";
    out += "namespace kestrune::io {\nnamespace {\n\n";
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        out += "constexpr char kText" + std::to_string(i) + "[] =\n";
        AppendLiteral(out, CheckedText(sounds[i]));
        out += ";\n\n";
    }
    out += "struct EmbeddedText {\n    std::string_view name;\n    std::string_view text;\n};\n\n";
    out += "constexpr EmbeddedText kTexts[] = {\n";
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const std::string constant = "kText" + std::to_string(i);
        // The index ties each row to its constant, and sizeof minus 1 leaves out the terminating
        // zero. The resource name is quoted as it stands, so it must not contain a quote or a
        // backslash.
        out += "    {\"" + std::string(sounds[i].resource) + "\", {" + constant + ", sizeof " + constant + " - 1}},\n";
    }
    out += "};\n\n} // namespace\n\n";
    out += "std::string_view FindFactoryBankText(std::string_view resourceName)\n{\n";
    out += "    for (const EmbeddedText& entry : kTexts)\n";
    out += "        if (entry.name == resourceName)\n            return entry.text;\n";
    out += "    return {};\n}\n\n} // namespace kestrune::io\n";
    return out;
}

// Any result other than kReplaced becomes an exception, so the build sees a failed write.
void WriteReplacing(const std::filesystem::path& path, const std::string& content)
{
    if (kestrune::core::ReplaceFileContents(path, content) != kestrune::core::FileReplaceResult::kReplaced)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: kestrune_factory_bank_generator <output.cpp>\n";
        return 2;
    }
    try {
        const std::filesystem::path output = argv[1];
        // A bare file name has an empty parent path and needs no directory.
        if (output.has_parent_path())
            std::filesystem::create_directories(output.parent_path());
        // The whole source is built before WriteReplacing runs, so a failed check leaves an
        // existing output file as it was.
        WriteReplacing(output, GeneratedSource(kestrune::io::bank::BuildBankSounds()));
    } catch (const std::exception& error) {
        std::cerr << "factory bank: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
