#include "ui/main/VisualDetailFile.h"

#include "ui/common/UiServices.h"

namespace kestrune::desktop {
namespace {

constexpr juce::int64 kLargestFileBytes = 64; // a digit; anything far longer is not this file

} // namespace

int ParseVisualDetailMode(const juce::String& text) { return juce::jlimit(0, 2, text.getIntValue()); }

int ReadVisualDetailMode(const juce::File& settingsFolder)
{
    const juce::File file = settingsFolder.getChildFile(kVisualDetailFileName);
    if (!file.existsAsFile() || file.getSize() > kLargestFileBytes)
        return 0;
    return ParseVisualDetailMode(file.loadFileAsString());
}

bool WriteVisualDetailMode(const juce::File& settingsFolder, int mode)
{
    (void)settingsFolder.createDirectory();
    const juce::String digit(juce::jlimit(0, 2, mode));
    return CurrentUiServices().WriteFileAtomically(settingsFolder.getChildFile(kVisualDetailFileName),
                                                   juce::MemoryBlock(digit.toRawUTF8(), digit.getNumBytesAsUTF8()));
}

} // namespace kestrune::desktop
