/*
 * Runs the WAV reader on images built in memory, with one table of files it must refuse with an
 * exact message and one of files it must decode to exact samples. The tables go through
 * ReadWavBytes. The stream tests put a WatchedSource under ReadWavSource; its hook sees a read
 * before it is served and can count it, fail it or request a stop. The tables are built from
 * shared chunks during static initialisation, so those chunks must stay defined above them.
 */
#include "learn/WavReader.h"

#include "io/core/OperationCancelled.h"
#include "tests/learn/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::core::OperationCancelled;

namespace {

// Turns the outcome of a read into text a table can compare: the exception's message, or a fixed
// word for success and for cancellation. An exception of another type escapes and fails the test.
std::string MessageOf(const Bytes& file)
{
    try {
        ReadWavBytes(AsBytes(file), {});
    } catch (const OperationCancelled&) {
        // This handler stands first so that a cancellation is reported as one, whatever its base
        // class is.
        return "cancelled";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "accepted";
}

// Two mono frames: 8 header bytes and 4 data bytes make 12, and the format chunk below takes 24.
// With "WAVE" the true RIFF size is 4 + 24 + 12 = 40, which is why the row that adds 1 points just
// past the end.
const Bytes kMono16Data = Chunk("data", Pcm16({0, 100}));
const Bytes kMono16Fmt = Fmt({});

struct RefusedFile {
    const char* name;
    Bytes file;
    // Compared in full with the thrown text, so rewording an error in the reader means changing it
    // here too.
    const char* message;
};

// Where a file breaks several rules, the message fixes which check comes first: a rate of 0 is
// also below 8000 Hz, yet it must read as incomplete. The row with the wrong block alignment has 4
// data bytes, a whole stereo 16-bit frame, so the alignment field alone is at fault. Ten bytes of
// stereo leave 10 mod 4 = 2 over. A data chunk of 3 bytes without its pad is refused as truncated,
// so the pad byte counts as part of the chunk's extent.
const RefusedFile kRefused[] = {
    {"shorter than a RIFF header", Cat({Text("RIFF"), Le32(4), Text("WAV")}),
     "WAV must contain a RIFF header and be at most 256 MiB"},
    {"empty file", {}, "WAV must contain a RIFF header and be at most 256 MiB"},
    {"RIFX container", Cat({Text("RIFX"), Le32(4), Text("WAVE")}), "Not a RIFF WAV"},
    {"RIFF size below 4", Riff({kMono16Fmt, kMono16Data}, 3), "Truncated WAV RIFF payload"},
    {"RIFF size past the end", Riff({kMono16Fmt, kMono16Data}, 4 + 24 + 12 + 1), "Truncated WAV RIFF payload"},
    {"not WAVE", Cat({Text("RIFF"), Le32(4), Text("AVI ")}), "Not a WAVE file"},
    {"bare 12-byte header", Riff({}), "Incomplete WAV"},
    {"room for no chunk header", Riff({Text("fmt ")}), "Truncated WAV chunk header"},
    {"trailing bytes short of a header", Riff({kMono16Fmt, Bytes{1, 2, 3}}), "Truncated WAV chunk header"},
    {"chunk longer than the RIFF", Riff({Cat({Text("LIST"), Le32(100), Bytes(10, 0)})}), "Truncated WAV chunk payload"},
    {"odd last chunk without its pad byte", Riff({kMono16Fmt, Chunk("data", Bytes{1, 2, 3}, false)}),
     "Truncated WAV chunk payload"},
    {"format chunk of 14 bytes", Riff({Chunk("fmt ", Bytes(14, 1)), kMono16Data}), "WAV format chunk is too short"},
    {"no format chunk", Riff({kMono16Data}), "Incomplete WAV"},
    {"no data chunk", Riff({kMono16Fmt}), "Incomplete WAV"},
    {"zero channels", Riff({Fmt({.channels = 0, .blockAlign = 0}), kMono16Data}), "Incomplete WAV"},
    {"zero sample rate", Riff({Fmt({.rateHz = 0}), kMono16Data}), "Incomplete WAV"},
    {"empty data chunk", Riff({kMono16Fmt, Chunk("data", {})}), "Incomplete WAV"},
    {"8-bit PCM", Riff({Fmt({.bits = 8}), kMono16Data}), "WAV reader supports PCM16 and float32 only"},
    {"24-bit PCM", Riff({Fmt({.bits = 24}), Chunk("data", Bytes(6, 0))}), "WAV reader supports PCM16 and float32 only"},
    {"32-bit PCM", Riff({Fmt({.bits = 32}), kMono16Data}), "WAV reader supports PCM16 and float32 only"},
    {"64-bit float", Riff({Fmt({.tag = 3, .bits = 64}), Chunk("data", Bytes(8, 0))}),
     "WAV reader supports PCM16 and float32 only"},
    {"16-bit float tag", Riff({Fmt({.tag = 3, .bits = 16}), kMono16Data}), "WAV reader supports PCM16 and float32 only"},
    {"extensible format", Riff({Fmt({.tag = 0xFFFE, .bits = 16, .extra = Bytes(24, 0)}), kMono16Data}),
     "WAV reader supports PCM16 and float32 only"},
    {"rate below 8000 Hz", Riff({Fmt({.rateHz = 7999}), kMono16Data}), "Unsupported WAV sample rate"},
    {"rate above 384000 Hz", Riff({Fmt({.rateHz = 384001}), kMono16Data}), "Unsupported WAV sample rate"},
    {"absurd rate", Riff({Fmt({.rateHz = 0xFFFFFFFF}), kMono16Data}), "Unsupported WAV sample rate"},
    {"block alignment not the frame size", Riff({Fmt({.channels = 2, .blockAlign = 2}), kMono16Data}),
     "WAV data does not contain complete audio frames"},
    {"10 data bytes of stereo 16-bit", Riff({Fmt({.channels = 2}), Chunk("data", Bytes(10, 0))}),
     "WAV data does not contain complete audio frames"},
    {"odd data size of mono 16-bit", Riff({kMono16Fmt, Chunk("data", Bytes(3, 0))}),
     "WAV data does not contain complete audio frames"},
    {"positive infinity", Riff({Fmt({.tag = 3, .bits = 32}), Chunk("data", Float32({0.5f, std::numeric_limits<float>::infinity()}))}),
     "WAV contains a non-finite sample"},
    {"negative infinity in stereo",
     Riff({Fmt({.tag = 3, .channels = 2, .bits = 32}), Chunk("data", Float32({0.0f, -std::numeric_limits<float>::infinity()}))}),
     "WAV contains a non-finite sample"},
    {"not a number", Riff({Fmt({.tag = 3, .bits = 32}), Chunk("data", Float32({std::numeric_limits<float>::quiet_NaN()}))}),
     "WAV contains a non-finite sample"},
};

struct AcceptedFile {
    const char* name;
    Bytes file;
    double rateHz;
    // One value per frame, already mixed to mono. The comparison is exact, so an expected value
    // has to be the very float the reader computes.
    std::vector<float> samples;
};

// Mono float at the default 48000 Hz.
const Bytes kFloatMonoFmt = Fmt({.tag = 3, .bits = 32});

const AcceptedFile kAccepted[] = {
    {"mono 16-bit extremes", Riff({kMono16Fmt, Chunk("data", Pcm16({-32768, 32767, 0, -1}))}), 48000,
     {-1.0f, 0.999969482421875f, 0.0f, -1.0f / 32768}},
    {"stereo 16-bit averaged", Riff({Fmt({.channels = 2}), Chunk("data", Pcm16({1000, 3000, -32768, -32768}))}), 48000,
     {0.06103515625f, -1.0f}},
    {"three channels averaged", Riff({Fmt({.channels = 3}), Chunk("data", Pcm16({3, 6, 9}))}), 48000,
     {static_cast<float>(6.0 / 32768)}},
    {"mono float passed through", Riff({kFloatMonoFmt, Chunk("data", Float32({2.5f, -0.25f, 1e-30f}))}), 48000,
     {2.5f, -0.25f, 1e-30f}},
    {"stereo float averaged", Riff({Fmt({.tag = 3, .channels = 2, .bits = 32}), Chunk("data", Float32({0.5f, -1.5f}))}),
     48000, {-0.5f}},
    {"LIST chunk between format and data",
     Riff({kMono16Fmt, Chunk("LIST", Cat({Text("INFO"), Chunk("INAM", Text("take 1"))})), Chunk("data", Pcm16({16384}))}),
     48000, {0.5f}},
    {"odd chunk followed by its pad byte", Riff({Chunk("note", Bytes{7, 7, 7}), kMono16Fmt, Chunk("data", Pcm16({-16384}))}),
     48000, {-0.5f}},
    {"data before format", Riff({Chunk("data", Pcm16({8192})), Fmt({.rateHz = 22050})}), 22050, {0.25f}},
    {"18-byte format chunk and a fact chunk",
     Riff({Fmt({.tag = 3, .bits = 32, .extra = Le16(0)}), Chunk("fact", Le32(1)), Chunk("data", Float32({0.125f}))}), 48000,
     {0.125f}},
    {"a later format chunk replaces the earlier",
     Riff({Fmt({.rateHz = 11025, .bits = 24}), kFloatMonoFmt, Chunk("data", Float32({0.75f}))}), 48000, {0.75f}},
    {"later data chunks are ignored",
     Riff({Chunk("data", Pcm16({4096})), Chunk("data", Pcm16({1, 2, 3})), kMono16Fmt}), 48000, {0.125f}},
    {"the walk stops once format and data are known",
     Riff({kMono16Fmt, Chunk("data", Pcm16({4096})), Bytes{0xFF, 0xFF, 0xFF}}), 48000, {0.125f}},
    {"bytes after the RIFF end are ignored", Cat({Riff({kMono16Fmt, Chunk("data", Pcm16({4096}))}), Text("junk")}), 48000,
     {0.125f}},
    {"lowest sample rate", Riff({Fmt({.rateHz = 8000}), Chunk("data", Pcm16({0}))}), 8000, {0.0f}},
    {"highest sample rate", Riff({Fmt({.rateHz = 384000}), Chunk("data", Pcm16({0}))}), 384000, {0.0f}},
};

// A byte source over memory whose reads the test can watch, stop or fail.
class WatchedSource final : public WavByteSource {
public:
    using Hook = std::function<bool(std::uint64_t offset, std::size_t count)>; // false: the read fails
    // The source owns its bytes, but the hooks in these tests capture locals by reference, so
    // those locals must outlive the source.
    WatchedSource(Bytes bytes, Hook hook) : bytes_(std::move(bytes)), hook_(std::move(hook)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) override
    {
        // The hook runs first, so it also sees a read that is then refused for running past the
        // end.
        if (!hook_(offset, destination.size()) || offset + destination.size() > bytes_.size())
            return false;
        std::memcpy(destination.data(), bytes_.data() + offset, destination.size());
        return true;
    }

private:
    Bytes bytes_;
    Hook hook_;
};

// Mono 16-bit with three 64 KiB pieces of data; the data payload starts at byte 44.
Bytes ThreePieceFile()
{
    return Riff({kMono16Fmt, Chunk("data", Bytes(3 * 65536, 0x11))});
}
// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header. The cancellation rows
// are computed from this, so it must follow any change to the layout above.
constexpr std::uint64_t kThreePieceDataOffset = 44;

} // namespace

TEST(WavReader, RefusesEachMalformedOrUnsupportedFileWithItsMessage)
{
    // EXPECT rather than ASSERT, so one wrong row does not hide the others.
    for (const RefusedFile& row : kRefused)
        EXPECT_EQ(MessageOf(row.file), row.message) << row.name;
}

TEST(WavReader, DecodesEachAcceptedLayout)
{
    // Some rows settle the order of work in the reader. A data chunk may precede the format, so
    // decoding has to wait for both. A 24-bit format replaced by a float one is accepted, so the
    // format is judged after the walk. Of two data chunks the first counts: 4096 / 32768 = 0.125.
    // Three stray bytes after format and data do no harm, while in the refused table they follow a
    // lone format chunk and are an error.
    for (const AcceptedFile& row : kAccepted) {
        SCOPED_TRACE(row.name);
        WavSamples wav;
        // After an exception there would be no samples to compare, so this leaves the whole test.
        ASSERT_NO_THROW(wav = ReadWavBytes(AsBytes(row.file), {}));
        EXPECT_EQ(wav.sampleRate, row.rateHz);
        EXPECT_EQ(wav.samples, row.samples);
    }
}

TEST(WavReader, StreamFailuresHaveTheirOwnMessages)
{
    // Offsets in this file: RIFF id 0, size 4, WAVE 8, format chunk header 12, its fields 20, data
    // chunk header 36, samples 44.
    const Bytes good = Riff({kMono16Fmt, Chunk("data", Pcm16({1, 2}))});
    struct Row {
        const char* name;
        std::uint64_t failFrom; // reads at or past this offset fail
        const char* message;
    } rows[] = {
        {"the RIFF identifier", 0, "Unexpected end of WAV file"},
        {"the WAVE identifier", 8, "Unexpected end of WAV file"},
        {"a chunk header", 12, "Unexpected end of WAV file"},
        {"the format fields", 20, "Unexpected end of WAV file"},
        {"the data", 44, "Cannot read complete WAV data"},
    };
    for (const Row& row : rows) {
        // Only the start of a read is compared, so a read that begins before failFrom and runs
        // across it still succeeds. The first four rows share one message and so do not depend on
        // how the reader splits the headers.
        WatchedSource source(good, [&](std::uint64_t offset, std::size_t) { return offset < row.failFrom; });
        try {
            ReadWavSource(source, {});
            // Reached only if nothing was thrown; the remaining rows still run.
            ADD_FAILURE() << row.name << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), row.message) << row.name;
        }
    }
}

TEST(WavReader, StopsAtEachCancellationPoint)
{
    struct Row {
        const char* name;
        // Requests stop when the reader reads this offset; returns how many data pieces were read.
        std::uint64_t stopAtOffset;
        // Pieces are counted as they are requested, so the one that triggers the stop is included:
        // a stop at 44 + 65536, the second piece, gives 2.
        int dataPiecesRead;
    } rows[] = {
        {"during the chunk walk", 12, 0},
        {"during the data read", kThreePieceDataOffset + 65536, 2},
        {"after the last piece, before decoding", kThreePieceDataOffset + 2 * 65536, 3},
    };
    for (const Row& row : rows) {
        // A stop request cannot be taken back, so a row needs a stop source of its own.
        std::stop_source stop;
        int piecesRead = 0;
        WatchedSource source(ThreePieceFile(), [&](std::uint64_t offset, std::size_t count) {
            // A data piece is recognised by its length alone, which ties this count to a reader
            // that fetches data 64 KiB at a time.
            if (count == 65536)
                ++piecesRead;
            if (offset == row.stopAtOffset)
                stop.request_stop();
            // The read that triggers the stop still succeeds, so the reader has to notice the
            // token itself. Returning false would end in a read error instead of a cancellation.
            return true;
        });
        EXPECT_THROW(ReadWavSource(source, stop.get_token()), OperationCancelled) << row.name;
        EXPECT_EQ(piecesRead, row.dataPiecesRead) << row.name;
    }

    std::stop_source stopped;
    stopped.request_stop();
    const Bytes good = ThreePieceFile();
    EXPECT_THROW(ReadWavBytes(AsBytes(good), stopped.get_token()), OperationCancelled);
    // The path does not exist, yet cancellation is expected: the token has to be looked at before
    // a failed open is reported.
    EXPECT_THROW(ReadWavFile("/nonexistent/take.wav", stopped.get_token()), OperationCancelled);
    // The same bytes decode fully without a stop request: 3 x 65536 bytes at 2 bytes a sample are
    // 3 x 32768 samples.
    EXPECT_EQ(ReadWavBytes(AsBytes(good), {}).samples.size(), 3u * 32768);
}

// A file of millions of empty chunks is walked in one read per chunk header.
TEST(WavReader, ReadsEachChunkHeaderOnce)
{
    constexpr int kEmptyChunks = 1000;
    // Riff takes an initializer list, whose length is fixed in the source, so the body with its
    // thousand chunks is put together by hand.
    Bytes body = Text("WAVE");
    for (int i = 0; i < kEmptyChunks; ++i) {
        // A header with size 0 and no payload: the walk has to move on by 8 bytes, not by the
        // declared size.
        const Bytes chunk = Chunk("pad ", {});
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    const Bytes tail = Cat({kMono16Fmt, Chunk("data", Pcm16({4096}))});
    body.insert(body.end(), tail.begin(), tail.end());
    int reads = 0;
    WatchedSource source(Cat({Text("RIFF"), Le32(static_cast<std::uint32_t>(body.size())), body}),
                         [&](std::uint64_t, std::size_t) { return ++reads, true; });
    EXPECT_EQ(ReadWavSource(source, {}).samples, std::vector<float>{0.125f});
    // The 1002 chunk headers, the format fields and the data make 1004 reads, which leaves four
    // for the RIFF header. A second read per empty chunk would bring the count past 2000.
    EXPECT_LE(reads, kEmptyChunks + 8) << "the RIFF header, one read per chunk, the format fields and the data";
}

TEST(WavReader, NamesAFileItCannotOpen)
{
    try {
        ReadWavFile("/nonexistent/take.wav", {});
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // The message repeats the path as it was passed in.
        EXPECT_STREQ(e.what(), "Cannot open WAV: /nonexistent/take.wav");
    }
}
