#pragma once
#include "model/PatchDocument.h"

#include <filesystem>
#include <istream>
#include <string>

namespace kestrune::io {

// Reads a ".kestrune" file as raw bytes and parses it; anything but a regular
// file (links followed) cannot be opened. Throws std::runtime_error:
// "cannot open Kestrune patch", "Kestrune patch exceeds the 4 MiB file limit",
// "cannot read complete Kestrune patch", "Kestrune patch changed while reading",
// or any error of ReadPatchText.
PatchDocument ReadPatchFile(const std::filesystem::path& path);

// The bytes of an open binary stream, by the rules of ReadPatchFile: sized by
// seeking to its end, refused beyond 4 MiB, and refused when fewer or more bytes
// than that size can be read (the file was cut or grew meanwhile).
std::string ReadPatchBytes(std::istream& in);

// Writes the document's patch text through ReplaceFileContents (a temporary file
// beside the real file, moved over it), so a failed or interrupted save leaves the
// previous file intact and a saved file keeps its link, mode and owner. Throws std::runtime_error: any error of WritePatchText (before
// anything is touched), "cannot write Kestrune patch", "failed writing Kestrune patch".
void WritePatchFile(const std::filesystem::path& path, const PatchDocument& document);

} // namespace kestrune::io
