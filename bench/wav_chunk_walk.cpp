// The WAV reader on the worst file it accepts: 256 MiB holding 32 M empty chunks before a small
// data chunk, timed against a file of the same size that is one data chunk (the bytes a plain
// recording makes it read). A plain program; one line:
//   wav_chunk_walk chunks <seconds> data <seconds> ratio <chunks / data>
#include "learn/WavReader.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFileBytes = 256u * 1024 * 1024;
constexpr std::uint32_t kHeaderBytes = 12 + 24; // RIFF header and format chunk
constexpr std::uint32_t kTailDataBytes = 4;

void Put32(std::vector<char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

void PutText(std::vector<char>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// Mono 16-bit, or stereo float (whose 8-byte frames let 256 MiB of data stay within the frame limit).
std::vector<char> Header(bool stereoFloat)
{
    std::vector<char> out;
    PutText(out, "RIFF");
    Put32(out, kFileBytes - 8);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    Put32(out, 16);
    const unsigned char mono16[16] = {1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0};
    const unsigned char stereoFloat32[16] = {3, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xDC, 5, 0, 8, 0, 32, 0};
    const unsigned char* fmt = stereoFloat ? stereoFloat32 : mono16;
    out.insert(out.end(), fmt, fmt + 16);
    return out;
}

void WriteChunksFile(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> header = Header(false);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<char> block;
    for (int i = 0; i < 8192; ++i) {
        PutText(block, "pad ");
        Put32(block, 0);
    }
    const std::uint32_t emptyChunks = (kFileBytes - kHeaderBytes - 8 - kTailDataBytes) / 8;
    for (std::uint32_t done = 0; done < emptyChunks; done += 8192)
        out.write(block.data(), static_cast<std::streamsize>(8 * std::min<std::uint32_t>(8192, emptyChunks - done)));
    std::vector<char> data;
    PutText(data, "data");
    Put32(data, kTailDataBytes);
    data.resize(data.size() + kTailDataBytes);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

void WriteDataFile(const fs::path& path)
{
    std::vector<char> header = Header(true);
    PutText(header, "data");
    Put32(header, (kFileBytes - kHeaderBytes - 8) / 8 * 8);
    std::ofstream(path, std::ios::binary).write(header.data(), static_cast<std::streamsize>(header.size()));
    fs::resize_file(path, kFileBytes);
}

double SecondsToRead(const fs::path& path)
{
    const auto start = std::chrono::steady_clock::now();
    const kestrune::learn::WavSamples wav = kestrune::learn::ReadWavFile(path, {});
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return wav.samples.empty() ? -1.0 : elapsed.count();
}

} // namespace

int main()
{
    const fs::path folder = fs::temp_directory_path() / ("kestrune-bench-wav-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path chunks = folder / "chunks.wav", data = folder / "data.wav";
    WriteChunksFile(chunks);
    WriteDataFile(data);
    const double chunkSeconds = SecondsToRead(chunks);
    const double dataSeconds = SecondsToRead(data);
    fs::remove_all(folder);
    std::printf("wav_chunk_walk chunks %.3f data %.3f ratio %.2f\n", chunkSeconds, dataSeconds, chunkSeconds / dataSeconds);
    return chunkSeconds < 0 || dataSeconds < 0 ? 1 : 0;
}
