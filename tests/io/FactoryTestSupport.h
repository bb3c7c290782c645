#pragma once
#include "io/PatchTextWriter.h"
#include "model/Patch.h"
#include "model/PatchDocument.h"

#include <string>

namespace kestrune::io::test {

// The patch text of a bare document holding `patch`: compares two patches key by key.
inline std::string PatchOnlyText(const dsp::Patch& patch)
{
    PatchDocument document;
    document.patch = patch;
    return WritePatchText(document);
}

} // namespace kestrune::io::test
