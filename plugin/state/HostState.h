#pragma once
#include "model/HostPatch.h"
#include "model/Patch.h"

#include <cstdint>
#include <string>
#include <vector>

// Everything of one instrument instance that its host saves with a project, and that the edit
// history keeps for undo: the sound with its two playing flags (the leading HostPatch), the
// morph end points, name and tags, and the main window's view, size and keyboard settings.
namespace kestrune::plugin {

// The ranges ReadHostState keeps the window settings in.
inline constexpr int kMinHostView = 0, kMaxHostView = 6;
inline constexpr int kMinEditorWidth = 960, kMaxEditorWidth = 2400;
inline constexpr int kMinEditorHeight = 640, kMaxEditorHeight = 1600;
inline constexpr int kMinKeyboardOctave = 1, kMaxKeyboardOctave = 7;

struct HostState : dsp::HostPatch {
    dsp::Patch patchA;
    dsp::Patch patchB;
    std::string name = "UNTITLED"; // UTF-8
    std::vector<std::string> tags;
    float morphPosition = 0.0f; // 0 (A) .. 1 (B)
    // The main window's view: 0 perform, 1 design, 2 classic, 3 instrument building,
    // 4..6 the pages of the modelling view.
    std::int32_t view = 1;
    std::int32_t width = 1280; // editor size in pixels
    std::int32_t height = 800;
    std::int32_t octave = 4; // of the on-screen keyboard
    bool keyboardShown = false;
};

// A state as the plug-in hands it to its editor, with the revision it has reached and the
// host change count it was taken at.
struct HostSnapshot {
    HostState state;
    std::uint64_t revision = 0;
    std::uint64_t hostChangeCount = 0;
};

} // namespace kestrune::plugin
