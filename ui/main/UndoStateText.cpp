#include "ui/main/UndoStateText.h"

#include "io/PatchTags.h"
#include "plugin/state/HostStateText.h"

#include <charconv>
#include <stdexcept>

namespace kestrune::desktop {
namespace {

juce::String FromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

[[noreturn]] void ThrowInvalid() { throw std::runtime_error(kInvalidUndoStateMessage); }

void AddTextChild(juce::XmlElement& parent, const char* tag, const std::string& text)
{
    parent.createNewChildElement(tag)->addTextElement(FromUtf8(text));
}

// JUCE writes line breaks inside text content as they are and its parser turns CR (and CR LF) into
// LF. In a one-line document every raw line break is text content, where a character reference
// means the same character: so the text stays one line and keeps its bytes.
std::string EscapeLineBreaks(const juce::String& xml)
{
    const std::string raw = xml.toStdString();
    std::string out;
    out.reserve(raw.size() + raw.size() / 16);
    for (const char c : raw) {
        if (c == '\n')
            out += "&#10;";
        else if (c == '\r')
            out += "&#13;";
        else
            out += c;
    }
    return out;
}

std::uint64_t ReadCount(const juce::XmlElement& root, const char* name)
{
    const std::string text = root.getStringAttribute(name, "0").toStdString();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        ThrowInvalid();
    return value;
}

// An empty attribute is no file; anything else must be a full path (a relative one has no meaning here).
juce::File ReadFile(const juce::String& path)
{
    if (path.isEmpty())
        return {};
    if (!juce::File::isAbsolutePath(path))
        ThrowInvalid();
    return juce::File(path);
}

} // namespace

std::string WriteUndoStateText(const UndoStateContent& content)
{
    juce::XmlElement root("KestruneUndo");
    root.setAttribute("designPatchEpoch", juce::String(content.designEpoch));
    root.setAttribute("designNode", juce::String(content.designNode));
    root.setAttribute("morphPreview", content.morphPreview ? 1 : 0);
    root.setAttribute("file", content.soundFile.getFullPathName());
    root.setAttribute("layoutFile", content.layoutFile.getFullPathName());
    if (content.designText)
        AddTextChild(root, "DesignSound", *content.designText);
    AddTextChild(root, "Sound", content.soundText);
    for (const auto& [file, tags] : content.tagFiles) {
        auto* tagFile = root.createNewChildElement("TagFile");
        tagFile->setAttribute("path", file.getFullPathName());
        tagFile->setAttribute("tags", FromUtf8(io::JoinTags(tags)));
    }
    if (content.layout)
        root.addChildElement(new juce::XmlElement(*content.layout));
    return EscapeLineBreaks(root.toString(juce::XmlElement::TextFormat().singleLine()));
}

ParsedUndoState ReadUndoStateText(const std::string& text)
{
    ParsedUndoState parsed;
    // The text is the window's own, held in memory: parsed from a string, no outside entity can load.
    juce::XmlDocument document(FromUtf8(text));
    parsed.root = document.getDocumentElement();
    if (parsed.root == nullptr || !parsed.root->hasTagName("KestruneUndo") || document.getLastParseError().isNotEmpty())
        ThrowInvalid();
    const auto* sound = parsed.root->getChildByName("Sound");
    if (sound == nullptr)
        ThrowInvalid();
    const juce::XmlElement& root = *parsed.root;

    parsed.state = plugin::ReadHostState(sound->getAllSubText().toStdString());
    parsed.layout = root.getChildByName("Layout");
    if (parsed.layout != nullptr && parsed.layout->hasAttribute("modelRecipe"))
        parsed.recipe = io::ReadModelRecipe(parsed.layout->getStringAttribute("modelRecipe").toStdString());

    // Checked here although the session reads it only within the same design epoch: a bad text found
    // later would fail the step after tags on disk were already rewritten.
    if (const auto* design = root.getChildByName("DesignSound")) {
        parsed.designText = design->getAllSubText().toStdString();
        (void) plugin::ReadHostState(*parsed.designText);
    }
    parsed.designEpoch = ReadCount(root, "designPatchEpoch");
    parsed.designNode = ReadCount(root, "designNode");
    parsed.morphPreview = root.getBoolAttribute("morphPreview", false);
    parsed.soundFile = ReadFile(root.getStringAttribute("file"));
    parsed.layoutFile = ReadFile(root.getStringAttribute("layoutFile"));
    for (const auto* tagFile : root.getChildWithTagNameIterator("TagFile"))
        if (ReadFile(tagFile->getStringAttribute("path")) == juce::File())
            ThrowInvalid();
    return parsed;
}

} // namespace kestrune::desktop
