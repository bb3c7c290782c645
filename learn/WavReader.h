#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stop_token>
#include <vector>

namespace kestrune::learn {

// A recording mixed down to mono.
struct WavSamples {
    double sampleRate = 0.0;    // Hz, from the format chunk
    std::vector<float> samples; // one per frame; integer data lies in -1 .. 1
};

// Random access to the bytes of one WAV file, wherever they are kept.
class WavByteSource {
public:
    virtual ~WavByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies destination.size() bytes from offset; false when they cannot all be read.
    virtual bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) = 0;
};

// Reads a RIFF/WAVE recording of 16-bit integer or 32-bit float samples, any channel count,
// averaged to mono. Throws core::OperationCancelled on a stop request and std::runtime_error
// with a user-readable message for every malformed or unsupported file.
WavSamples ReadWavFile(const std::filesystem::path& path, std::stop_token stop);

// The same reader over a file already in memory.
WavSamples ReadWavBytes(std::span<const std::byte> bytes, std::stop_token stop);

// The reader itself, over any byte source.
WavSamples ReadWavSource(WavByteSource& source, std::stop_token stop);

} // namespace kestrune::learn
