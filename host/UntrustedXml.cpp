#include "host/UntrustedXml.h"

#include "base/Utf8Validity.h"

#include <cctype>
#include <string_view>
#include <filesystem>
#include <system_error>

namespace kestrune::desktop {
namespace {

// Whether a well-formed numeric character reference ("&#65;", "&#x41;") starts the text.
bool IsNumericReference(std::string_view text)
{
    std::size_t next = 2;
    const bool hex = next < text.size() && (text[next] == 'x' || text[next] == 'X');
    if (hex)
        ++next;
    const std::size_t digits = next;
    while (next < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[next])) != 0
                                      : text[next] >= '0' && text[next] <= '9'))
        ++next;
    return next > digits && next < text.size() && text[next] == ';';
}

// JUCE's parser reads past the end of its text on some malformed references: a hexadecimal one
// that the end of the text cuts off ("&#x4" as the last characters), one with no digits or no
// closing ';' ("&#x=", "&#4K"), and an '&' that starts no reference, whose text up to the next
// ';' it parses as XML of its own ("&<K>&#x5;" parses "<K>&#x5", cut off again). Only the
// predefined entities and well-formed numeric references reach it, as XML allows without a
// DOCTYPE (refused above). An '&' in a comment or a CDATA section is refused too: a quoted
// attribute value can hide where those start, and the files this reads never hold them.
// The text is UTF-8, whose multi-byte sequences hold no ASCII bytes, so it is scanned byte by byte.
bool HasMalformedReference(std::string_view text)
{
    static constexpr std::string_view kPredefined[] = {"amp;", "quot;", "apos;", "lt;", "gt;"};
    const auto startsWithIgnoringCase = [](std::string_view s, std::string_view prefix) {
        if (s.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
                return false;
        return true;
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::string_view rest = text.substr(at);
        if (rest[0] != '&')
            continue;
        if (rest.size() > 1 && rest[1] == '#') {
            if (!IsNumericReference(rest))
                return true;
            continue;
        }
        // JUCE matches the predefined names without regard to case.
        bool predefined = false;
        for (const std::string_view name : kPredefined)
            predefined = predefined || startsWithIgnoringCase(rest.substr(1), name);
        if (!predefined)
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
    if (HasMalformedReference(std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8())))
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
