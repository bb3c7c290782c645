/*
 * Turns the MIDI settings into a small XML file and back. Reading starts from the struct's
 * defaults and changes them only when the root has the expected tag, so the caller gets usable
 * settings whatever is on disk. The attribute names in the writer and the reader have to stay in
 * step.
 */
#include "host/MidiSettingsFile.h"

#include "host/UntrustedXml.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

// A settings file with a few hundred devices is a few tens of kilobytes.
constexpr juce::int64 kMaxFileBytes = 1 << 20;

// Whole decimal numbers only; anything else is the default. Far out-of-range numbers clamp.
int ReadClampedInt(const juce::XmlElement& element, const char* name, int fallback, int lo, int hi)
{
    if (!element.hasAttribute(name))
        return fallback;
    const juce::String text = element.getStringAttribute(name).trim();
    // One sign may stand before the digits. A bend of "2.5" falls back to the default 2, while
    // "200" clamps to 96 and "-5" to 0.
    const juce::String digits = text.startsWithChar('-') || text.startsWithChar('+') ? text.substring(1) : text;
    if (digits.isEmpty() || !digits.containsOnly("0123456789"))
        return fallback;
    const auto value = text.getLargeIntValue();
    return static_cast<int>(std::clamp<juce::int64>(value, lo, hi));
}

} // namespace

MidiSettings ReadMidiSettings(const juce::File& file)
{
    MidiSettings settings;
    const auto root = ReadUntrustedXmlFile(file, kMaxFileBytes);
    if (root == nullptr || !root->hasTagName("MidiSettings"))
        return settings;
    settings.autoEnable = root->getBoolAttribute("autoEnable", true);
    settings.channel = ReadClampedInt(*root, "channel", 0, 0, 16);
    settings.bendRange = ReadClampedInt(*root, "bend", 2, 0, 96);
    for (auto* input : root->getChildWithTagNameIterator("Input")) {
        const juce::String id = input->getStringAttribute("id");
        // A repeated id keeps its last entry, and an input without the enabled attribute counts as
        // off.
        if (id.isNotEmpty())
            settings.inputs[id] = input->getBoolAttribute("enabled", false);
    }
    return settings;
}

bool WriteMidiSettings(const juce::File& file, const MidiSettings& settings)
{
    juce::XmlElement root("MidiSettings");
    root.setAttribute("autoEnable", settings.autoEnable ? 1 : 0);
    root.setAttribute("channel", settings.channel);
    root.setAttribute("bend", settings.bendRange);
    for (const auto& [id, enabled] : settings.inputs) { // std::map: ascending identifiers
        auto* input = root.createNewChildElement("Input");
        input->setAttribute("id", id);
        input->setAttribute("enabled", enabled ? 1 : 0);
    }
    // This also succeeds when the folder already exists.
    if (!file.getParentDirectory().createDirectory())
        return false;
    return root.writeTo(file);
}

} // namespace kestrune::desktop
