#pragma once
#include <juce_core/juce_core.h>

#include <functional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

namespace kestrune::desktop {

// What a tag rewrite changed: the file, the tags it held and the tags it holds now.
struct PatchTagChange {
    juce::File file;
    std::vector<std::string> oldTags;
    std::vector<std::string> newTags;
};

// Moves a finished temporary file over its target; the error when it could not.
using TagFileMover = std::function<std::error_code(const juce::File& temporary, const juce::File& target)>;

// Rewrites the tags stored in a patch file: reads it again, refuses when its tags are no longer
// `expectedTags`, writes the whole patch with `newTags` (current format) into "<name>_temp<hex>"
// beside it and moves that over the file, so the file is either untouched or fully replaced and
// no temporary file is left. Throws std::runtime_error (the reader's or writer's message,
// "Patch tags changed while the tag editor was open; reopen it to edit the latest tags",
// "Could not replace patch tags: " and the system's message) or core::OperationCancelled.
PatchTagChange ReplacePatchTags(const juce::File& file, const std::vector<std::string>& newTags,
                                const std::vector<std::string>& expectedTags, std::stop_token stop);
// The same with the final move made by `move` (tests inject failures of the move here).
PatchTagChange ReplacePatchTags(const juce::File& file, const std::vector<std::string>& newTags,
                                const std::vector<std::string>& expectedTags, std::stop_token stop,
                                const TagFileMover& move);

} // namespace kestrune::desktop
