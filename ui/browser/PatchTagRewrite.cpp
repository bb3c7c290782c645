/*
 * Changes the tags of one patch file by reading the whole document, swapping its tag list and
 * moving a freshly written copy over the original. The first overload passes in the real rename,
 * and the second does the work with whatever mover it is given.
 */
#include "ui/browser/PatchTagRewrite.h"

#include "io/PatchFile.h"
#include "io/core/OperationCancelled.h"
#include "ui/browser/BuildBrowserIndex.h"

#include <filesystem>
#include <stdexcept>

namespace kestrune::desktop {
namespace {

// A rename within the folder; the temporary file always lies beside its target.
std::error_code RenameOver(const juce::File& temporary, const juce::File& target)
{
    // This form of rename reports a failure through the error code instead of throwing.
    std::error_code error;
    std::filesystem::rename(ToPath(temporary), ToPath(target), error);
    return error;
}

} // namespace

PatchTagChange ReplacePatchTags(const juce::File& file, const std::vector<std::string>& newTags,
                                const std::vector<std::string>& expectedTags, std::stop_token stop)
{
    return ReplacePatchTags(file, newTags, expectedTags, stop, RenameOver);
}

PatchTagChange ReplacePatchTags(const juce::File& file, const std::vector<std::string>& newTags,
                                const std::vector<std::string>& expectedTags, std::stop_token stop,
                                const TagFileMover& move)
{
    core::ThrowIfCancelled(stop);
    io::PatchDocument document = io::ReadPatchFile(ToPath(file));
    // The comparison is exact, order and duplicates included: {"a", "b"} against {"b", "a"} throws
    // before anything is written.
    if (document.tags != expectedTags)
        throw std::runtime_error("Patch tags changed while the tag editor was open; reopen it to edit the latest tags");
    // Copies the old tags, so it must come before the document's list is overwritten.
    PatchTagChange change{file, document.tags, newTags};
    document.tags = newTags;
    core::ThrowIfCancelled(stop);

    // Named by the framework's rule and deleted, if still there, whenever this scope ends.
    const juce::TemporaryFile temporary(file);
    io::WritePatchFile(ToPath(temporary.getFile()), document);
    // The last point where a stop request counts; after this the result of the move decides.
    core::ThrowIfCancelled(stop);
    if (const std::error_code error = move(temporary.getFile(), file))
        throw std::runtime_error("Could not replace patch tags: " + error.message());
    return change;
}

} // namespace kestrune::desktop
