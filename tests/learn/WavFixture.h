/*
 * Byte-vector builders that nest into a complete WAV image: the integer and sample encoders make
 * little-endian payloads, Chunk wraps a payload in its id and size, and Riff puts the container
 * header in front of the finished chunks. Sizes, alignment and padding can be overridden, so a
 * test can state a malformed layout and get exactly those bytes. WriteBytes and AsBytes then hand
 * the image over as a file or as a byte view.
 */
#pragma once
// Builds WAV files byte by byte, so that each test states exactly the layout it checks.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <vector>

namespace kestrune::learn::testing {

using Bytes = std::vector<std::uint8_t>;

// Shifting by value puts the low byte first on any host: 0x1234 becomes 34 12.
inline Bytes Le16(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
inline Bytes Le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// id, declared size and payload; an odd payload gets its pad byte unless told otherwise.
inline Bytes Chunk(const char* id, const Bytes& payload, bool pad = true)
{
    // The declared size counts the payload alone, not the pad byte: a 3-byte payload declares 3
    // and takes 12 bytes in all. The id has to be four characters long, because Text copies it as
    // it is.
    Bytes out = Cat({Text(id), Le32(static_cast<std::uint32_t>(payload.size())), payload});
    if (pad && payload.size() % 2 == 1)
        out.push_back(0);
    return out;
}

struct FormatFields {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rateHz = 48000;
    std::uint16_t bits = 16;
    int blockAlign = -1; // -1: channels x bytes per sample
    Bytes extra = {};    // bytes after the first 16
};

inline Bytes Fmt(const FormatFields& f)
{
    // The defaults give 1 x (16 / 8) = 2. Zero counts as a given value, so a test can state an
    // alignment of 0.
    const std::uint16_t align = f.blockAlign >= 0 ? std::uint16_t(f.blockAlign) : std::uint16_t(f.channels * (f.bits / 8));
    // The byte rate is a 32-bit unsigned product, so an extreme rate wraps: 0xFFFFFFFF x 2 is
    // stored as 0xFFFFFFFE.
    return Chunk("fmt ", Cat({Le16(f.tag), Le16(f.channels), Le32(f.rateHz), Le32(f.rateHz * align), Le16(align),
                              Le16(f.bits), f.extra}));
}

inline Bytes Pcm16(std::initializer_list<std::int16_t> samples)
{
    Bytes out;
    for (std::int16_t s : samples) {
        const Bytes b = Le16(static_cast<std::uint16_t>(s));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

inline Bytes Float32(std::initializer_list<float> samples)
{
    Bytes out;
    for (float s : samples) {
        // The bit pattern is copied unchanged, so infinities and NaN reach the file as they are.
        const Bytes b = Le32(std::bit_cast<std::uint32_t>(s));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// "RIFF", the size of everything after it (or the given size), "WAVE", then the chunks.
inline Bytes Riff(std::initializer_list<Bytes> chunks, long long riffSize = -1)
{
    Bytes body = Cat({Text("WAVE")});
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    // The size covers "WAVE" and the chunks but not the eight bytes before them, so a file without
    // chunks declares 4.
    const auto size = riffSize >= 0 ? std::uint32_t(riffSize) : std::uint32_t(body.size());
    return Cat({Text("RIFF"), Le32(size), body});
}

inline Bytes Pcm16Samples(std::span<const std::int16_t> samples)
{
    Bytes out;
    out.reserve(samples.size() * 2);
    for (std::int16_t s : samples) {
        out.push_back(std::uint8_t(std::uint16_t(s)));
        // The cast to unsigned makes the shift work on the two's complement bits: -2 is 0xFFFE and
        // gives FE FF.
        out.push_back(std::uint8_t(std::uint16_t(s) >> 8));
    }
    return out;
}

inline Bytes Float32Samples(std::span<const float> samples)
{
    Bytes out;
    out.reserve(samples.size() * 4);
    for (float s : samples) {
        const Bytes b = Le32(std::bit_cast<std::uint32_t>(s));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// A mono recording as a user's program writes it: 16-bit integer or 32-bit float samples.
inline Bytes MonoPcm16Wav(std::uint32_t rateHz, std::span<const std::int16_t> samples)
{
    return Riff({Fmt({.tag = 1, .rateHz = rateHz, .bits = 16}), Chunk("data", Pcm16Samples(samples))});
}

inline Bytes MonoFloatWav(std::uint32_t rateHz, std::span<const float> samples)
{
    return Riff({Fmt({.tag = 3, .rateHz = rateHz, .bits = 32}), Chunk("data", Float32Samples(samples))});
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The view borrows the vector's storage, so the vector must outlive it and must not be resized
// meanwhile.
inline std::span<const std::byte> AsBytes(const Bytes& bytes) { return std::as_bytes(std::span(bytes)); }

} // namespace kestrune::learn::testing
