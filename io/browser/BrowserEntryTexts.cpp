/*
 * Turns a file's byte count and modification time into the short texts of a folder row.
 */
#include "io/browser/BrowserEntryTexts.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

namespace kestrune::desktop {

std::string SizeDescription(std::uintmax_t bytes)
{
    constexpr auto kLargest = static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max());
    const std::uintmax_t size = bytes > kLargest ? kLargest : bytes;
    if (size == 1)
        return "1 byte";
    if (size < 1024)
        return std::to_string(size) + " bytes";
    // GB is the largest unit, so 2048 GB reads "2048.0 GB".
    const char* suffix = " GB";
    double divisor = 1024.0 * 1024.0 * 1024.0;
    if (size < 1024 * 1024) {
        suffix = " KB";
        divisor = 1024.0;
    } else if (size < 1024 * 1024 * 1024) {
        suffix = " MB";
        divisor = 1024.0 * 1024.0;
    }
    char text[64];
    // The unit is chosen before rounding: 1536 bytes give "1.5 KB", but 1048575 bytes give "1024.0
    // KB".
    std::snprintf(text, sizeof text, "%.1f%s", static_cast<double>(size) / divisor, suffix);
    return text;
}

std::string ModificationText(std::filesystem::file_time_type time)
{
    using namespace std::chrono;
    const auto wallClock = time_point_cast<milliseconds>(file_clock::to_sys(time));
    const auto ms = wallClock.time_since_epoch().count();
    // Rounds down before 1970 too: -1 ms gives (-1 - 999) / 1000 = -1, where plain division would
    // give 0.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%d %b '%y %H:%M", &local);
    return std::string(text, length);
}

} // namespace kestrune::desktop
