#include "host/UntrustedXml.h"

#include "base/Utf8Validity.h"

#include <string_view>
#include <filesystem>
#include <system_error>

namespace kestrune::desktop {
namespace {

// JUCE's parser reads past the end of its text on some malformed character references (a
// hexadecimal one that the end of the text cuts off, "&#x4" as the last characters, or one with
// no digits or no closing ';', "&#x=" or "&#4K"): only well-formed ones reach it.
bool HasMalformedCharacterReference(const juce::String& text)
{
    for (int at = text.indexOf("&#"); at >= 0; at = text.indexOf(at + 2, "&#")) {
        int next = at + 2;
        const bool hex = text[next] == 'x' || text[next] == 'X';
        if (hex)
            ++next;
        const int digits = next;
        while (hex ? juce::CharacterFunctions::getHexDigitValue(text[next]) >= 0
                   : juce::CharacterFunctions::isDigit(text[next]))
            ++next;
        if (next == digits || next >= text.length() || text[next] != ';')
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<juce::XmlElement> ParseUntrustedXml(const juce::String& text)
{
    // JUCE's XML parser steps over a malformed UTF-8 sequence by its lead byte's length and can
    // read past the end of the text: only clean UTF-8 reaches it (JUCE's own check lets
    // overlong sequences and bad continuation bytes through).
    if (!core::IsCleanUtf8(std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8())))
        return nullptr;
    if (text.containsIgnoreCase("<!DOCTYPE") || text.containsIgnoreCase("<!ENTITY"))
        return nullptr;
    // A processing instruction inside an element, followed by text and the end of the input,
    // never ends JUCE's parser: only the leading XML declaration may be one.
    const int start = text.length() - text.trimStart().length();
    const int instruction = text.indexOf("<?");
    if (instruction >= 0 && (instruction != start || text.indexOf(instruction + 2, "<?") >= 0))
        return nullptr;
    if (HasMalformedCharacterReference(text))
        return nullptr;
    juce::XmlDocument document(text);
    auto root = document.getDocumentElement();
    // JUCE returns what it read before an error (an unclosed tag, say): a damaged file is refused whole.
    if (document.getLastParseError().isNotEmpty())
        return nullptr;
    return root;
}

std::unique_ptr<juce::XmlElement> ReadUntrustedXmlFile(const juce::File& file, juce::int64 maxBytes)
{
    std::error_code error;
    const std::filesystem::path path(file.getFullPathName().toStdString());
    if (!std::filesystem::is_regular_file(path, error) || error)
        return nullptr;
    const auto size = std::filesystem::file_size(path, error);
    if (error || maxBytes < 0 || size > static_cast<std::uintmax_t>(maxBytes))
        return nullptr;

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return nullptr;
    juce::MemoryBlock bytes;
    // Read one byte past the cap, so a file that grew since the size check is refused too.
    in.readIntoMemoryBlock(bytes, maxBytes + 1);
    if (static_cast<juce::int64>(bytes.getSize()) > maxBytes)
        return nullptr;
    // Checked as bytes, before a juce::String could drop or mend any of them.
    if (!core::IsCleanUtf8(std::string_view(static_cast<const char*>(bytes.getData()), bytes.getSize())))
        return nullptr;
    return ParseUntrustedXml(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()),
                                                    static_cast<int>(bytes.getSize())));
}

} // namespace kestrune::desktop
