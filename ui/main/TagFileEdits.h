#pragma once
#include "model/PatchDocument.h"
#include "ui/main/UndoStateText.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <span>
#include <vector>

namespace kestrune::desktop {

inline constexpr const char* kTagsChangedOutsideMessage =
    "Patch tags changed outside Kestrune; file was not overwritten.";

// One planned rewrite of a saved patch file: the document as read, and as it is to be written.
struct TagEdit {
    std::filesystem::path path;
    io::PatchDocument before;
    io::PatchDocument after;
};

// Replaces one file with a document through a temporary file and a rename (the desktop's
// WriteFileAtomically), so a failed write leaves the file as it was.
void WriteTagEditFile(const std::filesystem::path& path, const io::PatchDocument& document);

// Writes every `after` in order, all or nothing: when a write fails, the files written before it
// get their `before` back, last first, and io::TagEditFailure is thrown with the failure and the
// files whose restore failed too.
void ApplyTagEditsWithRollback(std::span<const TagEdit> edits);

// The tag lists an undo state wants: its "TagFile" elements, a later one for a path winning.
TagFileMap WantedTagFiles(const juce::XmlElement& undoState);

// Brings each file of `known` (the tags a file had before its first edit in this run) to the tags
// `wanted` gives it, or back to that baseline when `wanted` has none. `applied` is what the session
// believes each file holds; a file holding anything else is never overwritten. On success `applied`
// becomes `wanted` and the result says whether any file was rewritten; on failure nothing of
// `applied` changes and every file is as it was, as far as a rollback can make it so.
bool ApplyTagFiles(const TagFileMap& wanted, const TagFileMap& known, TagFileMap& applied);

} // namespace kestrune::desktop
