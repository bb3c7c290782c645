// Recordings that hold nothing to learn from: refused with one message before any search.
#include "learn/SilentRecording.h"

#include "learn/LearnJob.h"
#include "learn/Learner.h"
#include "tests/learn/SignalFixture.h"
#include "tests/learn/TestFolder.h"
#include "tests/learn/WavFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;

namespace {

constexpr std::uint32_t kRateHz = 8000;
constexpr std::size_t kOneSecond = kRateHz;

// 16-bit triangular dither around digital silence: -1, 0 or +1 step, as a recording program
// writes an empty input.
std::vector<std::int16_t> DitheredSilence(std::size_t count)
{
    // The fixed seed makes the dither repeat from run to run.
    std::mt19937 random(7);
    // The sum of two such draws lies between -1 and 1, most often near 0. For example, 0.3 + 0.4 =
    // 0.7 rounds to 1, and 0.1 - 0.3 = -0.2 rounds to 0.
    std::uniform_real_distribution<double> half(-0.5, 0.5);
    std::vector<std::int16_t> out(count);
    for (std::int16_t& s : out)
        s = static_cast<std::int16_t>(std::lround(half(random) + half(random)));
    return out;
}

std::vector<float> Scaled(std::vector<float> samples, double gain)
{
    for (float& s : samples)
        s = static_cast<float>(s * gain);
    return samples;
}

// Turns a level in decibels into a linear amplitude: -60 gives 0.001 and -80 gives 0.0001.
double Decibels(double linear) { return std::pow(10.0, linear / 20.0); }

std::string LearnMessage(const std::filesystem::path& wav)
{
    // Only a runtime_error becomes a message; any other exception escapes and fails the test.
    try {
        RunLearnJob(wav, {});
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "learned";
}

// Needs a name of its own because GoogleTest does not allow TEST and TEST_F in one suite.
class SilentRecordings : public TestFolder {};

} // namespace

TEST(SilentRecording, OnlyLevelsAtOrBelowMinus60DbfsAreSilence)
{
    struct Row {
        const char* what;
        std::vector<float> samples;
        bool silent;
    };
    // 0.2887 is the rms of noise uniform within 0.5 of zero, so dividing by it sets the rms itself
    // to -80 dBFS. A sine's rms is 3 dB below its peak, so peaks of -60 and -54 dBFS put the two
    // sines on either side of the limit.
    const Row rows[] = {
        {"nothing", {}, true},
        {"digital silence", std::vector<float>(kOneSecond, 0.0f), true},
        {"white noise at -80 dBFS", Scaled(WhiteNoise(kOneSecond, 3), Decibels(-80.0) / 0.2887), true},
        {"a sine at -63 dBFS rms", Sine(440.0, Decibels(-60.0), kOneSecond, kRateHz), true},
        {"a sine at -57 dBFS rms", Sine(440.0, Decibels(-54.0), kOneSecond, kRateHz), false},
        {"one 30 ms note in silence", [] {
             std::vector<float> s(kOneSecond, 0.0f);
             // 240 samples at 8000 Hz last 30 ms; this short passage must be enough to keep the
             // whole second from counting as silence.
             const std::vector<float> note = Sine(220.0, 0.5, 240, kRateHz);
             std::copy(note.begin(), note.end(), s.begin() + 4000);
             return s;
         }(), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsSilentRecording(row.samples, kRateHz, {}), row.silent) << row.what;
}

TEST_F(SilentRecordings, AreRefusedWithAClearMessage)
{
    struct Row {
        const char* name;
        Bytes file;
    };
    const std::vector<std::int16_t> zeros(kOneSecond, 0);
    // Used twice: as the content of the float file and for the direct call to the learner at the
    // end.
    const std::vector<float> floatZeros(kOneSecond, 0.0f);
    const Row rows[] = {
        {"digital-silence-16.wav", MonoPcm16Wav(kRateHz, zeros)},
        {"digital-silence-float.wav", MonoFloatWav(kRateHz, floatZeros)},
        {"dithered-silence-16.wav", MonoPcm16Wav(kRateHz, DitheredSilence(kOneSecond))},
    };
    for (const Row& row : rows) {
        const std::filesystem::path wav = folder_ / row.name;
        WriteBytes(wav, row.file);
        EXPECT_EQ(LearnMessage(wav), kSilentRecordingMessage) << row.name;
    }
    // The learner itself refuses before it analyses or renders anything.
    EXPECT_THROW(Learner{}.Learn(floatZeros, kRateHz, 144, {}), std::runtime_error);
}
