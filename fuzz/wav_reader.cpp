// Feeds arbitrary bytes to the WAV reader: it must either decode them or refuse them with
// a runtime error, never crash, read out of bounds or allocate beyond the input's size. The same
// bytes read from a file (through the reader's windowed file source) give the same samples or
// the same refusal; a file costs a write and a read, so of the refused inputs one in eight is
// compared.
#include "learn/WavReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

struct Outcome {
    std::optional<kestrune::learn::WavSamples> wav;
    std::string message;
};

template <typename Read>
Outcome Attempt(Read read)
{
    Outcome outcome;
    try {
        outcome.wav = read();
    } catch (const std::runtime_error& e) {
        outcome.message = e.what();
    }
    return outcome;
}

const std::filesystem::path& FilePath()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestrune-fuzz-wav-" + std::to_string(::getpid()) + ".wav");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrune::learn;
    const Outcome memory = Attempt([&] { return ReadWavBytes(std::as_bytes(std::span(data, size)), {}); });
    if (memory.wav) {
        // Every accepted file has a usable rate and at most one sample per data frame.
        const WavSamples& wav = *memory.wav;
        if (wav.sampleRate < 8000.0 || wav.sampleRate > 384000.0 || wav.samples.empty() || wav.samples.size() > size / 2)
            std::abort();
    }

    if (!memory.wav && size % 8 != 0)
        return 0;
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const Outcome file = Attempt([&] { return ReadWavFile(FilePath(), {}); });
    if (memory.message != file.message || memory.wav.has_value() != file.wav.has_value())
        std::abort();
    if (memory.wav && (memory.wav->sampleRate != file.wav->sampleRate || memory.wav->samples != file.wav->samples))
        std::abort();
    return 0;
}
