// The reader on real files: recordings written by sox, and sparse files at the size limits.
#include "learn/AudioAnalysis.h"
#include "learn/WavReader.h"

#include "tests/learn/WavFixture.h"
#include "tests/support/NamedPipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
namespace fs = std::filesystem;

namespace {

class WavFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / ("kestrune-wav-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Write(const char* name, const Bytes& bytes) const
    {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // A sparse file of the given size that starts with the given header.
    fs::path WriteSparse(const char* name, const Bytes& header, std::uintmax_t size) const
    {
        const fs::path path = Write(name, header);
        fs::resize_file(path, size);
        return path;
    }

    std::string MessageOf(const fs::path& path) const
    {
        try {
            ReadWavFile(path, {});
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "accepted";
    }

    fs::path folder_;
};

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// Interleaved raw samples, as sox reads them with "-t raw".
template <typename Sample>
Bytes RawSamples(const std::vector<Sample>& interleaved)
{
    Bytes out(interleaved.size() * sizeof(Sample));
    std::memcpy(out.data(), interleaved.data(), out.size()); // the test host is little-endian like WAV
    return out;
}

} // namespace

TEST_F(WavFiles, ReadsRecordingsWrittenBySox)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed: the recordings written by sox are not checked";

    const std::vector<std::int16_t> ints = {0, 1, -1, 32767, -32768, 12345, -23456, 1000, 3000, 42};
    // sox carries samples as 32-bit integers: these floats survive that exactly.
    const std::vector<float> floats = {0.0f, 0.5f, -0.75f, 0.999f, -1.0f, 0.123046875f, 0.01171875f, -0.3f, 0.9f, -0.0625f};
    const fs::path rawInts = Write("ints.raw", RawSamples(ints));
    const fs::path rawFloats = Write("floats.raw", RawSamples(floats));

    struct Row {
        const char* name;
        const char* input; // sox options describing the raw input
        const fs::path* raw;
        int channels;
        const char* output; // sox options for the WAV file
        int rateHz;
    } rows[] = {
        {"16-bit mono", "-e signed-integer -b 16", &rawInts, 1, "-e signed-integer -b 16", 44100},
        {"16-bit stereo", "-e signed-integer -b 16", &rawInts, 2, "-e signed-integer -b 16", 48000},
        {"float mono", "-e floating-point -b 32", &rawFloats, 1, "-e floating-point -b 32", 96000},
        {"float stereo", "-e floating-point -b 32", &rawFloats, 2, "-e floating-point -b 32", 22050},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path wav = folder_ / (std::string(row.name) + ".wav");
        const std::string command = "sox -q -D -t raw -L -r " + std::to_string(row.rateHz) + " -c " +
                                    std::to_string(row.channels) + " " + row.input + " '" + row.raw->string() +
                                    "' " + row.output + " '" + wav.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        const WavSamples read = ReadWavFile(wav, {});
        EXPECT_EQ(read.sampleRate, row.rateHz);
        std::vector<float> expected;
        for (std::size_t i = 0; i + row.channels <= ints.size(); i += row.channels) {
            double sum = 0;
            for (int c = 0; c < row.channels; ++c)
                sum += row.raw == &rawInts ? ints[i + c] / 32768.0 : double(floats[i + c]);
            expected.push_back(float(sum / row.channels));
        }
        EXPECT_EQ(read.samples, expected);
    }
}

TEST_F(WavFiles, AToneRecordedBySoxAnalysesAsItsPitch)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed: the recordings written by sox are not checked";
    const fs::path wav = folder_ / "tone.wav";
    const std::string command = "sox -q -D -n -r 48000 -c 2 -e signed-integer -b 16 '" + wav.string() +
                                "' synth 1 sine 1000 vol 0.5";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const WavSamples read = ReadWavFile(wav, {});
    ASSERT_EQ(read.samples.size(), 48000u);
    const AudioFeatures f = AnalyzeAudio(read.samples, read.sampleRate, {});
    EXPECT_NEAR(f.rms, 0.354, 0.002);
    EXPECT_NEAR(f.crestFactor, 1.414, 0.01);
    EXPECT_LT(std::abs(1200.0 * std::log2(f.fundamentalHz / 1000.0)), 10.0);
    EXPECT_GT(f.pitchConfidence, 0.9);
}

TEST_F(WavFiles, SizeAndFrameLimitsHoldForFilesOnDisk)
{
    const Bytes bareHeader = Riff({});
    constexpr std::uintmax_t kLimit = 268435456;
    EXPECT_EQ(MessageOf(WriteSparse("at-limit.wav", bareHeader, kLimit)), "Incomplete WAV"); // passes the size test
    EXPECT_EQ(MessageOf(WriteSparse("over-limit.wav", bareHeader, kLimit + 1)),
              "WAV must contain a RIFF header and be at most 256 MiB");
    EXPECT_EQ(MessageOf(Write("eleven.wav", Bytes(bareHeader.begin(), bareHeader.end() - 1))),
              "WAV must contain a RIFF header and be at most 256 MiB");

    // 2^25 frames are the most a file may hold; one more is refused before any data is read.
    const auto withFrames = [](std::uint32_t frames) {
        const std::uint32_t dataBytes = frames * 2;
        return Cat({Text("RIFF"), Le32(4 + 24 + 8 + dataBytes), Text("WAVE"), Fmt({}), Text("data"), Le32(dataBytes)});
    };
    const std::uint32_t most = 1u << 25;
    const fs::path over = WriteSparse("frames-over.wav", withFrames(most + 1), 44 + (most + 1) * std::uintmax_t{2});
    EXPECT_EQ(MessageOf(over), "WAV exceeds the decoded frame limit");
    const fs::path at = WriteSparse("frames-at.wav", withFrames(most), 44 + most * std::uintmax_t{2});
    EXPECT_EQ(ReadWavFile(at, {}).samples.size(), most);
}

TEST_F(WavFiles, RefusesADirectory)
{
    const fs::path folder = folder_ / "not-a-file.wav";
    fs::create_directories(folder);
    EXPECT_NE(MessageOf(folder), "accepted");
}

// A named pipe would block the open until some writer came, where no stop request reaches the
// learn job: it is refused before it is opened, also behind a link, with the open message.
TEST_F(WavFiles, RefusesANamedPipeWithoutWaiting)
{
    const fs::path good = Write("good.wav", Riff({Fmt({}), Chunk("data", Pcm16({4096}))}));
    const fs::path pipe = folder_ / "pipe.wav";
    ASSERT_TRUE(kestrune::testing::MakeNamedPipe(pipe));
    const fs::path linkToPipe = folder_ / "link-to-pipe.wav";
    fs::create_symlink(pipe, linkToPipe);
    const fs::path linkToGood = folder_ / "link-to-good.wav";
    fs::create_symlink(good, linkToGood);

    for (const fs::path& path : {pipe, linkToPipe})
        EXPECT_EQ(kestrune::testing::MessageOfBoundedRead(path, [&] { ReadWavFile(path, {}); }),
                  "Cannot open WAV: " + path.string());
    EXPECT_EQ(ReadWavFile(linkToGood, {}).samples, std::vector<float>{0.125f}) << "a link to a file is followed";
}

// Chunk headers that straddle the reader's 64 KiB window, and thousands of empty chunks, before
// the format and the data.
TEST_F(WavFiles, ChunksAcrossTheReadWindowAreWalked)
{
    std::vector<Bytes> parts;
    parts.push_back(Chunk("junk", Bytes(65536 - 12 - 8 - 3, 0x5A))); // the next header starts 3 bytes before 64 KiB
    parts.push_back(Chunk("LIST", Bytes(7, 0x01)));                 // odd: a pad byte follows
    for (int i = 0; i < 20000; ++i)
        parts.push_back(Chunk("pad ", {}));
    parts.push_back(Fmt({}));
    parts.push_back(Chunk("data", Pcm16({4096, -8192})));
    Bytes body = Text("WAVE");
    for (const Bytes& part : parts)
        body.insert(body.end(), part.begin(), part.end());
    const fs::path wav = Write("many-chunks.wav", Cat({Text("RIFF"), Le32(static_cast<std::uint32_t>(body.size())), body}));
    EXPECT_EQ(ReadWavFile(wav, {}).samples, (std::vector<float>{0.125f, -0.25f}));
}
