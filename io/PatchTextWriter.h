#pragma once
#include "model/PatchDocument.h"

#include <string>

namespace kestrune::io {

// The document as patch text: "KESTRUNE_PATCH=18", the name, the tags when
// there are any, every key of the key table in table order and, with a morph
// pair, its position and both patches under "morph.a." and "morph.b.". LF line
// ends. Throws std::runtime_error when the name or the text exceeds 4 MiB.
std::string WritePatchText(const PatchDocument& document);

} // namespace kestrune::io
