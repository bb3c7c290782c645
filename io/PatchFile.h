#pragma once
#include "model/PatchDocument.h"

#include <filesystem>

namespace kestrune::io {

// Reads a ".kestrune" file as raw bytes and parses it. Throws std::runtime_error:
// "cannot open Kestrune patch", "Kestrune patch exceeds the 4 MiB file limit",
// "cannot read complete Kestrune patch", "Kestrune patch changed while reading",
// or any error of ReadPatchText.
PatchDocument ReadPatchFile(const std::filesystem::path& path);

// Writes the document's patch text to a temporary file beside `path` and then
// renames it over `path`, so a failed or interrupted save leaves the previous
// file intact. Throws std::runtime_error: any error of WritePatchText (before
// anything is touched), "cannot write Kestrune patch", "failed writing Kestrune patch".
void WritePatchFile(const std::filesystem::path& path, const PatchDocument& document);

} // namespace kestrune::io
