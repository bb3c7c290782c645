/*
 * Rewrites the tags in saved patch files when the session moves to another undo state.
 * ApplyTagFiles compares wanted with applied tags, reads and checks each file that differs, and
 * only then passes the list of edits on for writing. Failures travel as exceptions, so the
 * session's record of applied tags changes only after all writes succeeded.
 */
#include "ui/main/TagFileEdits.h"

#include "io/PatchFile.h"
#include "io/PatchTags.h"
#include "io/PatchTextWriter.h"
#include "ui/common/UiServices.h"

#include <exception>
#include <system_error>

namespace kestrune::desktop {
namespace {

std::filesystem::path PathOf(const juce::File& file)
{
    return std::filesystem::path(file.getFullPathName().toStdString());
}

const std::vector<std::string>& TagsOr(const TagFileMap& map, const juce::File& file,
                                       const std::vector<std::string>& fallback)
{
    const auto found = map.find(file);
    return found != map.end() ? found->second : fallback;
}

} // namespace

void WriteTagEditFile(const std::filesystem::path& path, const io::PatchDocument& document)
{
    const std::string text = io::WritePatchText(document);
    const juce::MemoryBlock bytes(text.data(), text.size());
    // A false result becomes an exception, which is what the rollback loop reacts to.
    if (!CurrentUiServices().WriteFileAtomically(juce::File(juce::String::fromUTF8(path.c_str())), bytes))
        throw std::filesystem::filesystem_error("rename", path, std::make_error_code(std::errc::io_error));
}

void ApplyTagEditsWithRollback(std::span<const TagEdit> edits)
{
    // Counts the completed writes. If the third of three edits fails it stays at 2, and the
    // restore handles edits 1 and 0; the failed file itself is not restored because its write left
    // it as it was.
    std::size_t written = 0;
    std::exception_ptr cause;
    for (; written < edits.size(); ++written) {
        try {
            WriteTagEditFile(edits[written].path, edits[written].after);
        } catch (...) {
            cause = std::current_exception();
            break;
        }
    }
    if (!cause)
        return;
    std::vector<std::filesystem::path> unrestored;
    while (written > 0) {
        const TagEdit& edit = edits[--written];
        try {
            WriteTagEditFile(edit.path, edit.before);
        } catch (...) {
            // One failed restore does not stop the others; its path is collected for the final
            // exception.
            unrestored.push_back(edit.path);
        }
    }
    throw io::TagEditFailure(cause, std::move(unrestored));
}

TagFileMap WantedTagFiles(const juce::XmlElement& undoState)
{
    TagFileMap wanted;
    for (const auto* tagFile : undoState.getChildWithTagNameIterator("TagFile"))
        wanted[juce::File(tagFile->getStringAttribute("path"))] =
            io::ParseTagList(tagFile->getStringAttribute("tags").toStdString());
    return wanted;
}

bool ApplyTagFiles(const TagFileMap& wanted, const TagFileMap& known, TagFileMap& applied)
{
    // Every file is read and checked before the first one is written.
    std::vector<TagEdit> edits;
    // Walking `known` rather than `wanted` also reaches files the wanted state no longer mentions,
    // which go back to their baseline tags.
    for (const auto& [file, baseline] : known) {
        const auto& wantedTags = TagsOr(wanted, file, baseline);
        const auto& currentTags = TagsOr(applied, file, baseline);
        if (wantedTags == currentTags)
            continue;
        const std::filesystem::path path = PathOf(file);
        io::PatchDocument before = io::ReadPatchFile(path);
        if (before.tags != currentTags)
            throw std::runtime_error(kTagsChangedOutsideMessage);
        // The whole document is copied and only its tags replaced, so the sound just read is
        // written back with them.
        io::PatchDocument after = before;
        after.tags = wantedTags;
        edits.push_back({path, std::move(before), std::move(after)});
    }
    ApplyTagEditsWithRollback(edits);
    // Reached even when there was nothing to write, so the record still follows the wanted state.
    applied = wanted;
    return !edits.empty();
}

} // namespace kestrune::desktop
