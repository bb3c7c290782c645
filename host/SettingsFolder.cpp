/*
 * Works out the settings folder anew on each call, so a changed override takes effect at the next
 * lookup; a mutex guards the shared override.
 */
#include "host/SettingsFolder.h"

#include <mutex>

namespace kestrune::desktop {
namespace {

struct FolderOverride {
    std::mutex mutex;
    juce::File folder;
};

FolderOverride& Override()
{
    // Built on the first call, which C++ makes thread-safe, so it is ready even during static
    // initialisation.
    static FolderOverride instance;
    return instance;
}

} // namespace

juce::File GetSettingsFolderOverride()
{
    auto& o = Override();
    std::lock_guard lock(o.mutex);
    return o.folder;
}

void SetSettingsFolderOverride(const juce::File& folder)
{
    auto& o = Override();
    std::lock_guard lock(o.mutex);
    o.folder = folder;
}

juce::File GetSettingsFolder()
{
    auto folder = GetSettingsFolderOverride();
    if (folder != juce::File())
        return folder;
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile("Kestrune");
}

} // namespace kestrune::desktop
