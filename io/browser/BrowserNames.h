#pragma once
#include <filesystem>
#include <string_view>

namespace kestrune::desktop {

// Compares UTF-8 texts character by character on each character's upper-case form (a byte that
// starts no valid character counts as itself): < 0, 0 or > 0.
int CompareIgnoringCase(std::string_view a, std::string_view b);

// Whether the path's extension is ".kestrune", in any letter case.
bool HasPatchExtension(const std::filesystem::path& file);

} // namespace kestrune::desktop
