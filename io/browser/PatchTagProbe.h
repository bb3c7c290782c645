#pragma once
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrune::desktop {

// The tags of a patch file from its first 8 lines: the first line that begins with "tags=" is
// read as a patch's tags line would be (unescaped and normalised). No such line, a file that
// cannot be opened or a tags line that does not parse give no tags. Throws
// core::OperationCancelled when a stop is requested before a line is read.
std::vector<std::string> ProbePatchTags(const std::filesystem::path& file, std::stop_token stop);

} // namespace kestrune::desktop
