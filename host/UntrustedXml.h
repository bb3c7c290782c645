#pragma once
#include <juce_core/juce_core.h>

#include <memory>

namespace kestrune::desktop {

// The one way to parse XML that came from outside the program (settings and layout files,
// presets, clipboard payloads). JUCE's XmlDocument expands internal entities and, given a file,
// may resolve SYSTEM entities beside it, so any document type declaration or entity is refused
// and the text is parsed from a string with no input source.

// Null when the text holds "<!DOCTYPE" or "<!ENTITY" (any case) or does not parse.
std::unique_ptr<juce::XmlElement> ParseUntrustedXml(const juce::String& text);

// Null when the file is missing, not a regular file (a FIFO would block the reader), larger
// than maxBytes, unreadable, or refused by ParseUntrustedXml.
std::unique_ptr<juce::XmlElement> ReadUntrustedXmlFile(const juce::File& file, juce::int64 maxBytes);

} // namespace kestrune::desktop
