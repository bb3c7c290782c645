/*
 * Reads and writes the window's layout settings as small text files, one per concern. Reading
 * treats each file on its own, so a bad one costs only its own setting, and checks or clamps the
 * numbers before they reach the window. Writing creates the folder first and then replaces whole
 * files.
 */
#include "ui/main/LayoutSettingsFiles.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace kestrune::desktop {
namespace {

constexpr const char* kOrderFile = "layout-v1.txt";
constexpr const char* kSizesFile = "layout-sizes-v2.txt";
constexpr const char* kOldSizesFile = "layout-sizes-v1.txt";
constexpr const char* kPresentationFile = "layout-presentation-v1.txt";
constexpr const char* kLayoutFileFile = "layout-file-v1.txt";
constexpr const char* kWorkspaceModeFile = "workspace-mode-v1.txt";
constexpr juce::int64 kLargestFileBytes = 64 * 1024; // a few numbers or one path; more is not ours

juce::String ReadText(const juce::File& folder, const char* name)
{
    const juce::File file = folder.getChildFile(name);
    // A missing or oversized file reads as empty text, which the callers treat like a file without
    // numbers.
    if (!file.existsAsFile() || file.getSize() > kLargestFileBytes)
        return {};
    return file.loadFileAsString();
}

// Up to `count` integers read as a stream reads them, stopping at the first that is not one.
template <std::size_t N>
std::size_t ReadIntegers(const juce::String& text, std::array<int, N>& values)
{
    std::istringstream stream(text.toStdString());
    std::size_t read = 0;
    // The result counts only the values read; a caller must compare it with the count it needs,
    // since a short text leaves the array partly filled.
    while (read < N && stream >> values[read])
        ++read;
    return read;
}

std::optional<LayoutSizes> ReadSizes(const juce::File& folder)
{
    std::array<int, 3> v{};
    const auto clamped = [](int key, int browser, int inspector) {
        return LayoutSizes{std::clamp(key, 80, 480), std::clamp(browser, 180, 480), std::clamp(inspector, 112, 300)};
    };
    // The newer file wins when it gives three numbers. Otherwise the older one is tried, and it
    // must give all three itself, so values from the two files never mix.
    if (ReadIntegers(ReadText(folder, kSizesFile), v) == 3)
        return clamped(v[0], v[1], v[2]);
    if (ReadIntegers(ReadText(folder, kOldSizesFile), v) == 3) {
        // The older file measured the keyboard without its frame and at two thirds of today's scale.
        const int key = static_cast<int>(std::lround((std::clamp(v[0], 120, 320) - 46) * 1.5));
        // A stored height of 154 becomes (154 - 46) * 1.5 = 162, which is today's default. The
        // other two values carry over unscaled and are clamped like new ones.
        return clamped(key, v[1], v[2]);
    }
    return std::nullopt;
}

std::optional<std::array<int, 12>> ReadOrder(const juce::File& folder)
{
    std::array<int, 12> order{};
    if (ReadIntegers(ReadText(folder, kOrderFile), order) != order.size())
        return std::nullopt;
    // A sorted copy must read exactly 0 to 11, so a duplicate, a gap or a number out of range
    // rejects the whole order; the unsorted original is what gets returned.
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 12; ++i)
        if (sorted[static_cast<std::size_t>(i)] != i)
            return std::nullopt;
    return order;
}

void Write(const juce::File& folder, const char* name, const juce::String& text)
{
    (void)folder.getChildFile(name).replaceWithText(text, false, false, "\r\n");
}

} // namespace

StoredLayoutSettings ReadLayoutSettings(const juce::File& settingsFolder)
{
    StoredLayoutSettings settings;
    // Empty text converts to 0, so a missing file gives view mode 0, and larger or negative
    // numbers are pulled into range.
    settings.viewMode = juce::jlimit(0, 5, ReadText(settingsFolder, kPresentationFile).getIntValue());
    settings.sizes = ReadSizes(settingsFolder);
    const juce::String path = ReadText(settingsFolder, kLayoutFileFile).trim();
    // Only the form of the path is tested; the file itself may no longer exist.
    if (juce::File::isAbsolutePath(path))
        settings.layoutFile = juce::File(path);
    settings.inspectorOrder = ReadOrder(settingsFolder);
    return settings;
}

void WriteLayoutSettings(const juce::File& settingsFolder, const std::array<int, 12>& inspectorOrder,
                         const LayoutSizes& sizes, int viewMode, const juce::File& layoutFile)
{
    (void)settingsFolder.createDirectory();
    juce::String order;
    // The trailing space is harmless, because the reader skips white space between numbers.
    for (const int slot : inspectorOrder)
        order << slot << " ";
    Write(settingsFolder, kOrderFile, order);
    // Only the newer sizes file is written; as it is read first, it overrides any older file left
    // in the folder.
    Write(settingsFolder, kSizesFile,
          juce::String(sizes.keyHeight) + " " + juce::String(sizes.browserWidth) + " "
              + juce::String(sizes.inspectorRowHeight) + "\n");
    Write(settingsFolder, kPresentationFile, juce::String(viewMode));
    // An empty path is written as empty text, which clears an earlier choice at the next read.
    Write(settingsFolder, kLayoutFileFile, layoutFile == juce::File() ? juce::String() : layoutFile.getFullPathName());
}

// The view mode goes to the same file that WriteLayoutSettings uses, so whichever runs last
// decides what is read back.
void WriteWorkspaceMode(const juce::File& settingsFolder, bool performView, int viewMode)
{
    (void)settingsFolder.createDirectory();
    Write(settingsFolder, kWorkspaceModeFile, performView ? "perform" : "design");
    Write(settingsFolder, kPresentationFile, juce::String(viewMode));
}

} // namespace kestrune::desktop
