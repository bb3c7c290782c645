#pragma once
#include "io/ModelRecipe.h"
#include "plugin/state/HostState.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::desktop {

// Saved patch files and the tag list each has as far as the session knows, ordered by path.
using TagFileMap = std::map<juce::File, std::vector<std::string>>;

inline constexpr const char* kInvalidUndoStateMessage = "Invalid undo state";

// Everything one undo step stores of the window: the design part, the session state as host-state
// text, the tags written into saved files and the window's layout.
struct UndoStateContent {
    std::uint64_t designEpoch = 0;
    std::uint64_t designNode = 0;
    bool morphPreview = false;
    juce::File soundFile;  // empty when the sound has no file
    juce::File layoutFile; // empty when the layout is not from a file
    std::optional<std::string> designText; // the current variation's session text, when there is one
    std::string soundText;                 // host-state text
    TagFileMap tagFiles;
    std::unique_ptr<juce::XmlElement> layout; // the "Layout" element; none when null
};

// The undo-state text: one line of XML, root "KestruneUndo". Every byte of the stored texts comes
// back from ReadUndoStateText, CR included (JUCE's parser would turn a raw CR into LF).
std::string WriteUndoStateText(const UndoStateContent& content);

// An undo-state text taken apart and checked whole: nothing in it can fail once this returned.
struct ParsedUndoState {
    std::unique_ptr<juce::XmlElement> root;
    plugin::HostState state; // of "Sound"
    std::uint64_t designEpoch = 0;
    std::uint64_t designNode = 0;
    bool morphPreview = false;
    std::optional<std::string> designText; // read and checked as host-state text too
    juce::File soundFile;
    juce::File layoutFile;
    const juce::XmlElement* layout = nullptr; // inside root
    std::optional<io::ModelRecipe> recipe;    // of the layout's "modelRecipe"
};

// Throws std::runtime_error "Invalid undo state" for text that is not such a state (bad XML, other
// root, no "Sound", a number or path that is no number or full path), or the host-state or recipe
// reader's own error. Touches nothing.
ParsedUndoState ReadUndoStateText(const std::string& text);

} // namespace kestrune::desktop
