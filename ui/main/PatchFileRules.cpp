/*
 * Decides by file name how dropped files are handled and where a patch is saved or suggested,
 * without reading or writing file contents.
 */
#include "ui/main/PatchFileRules.h"

#include <stdexcept>

namespace kestrune::desktop {

DroppedFileKind KindOfDroppedFile(const juce::String& path)
{
    if (path.endsWithIgnoreCase(".kestrune-layout"))
        return DroppedFileKind::layout;
    if (path.endsWithIgnoreCase(".kestrune"))
        return DroppedFileKind::patch;
    if (path.endsWithIgnoreCase(".wav"))
        return DroppedFileKind::recording;
    return DroppedFileKind::none;
}

// The order of the drop decides: for "a.txt", "b.wav", "c.kestrune" the result is b.wav as a
// recording.
std::optional<DroppedFile> FirstUsableDrop(const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (const auto kind = KindOfDroppedFile(path); kind != DroppedFileKind::none)
            return DroppedFile{juce::File(path), kind};
    return std::nullopt;
}

juce::File PatchSaveTarget(const juce::File& chosen)
{
    if (chosen.getFileName().endsWithIgnoreCase(".kestrune"))
        return chosen;
    const auto target = chosen.getSiblingFile(chosen.getFileName() + ".kestrune");
    // The check applies to the appended name alone; a chosen name that already has the extension
    // returns above, even if the file exists.
    if (target.exists())
        throw std::runtime_error("Choose the .kestrune filename to confirm replacement");
    return target;
}

juce::File SuggestedPatchFile(const juce::String& soundName, const juce::File& documents)
{
    // Illegal characters are dropped, so "Bass/Lead" suggests "BassLead.kestrune". Trimming serves
    // the emptiness test and does not alter the name.
    auto name = juce::File::createLegalFileName(soundName);
    if (name.trim().isEmpty())
        name = "Kestrune Patch";
    return documents.getChildFile(name + ".kestrune");
}

} // namespace kestrune::desktop
