/*
 * Keeps section presets as XML files, with a list of remembered files for each kind. Writing
 * cleans the name, picks an unused file name and stores the encoded payload; reading checks
 * version, kind, size and text before it returns the payload. Saving a preset does not add it to
 * the list, so a caller that wants it remembered calls AddPresetLocation as well. A list that
 * cannot be read counts as empty, while a failed save or an unusable preset throws.
 */
#include "host/SectionPresets.h"

#include "base/Utf8Validity.h"

#include "host/SettingsFolder.h"
#include "host/UntrustedXml.h"

#include <algorithm>
#include <stdexcept>

namespace kestrune::desktop {
namespace {

constexpr const char* kExtension = ".kestrune-preset";
constexpr const char* kLocationsName = "locations.xml";

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

// Writes `xml` beside `target` and moves it over the target, so a failed write leaves any
// previous file as it was.
bool WriteXmlReplacing(const juce::XmlElement& xml, const juce::File& target)
{
    // The temporary file sits in the target's folder, so that folder must exist by now; both
    // callers create it first.
    juce::TemporaryFile temp(target);
    if (!xml.writeTo(temp.getFile()))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

bool CreateFolder(const juce::File& folder) { return folder.isDirectory() || folder.createDirectory().wasOk(); }

} // namespace

juce::File SectionPresetFolder(const juce::String& kind)
{
    return GetSettingsFolder().getChildFile("Presets").getChildFile(kind);
}

juce::Array<juce::File> ListSectionPresets(const juce::String& kind)
{
    const auto folder = SectionPresetFolder(kind);
    if (!folder.isDirectory())
        return {};
    // The extension filter keeps the locations list, which lives in the same folder, out of the
    // result.
    auto files = folder.findChildFiles(juce::File::findFiles, false, juce::String("*") + kExtension);
    files.sort();
    return files;
}

juce::String CleanSectionPresetName(const juce::String& name)
{
    // createLegalFileName strips both path separators, so a name cannot leave the folder; what
    // is left must still be a name of its own.
    const auto cleaned = juce::File::createLegalFileName(name.trim()).substring(0, kMaxSectionPresetNameLength);
    // These two would name the folder itself or its parent. The empty result makes
    // WriteSectionPreset refuse the name.
    if (cleaned == "." || cleaned == "..")
        return {};
    return cleaned;
}

juce::File WriteSectionPreset(const juce::String& kind, const juce::String& name, const juce::String& payload)
{
    const auto cleaned = CleanSectionPresetName(name);
    if (cleaned.isEmpty() || payload.getNumBytesAsUTF8() > kMaxSectionPresetPayloadBytes)
        Fail("Enter a preset name; preset data must be under 1 MB");
    const auto folder = SectionPresetFolder(kind);
    if (!CreateFolder(folder))
        Fail("Could not create preset folder");
    // A taken name gets a number, so saving "Lead" twice leaves two files. The number is added
    // after the length cut and can take the name past 80 characters.
    const auto file = folder.getNonexistentChildFile(cleaned, kExtension, true);

    juce::XmlElement xml("KestrunePreset");
    xml.setAttribute("version", 1);
    xml.setAttribute("kind", kind);
    // Base64 turns line breaks and markup in the payload into plain characters. A full 1 MB
    // payload grows by a third to about 1.4 million characters, which still fits the 2 MB file
    // limit.
    xml.addTextElement(juce::Base64::toBase64(payload.toRawUTF8(), payload.getNumBytesAsUTF8()));
    if (!WriteXmlReplacing(xml, file))
        Fail("Could not save preset");
    return file;
}

juce::String ReadSectionPreset(const juce::File& file, const juce::String& kind)
{
    if (!file.existsAsFile() || file.getSize() > kMaxSectionPresetFileBytes)
        Fail("Preset is missing or too large");
    const auto xml = ReadUntrustedXmlFile(file, kMaxSectionPresetFileBytes);
    // The kind is stored in the file itself, so a preset copied into another kind's folder is
    // still refused.
    if (xml == nullptr || !xml->hasTagName("KestrunePreset") || xml->getIntAttribute("version", 0) != 1
        || xml->getStringAttribute("kind") != kind)
        Fail("This preset belongs to a different section or has an unsupported format");

    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, xml->getAllSubText())
        || decoded.getDataSize() > kMaxSectionPresetPayloadBytes
        // The payload is the text a section wrote: bytes that are not clean UTF-8 would not come
        // back the same from a juce::String.
        || !core::IsCleanUtf8(std::string_view(static_cast<const char*>(decoded.getData()), decoded.getDataSize())))
        Fail("Invalid preset data");
    return juce::String::fromUTF8(static_cast<const char*>(decoded.getData()),
                                  static_cast<int>(decoded.getDataSize()));
}

std::vector<juce::File> ReadPresetLocations(const juce::String& kind)
{
    std::vector<juce::File> files;
    const auto xml = ReadUntrustedXmlFile(SectionPresetFolder(kind).getChildFile(kLocationsName),
                                          kMaxPresetLocationsFileBytes);
    if (xml == nullptr)
        return files;
    for (const auto* child : xml->getChildIterator()) {
        if (!child->hasTagName("File"))
            continue;
        const auto path = child->getStringAttribute("path");
        if (!juce::File::isAbsolutePath(path))
            continue;
        const juce::File file(path);
        // Of two equal entries the first stays, which is the newer one in a list saved by
        // AddPresetLocation.
        if (!file.existsAsFile() || std::find(files.begin(), files.end(), file) != files.end())
            continue;
        files.push_back(file);
    }
    return files;
}

void AddPresetLocation(const juce::String& kind, const juce::File& file)
{
    auto files = ReadPresetLocations(kind);
    // Erasing before inserting moves a known file to the front instead of listing it twice. With
    // 128 others listed, the last one drops out. Entries whose files are gone also leave the saved
    // list, because ReadPresetLocations skipped them.
    std::erase(files, file);
    files.insert(files.begin(), file);
    if (files.size() > static_cast<size_t>(kMaxPresetLocations))
        files.resize(kMaxPresetLocations);

    const auto folder = SectionPresetFolder(kind);
    if (!CreateFolder(folder))
        Fail("Could not update preset list");
    juce::XmlElement xml("PresetLocations");
    for (const auto& entry : files)
        xml.createNewChildElement("File")->setAttribute("path", entry.getFullPathName());
    if (!WriteXmlReplacing(xml, folder.getChildFile(kLocationsName)))
        Fail("Could not update preset list");
}

} // namespace kestrune::desktop
