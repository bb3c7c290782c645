#pragma once
#include "model/PatchDocument.h"

#include <string_view>

namespace kestrune::io {

// Parses patch text into a whole document, migrated to the current version and
// sanitised. Unknown keys are skipped; of a repeated key the last line wins.
// Throws std::runtime_error at the first fault (no partial document):
// "Kestrune patch exceeds the 4 MiB file limit", "not a Kestrune patch",
// "Invalid patch integer", "Invalid patch number", "Patch text field is too long".
PatchDocument ReadPatchText(std::string_view text);

} // namespace kestrune::io
