#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrune::desktop {

// A file size as the folder tree shows it: "1 byte", "<n> bytes" below 1,024, else the value
// with one decimal and " KB", " MB" or " GB" in steps of 1,024 (the desktop framework's own
// description, so rows read the same as its file lists).
std::string SizeDescription(std::uintmax_t bytes);

// A modification time in local wall-clock time as "%d %b '%y %H:%M" ("07 Mar '25 14:05");
// empty when it cannot be converted.
std::string ModificationText(std::filesystem::file_time_type time);

} // namespace kestrune::desktop
