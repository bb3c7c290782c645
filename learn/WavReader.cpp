/*
 * Decodes a WAV recording to mono floats, from a file, from memory or from another byte source.
 * ReadWavFile and ReadWavBytes wrap their input in a WavByteSource and hand it to ReadWavSource.
 * That walks the chunk headers, checks the format, loads the data chunk whole and mixes its
 * channels down. Sizes are checked against the real file before memory is reserved for samples,
 * and a failed check throws. The stop token is tested between chunks, read pieces and blocks of
 * frames, so a long read can be cancelled midway.
 */
#include "learn/WavReader.h"

#include "io/core/OperationCancelled.h"
#include "io/core/RegularFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

// The RIFF id, the RIFF size and the WAVE id, 4 bytes each; the first chunk starts right after
// them.
constexpr std::uint64_t kSmallestFileBytes = 12;
constexpr std::uint64_t kLargestFileBytes = 256ull * 1024 * 1024;
// 33,554,432 frames, nearly 12 minutes at 48 kHz. The file limit alone would let through four
// times as many mono 16-bit frames.
constexpr std::uint64_t kLargestFrameCount = 1ull << 25;
// Both the size of one data read and the largest window of FileByteSource; reads of this size
// bypass the window.
constexpr std::uint64_t kReadPieceBytes = 64 * 1024;
constexpr std::size_t kFramesPerStopTest = 4096;
// The learner sizes its renders by the sample rate, so the rate is bounded like the file: a
// recording outside 8,000..384,000 Hz is refused rather than learned from.
constexpr std::uint32_t kLowestSampleRateHz = 8000;
constexpr std::uint32_t kHighestSampleRateHz = 384000;

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;

using ChunkId = std::array<char, 4>;

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

std::uint16_t LittleEndian16(const std::byte* p)
{
    // Built byte by byte, so the result does not depend on the byte order or alignment of the
    // host: 0x34 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) | std::to_integer<unsigned>(p[1]) << 8);
}

std::uint32_t LittleEndian32(const std::byte* p)
{
    return static_cast<std::uint32_t>(LittleEndian16(p)) | static_cast<std::uint32_t>(LittleEndian16(p + 2)) << 16;
}

// Returns the field complete or throws, so callers never see a partly filled one.
template <std::size_t Count>
std::array<std::byte, Count> ReadField(WavByteSource& source, std::uint64_t offset)
{
    std::array<std::byte, Count> bytes{};
    if (!source.ReadAt(offset, bytes))
        Fail("Unexpected end of WAV file");
    return bytes;
}

ChunkId IdAt(const std::byte* p)
{
    ChunkId id{};
    std::memcpy(id.data(), p, id.size());
    return id;
}

ChunkId ReadId(WavByteSource& source, std::uint64_t offset) { return IdAt(ReadField<4>(source, offset).data()); }

std::uint32_t ReadSize(WavByteSource& source, std::uint64_t offset)
{
    return LittleEndian32(ReadField<4>(source, offset).data());
}

// The array bound admits only four-character names plus the terminator, which is not compared.
// Short ids need their padding, as in "fmt ".
bool Is(const ChunkId& id, const char (&name)[5]) { return std::memcmp(id.data(), name, 4) == 0; }

struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRateHz = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// Reads the 16 bytes common to the format chunks accepted here and ignores an extension after
// them. The caller must have checked that the chunk is that long.
Format ReadFormat(WavByteSource& source, std::uint64_t payload)
{
    const auto bytes = ReadField<16>(source, payload);
    Format format;
    format.tag = LittleEndian16(&bytes[0]);
    format.channels = LittleEndian16(&bytes[2]);
    format.sampleRateHz = LittleEndian32(&bytes[4]);
    // bytes 8..11: the byte rate, derivable and not trusted
    format.blockAlign = LittleEndian16(&bytes[12]);
    format.bitsPerSample = LittleEndian16(&bytes[14]);
    return format;
}

// Where the samples lie and how to read them; WalkChunks returns it only with a nonzero channel
// count, sample rate and data size.
struct Layout {
    Format format;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;
};

// Walks the chunks until both the format and the first data chunk are known.
Layout WalkChunks(WavByteSource& source, std::stop_token stop)
{
    const std::uint64_t fileBytes = source.Size();
    if (fileBytes < kSmallestFileBytes || fileBytes > kLargestFileBytes)
        Fail("WAV must contain a RIFF header and be at most 256 MiB");
    if (!Is(ReadId(source, 0), "RIFF"))
        Fail("Not a RIFF WAV");
    // The stored size leaves out the first 8 bytes. The sum is 64 bits wide, so a size near 2^32
    // cannot wrap to a small one.
    const std::uint64_t riffEnd = std::uint64_t{ReadSize(source, 4)} + 8;
    // Bytes after the RIFF payload are allowed and ignored; a payload longer than the file is not.
    if (riffEnd < kSmallestFileBytes || riffEnd > fileBytes)
        Fail("Truncated WAV RIFF payload");
    if (!Is(ReadId(source, 8), "WAVE"))
        Fail("Not a WAVE file");
    if (riffEnd == kSmallestFileBytes)
        Fail("Incomplete WAV");

    Layout layout;
    bool haveFormat = false;
    bool haveData = false;
    for (std::uint64_t offset = kSmallestFileBytes; offset < riffEnd;) {
        if (haveFormat && haveData)
            break;
        ThrowIfCancelled(stop);
        // The loop condition keeps offset below riffEnd, so this subtraction cannot wrap.
        if (riffEnd - offset < 8)
            Fail("Truncated WAV chunk header");
        const auto header = ReadField<8>(source, offset); // one read per chunk: a file may hold millions
        const ChunkId id = IdAt(header.data());
        const std::uint64_t chunkBytes = LittleEndian32(header.data() + 4);
        const std::uint64_t payload = offset + 8;
        // Chunks are padded to an even length that their size field leaves out: 5 bytes occupy 6.
        const std::uint64_t paddedBytes = chunkBytes + (chunkBytes & 1);
        // Compared with the room left, so a chunk can neither pass the RIFF end nor lack its pad
        // byte. What is recorded below therefore lies inside the file.
        if (paddedBytes > riffEnd - payload)
            Fail("Truncated WAV chunk payload");
        if (Is(id, "fmt ")) {
            if (chunkBytes < 16)
                Fail("WAV format chunk is too short");
            layout.format = ReadFormat(source, payload); // a later format chunk replaces it
            haveFormat = true;
        } else if (Is(id, "data") && !haveData) {
            // Only the position is noted, so the data may come before the format chunk; later data
            // chunks are skipped.
            layout.dataOffset = payload;
            layout.dataBytes = chunkBytes;
            haveData = true;
        }
        // Moves on by at least 8 bytes, so even a run of empty chunks comes to an end.
        offset = payload + paddedBytes;
    }
    const Format& format = layout.format;
    if (!haveFormat || !haveData || format.channels == 0 || format.sampleRateHz == 0 || layout.dataBytes == 0)
        Fail("Incomplete WAV");
    return layout;
}

std::vector<std::byte> ReadData(WavByteSource& source, const Layout& layout, std::stop_token stop)
{
    // At most 256 MiB, since WalkChunks has confined the chunk to the file.
    std::vector<std::byte> data(layout.dataBytes);
    for (std::uint64_t done = 0; done < layout.dataBytes;) {
        ThrowIfCancelled(stop);
        // The last piece may be shorter: 150,000 bytes are read as 65,536, 65,536 and 18,928.
        const std::uint64_t piece = std::min(kReadPieceBytes, layout.dataBytes - done);
        if (!source.ReadAt(layout.dataOffset + done, std::span(data).subspan(done, piece)))
            Fail("Cannot read complete WAV data");
        done += piece;
    }
    return data;
}

// The cast to a signed type restores the sign: FF FF is 65535 unsigned and becomes -1.
float Pcm16Sample(const std::byte* p) { return static_cast<float>(static_cast<std::int16_t>(LittleEndian16(p))); }

float Float32Sample(const std::byte* p)
{
    const float value = std::bit_cast<float>(LittleEndian32(p));
    // One NaN or infinity would spoil the average of its frame and whatever is computed from it,
    // so the whole file is refused.
    if (!std::isfinite(value))
        Fail("WAV contains a non-finite sample");
    return value;
}

// Averages each frame's channels in double; integer samples are scaled by 2^-15.
template <std::size_t SampleBytes, float (*Decode)(const std::byte*)>
std::vector<float> MixDown(const std::vector<std::byte>& data, std::size_t channels, double scale,
                           std::stop_token stop)
{
    const std::size_t frameBytes = SampleBytes * channels;
    // Divides without remainder because ReadWavSource has checked the data size; channels must not
    // be zero.
    const std::size_t frames = data.size() / frameBytes;
    std::vector<float> mono(frames);
    const std::byte* p = data.data();
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Tested on frame 0 and then every 4096 frames, which keeps the cost of the test out of
        // most iterations.
        if (frame % kFramesPerStopTest == 0)
            ThrowIfCancelled(stop);
        double sum = 0.0;
        // Samples are interleaved, so p runs on through the data and is not reset between frames.
        for (std::size_t c = 0; c < channels; ++c, p += SampleBytes)
            sum += static_cast<double>(Decode(p)) * scale;
        // A stereo 16-bit frame of 16384 and 0 gives (0.5 + 0) / 2 = 0.25.
        mono[frame] = static_cast<float>(sum / static_cast<double>(channels));
    }
    return mono;
}

// Serves reads from a span it does not own; the bytes must outlive the source.
class MemoryByteSource final : public WavByteSource {
public:
    explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) override
    {
        // Testing the offset first keeps the subtraction from wrapping, and no sum of offset and
        // size is formed that could overflow.
        if (offset > bytes_.size() || destination.size() > bytes_.size() - offset)
            return false;
        std::memcpy(destination.data(), bytes_.data() + offset, destination.size());
        return true;
    }

private:
    std::span<const std::byte> bytes_;
};

// Reads through a window of the file: the chunk walk's small reads of neighbouring headers cost
// one system call per window, not a seek and a read each. Reads of 64 KiB (the data pieces), or
// larger than a small file's window, go to the file directly.
class FileByteSource final : public WavByteSource {
public:
    // The window is sized from file_, so file_ must stay declared before window_. It holds 1 byte
    // for an empty file and at most 64 KiB.
    explicit FileByteSource(const std::filesystem::path& path)
        : file_(path), window_(static_cast<std::size_t>(std::min(kReadPieceBytes, std::max<std::uint64_t>(file_.Size(), 1))))
    {
    }
    bool IsOpen() const { return file_.IsOpen(); }
    std::uint64_t Size() const override { return file_.Size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) override
    {
        // Leaves the window untouched, so headers already held there remain valid.
        if (destination.size() >= kReadPieceBytes || destination.size() > window_.size())
            return file_.ReadAt(offset, destination) == destination.size();
        // The first test guards the subtraction in the second. With a window of 65,536 bytes from
        // offset 1000, an 8-byte read at 66,530 ends 2 bytes past it and refills from 66,530.
        if (offset < windowStart_ || offset - windowStart_ + destination.size() > windowBytes_) {
            windowStart_ = offset;
            windowBytes_ = file_.ReadAt(offset, window_);
            // Near the end of the file the window fills only in part; windowBytes_ keeps later
            // reads away from the stale rest.
            if (destination.size() > windowBytes_)
                return false;
        }
        std::memcpy(destination.data(), window_.data() + (offset - windowStart_), destination.size());
        return true;
    }

private:
    core::RegularFile file_;
    std::vector<std::byte> window_; // a small file needs no more than itself
    std::uint64_t windowStart_ = 0;
    std::uint64_t windowBytes_ = 0;
};

} // namespace

// Completes the checks on format, rate, frame size and length before ReadData allocates, so a
// refused file costs only header reads.
WavSamples ReadWavSource(WavByteSource& source, std::stop_token stop)
{
    ThrowIfCancelled(stop);
    const Layout layout = WalkChunks(source, stop);
    const Format& format = layout.format;
    // Tag and sample width must both match; a PCM file of 24 bits is refused.
    const bool pcm16 = format.tag == kFormatPcm && format.bitsPerSample == 16;
    const bool float32 = format.tag == kFormatFloat && format.bitsPerSample == 32;
    if (!pcm16 && !float32)
        Fail("WAV reader supports PCM16 and float32 only");
    if (format.sampleRateHz < kLowestSampleRateHz || format.sampleRateHz > kHighestSampleRateHz)
        Fail("Unsupported WAV sample rate");
    // Stereo 16-bit gives 2 * 2 = 4 bytes. It cannot be zero, as the width is 16 or 32 here and
    // WalkChunks refuses zero channels, so the divisions below are defined.
    const std::uint64_t frameBytes = std::uint64_t{format.bitsPerSample / 8u} * format.channels;
    if (format.blockAlign != frameBytes || layout.dataBytes % frameBytes != 0)
        Fail("WAV data does not contain complete audio frames");
    if (layout.dataBytes / frameBytes > kLargestFrameCount)
        Fail("WAV exceeds the decoded frame limit");

    const std::vector<std::byte> data = ReadData(source, layout, stop);
    WavSamples result;
    result.sampleRate = static_cast<double>(format.sampleRateHz);
    // Scaling by 2^-15 maps -32768 to -1 and 32767 to just under 1. Float samples keep their scale
    // and may exceed that range.
    result.samples = pcm16 ? MixDown<2, Pcm16Sample>(data, format.channels, 1.0 / 32768.0, stop)
                           : MixDown<4, Float32Sample>(data, format.channels, 1.0, stop);
    return result;
}

WavSamples ReadWavBytes(std::span<const std::byte> bytes, std::stop_token stop)
{
    MemoryByteSource source(bytes);
    return ReadWavSource(source, stop);
}

WavSamples ReadWavFile(const std::filesystem::path& path, std::stop_token stop)
{
    // Tested before the file is opened, so a cancelled read does not touch the disk.
    ThrowIfCancelled(stop);
    FileByteSource source(path); // refuses what is not a regular file, a named pipe above all
    if (!source.IsOpen())
        throw std::runtime_error("Cannot open WAV: " + path.string());
    return ReadWavSource(source, stop);
}

} // namespace kestrune::learn
