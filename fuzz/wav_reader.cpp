// Feeds arbitrary bytes to the WAV reader: it must either decode them or refuse them with
// a runtime error, never crash, read out of bounds or allocate beyond the input's size.
#include "learn/WavReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto wav = kestrune::learn::ReadWavBytes(std::as_bytes(std::span(data, size)), {});
        // Every accepted file has a usable rate and at most one sample per data frame.
        if (wav.sampleRate < 8000.0 || wav.sampleRate > 384000.0 || wav.samples.empty() || wav.samples.size() > size / 2)
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
