#pragma once
#include <juce_core/juce_core.h>

namespace kestrune::desktop::testing {

// A fresh, empty folder that the settings folder points at for this object's lifetime; removed
// with everything in it afterwards, and the previous settings folder restored.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const juce::File& Folder() const { return folder; }
    juce::File File(const juce::String& name) const { return folder.getChildFile(name); }

private:
    juce::File folder;
    juce::File previous;
};

// Where every temp data folder of this process lives (a child of the system's temp folder).
juce::File TempDataRoot();

} // namespace kestrune::desktop::testing
