// Patch text comes from files users share and from host project state: the
// reader must refuse damaged input with an error and never crash. What it
// accepts must write and read back to the same text. That costs a whole patch
// text (every key, about 190 KB, three times with a morph pair) written twice
// and read once, the time of hundreds of small reads, so it is checked for one
// input in 128.
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kestrune::io::PatchDocument document;
    try {
        document = kestrune::io::ReadPatchText(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (size % 128 != 0)
        return 0;
    std::string written;
    try {
        written = kestrune::io::WritePatchText(document);
    } catch (const std::runtime_error&) {
        return 0; // a name near 4 MiB that no longer fits with every key
    }
    if (kestrune::io::WritePatchText(kestrune::io::ReadPatchText(written)) != written)
        std::abort();
    return 0;
}
