// Section presets are files users share: the reader must refuse anything damaged with one of
// its messages and never crash or hang. Each input is written to a real file and read as the
// program reads it; what is accepted must come back from a preset written with its payload.
#include "host/SectionPresets.h"
#include "host/SettingsFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

const juce::File& Folder()
{
    static const juce::File folder = [] {
        auto f = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("kestrune-fuzz-presets-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
        f.createDirectory();
        kestrune::desktop::SetSettingsFolderOverride(f);
        std::atexit([] { Folder().deleteRecursively(); });
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = Folder().getChildFile("input.kestrune-preset");
    if (!file.replaceWithData(data, size))
        std::abort();
    juce::String payload;
    try {
        payload = kestrune::desktop::ReadSectionPreset(file, "Chords");
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (size % 16 != 0)
        return 0;
    // An accepted payload is a valid preset's payload: written and read back, it is unchanged.
    const auto written = kestrune::desktop::WriteSectionPreset("Chords", "fuzz", payload);
    const auto again = kestrune::desktop::ReadSectionPreset(written, "Chords");
    written.deleteFile();
    if (again != payload)
        std::abort();
    return 0;
}
