// The texts of the status line: the timer's own line in both programs, and the result texts of
// visual detail, learning and arp capture.
#include "host/HostStatus.h"
#include "ui/main/StatusTexts.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// Compares finished status strings with exact expected texts, so spacing, separators, order and
// rounding are all checked. The timer-line rows start from one stand-alone input, which the hosted
// input builds on, and alter a copy where they need other values. The other tests pass plain
// numbers or a filled capture straight to the text functions and also cover values outside the
// named choices.
StatusLineInputs Standalone()
{
    StatusLineInputs in;
    in.outputName = "system";
    in.sampleRate = 48000.0;
    // The arguments are sounding voices, tails and the voice limit: (3, 0, 8) reads "VOICES 3/8",
    // and (5, 2, 16) reads "VOICES 5/16 / 2 TAILS". Zero tails leave the tail part out.
    in.voiceStatus = PackVoiceStatus(3, 0, 8);
    return in;
}

// Keeps the stand-alone output name and sample rate on purpose or not, the hosted rows expect
// neither in the text, so they also show that the hosted line leaves both out.
StatusLineInputs Hosted(bool sync, double bpm)
{
    StatusLineInputs in = Standalone();
    in.hosted = true;
    in.hostTempoSync = sync;
    in.hostTempoBpm = bpm;
    return in;
}

TEST(StatusTexts, TimerLine)
{
    struct Row {
        const char* name;
        StatusLineInputs in;
        const char* expected;
    };
    // Takes the inputs by value, so a change stays within its own row. The change is a generic
    // parameter because each lambda has a type of its own.
    auto with = [](StatusLineInputs in, auto change) {
        change(in);
        return in;
    };
    // 0.125 is exact in a float, so 12.5 % is a true tie and must give 13, while 0.071 gives 7.
    // Likewise 97.46 BPM becomes 97.5.
    const Row rows[] = {
        {"standalone", Standalone(), "OUTPUT / system   48.0 kHz   VOICES 3/8"},
        {"44.1 kHz with one decimal", with(Standalone(), [](auto& in) { in.sampleRate = 44100.0; }),
         "OUTPUT / system   44.1 kHz   VOICES 3/8"},
        {"CPU while stats are active, halves up",
         with(Standalone(), [](auto& in) { in.statsActive = true; in.averageLoad = 0.125f; }),
         "OUTPUT / system   48.0 kHz   CPU 13%   VOICES 3/8"},
        {"no CPU while stats are stale",
         with(Standalone(), [](auto& in) { in.averageLoad = 0.5f; }), "OUTPUT / system   48.0 kHz   VOICES 3/8"},
        {"tails", with(Standalone(), [](auto& in) { in.voiceStatus = PackVoiceStatus(5, 2, 16); }),
         "OUTPUT / system   48.0 kHz   VOICES 5/16 / 2 TAILS"},
        {"reduced visuals last",
         with(Standalone(), [](auto& in) { in.visualsReduced = true; in.voiceStatus = PackVoiceStatus(1, 1, 4); }),
         "OUTPUT / system   48.0 kHz   VOICES 1/4 / 1 TAILS   VISUALS REDUCED"},
        {"no device", with(Standalone(), [](auto& in) { in.outputName = "No audio output"; }),
         "OUTPUT / No audio output   48.0 kHz   VOICES 3/8"},
        {"plug-in with host tempo", Hosted(true, 120.0), "HOST / 120.0 BPM   VOICES 3/8"},
        {"plug-in tempo one decimal", Hosted(true, 97.46), "HOST / 97.5 BPM   VOICES 3/8"},
        {"plug-in manual tempo", Hosted(false, 120.0), "HOST / MANUAL TEMPO   VOICES 3/8"},
        {"plug-in with everything",
         with(Hosted(true, 120.0), [](auto& in) {
             in.statsActive = true;
             in.averageLoad = 0.071f;
             in.voiceStatus = PackVoiceStatus(8, 3, 8);
             in.visualsReduced = true;
         }),
         "HOST / 120.0 BPM   CPU 7%   VOICES 8/8 / 3 TAILS   VISUALS REDUCED"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TimerStatusText(row.in), juce::String::fromUTF8(row.expected)) << row.name;
}

TEST(StatusTexts, VisualDetailAndLearnSummary)
{
    EXPECT_EQ(VisualDetailStatusText(0), "VISUAL DETAIL / AUTO");
    EXPECT_EQ(VisualDetailStatusText(1), "VISUAL DETAIL / FULL");
    EXPECT_EQ(VisualDetailStatusText(2), "VISUAL DETAIL / REDUCED");
    // 7 is none of the values above and still reads as reduced, so an unknown setting must not
    // fail.
    EXPECT_EQ(VisualDetailStatusText(7), "VISUAL DETAIL / REDUCED");

    // Loss has four decimals: 0.123449 becomes 0.1234. Index 3 has its own word, 9 falls back to
    // UNKNOWN, and a count of 1 keeps the plural.
    EXPECT_EQ(LearnSummaryText(0, 0.123449, 144), "SUBTRACTIVE / loss 0.1234 / 144 renders");
    EXPECT_EQ(LearnSummaryText(1, 2.0, 96), "FM / loss 2.0000 / 96 renders");
    EXPECT_EQ(LearnSummaryText(4, 0.5, 1), "HYBRID / loss 0.5000 / 1 renders");
    EXPECT_EQ(LearnSummaryText(3, 0.0, 0), "RETIRED / loss 0.0000 / 0 renders");
    EXPECT_EQ(LearnSummaryText(9, 0.0, 0), "UNKNOWN / loss 0.0000 / 0 renders");
}

TEST(StatusTexts, ArpCaptured)
{
    struct Row {
        std::uint64_t count, phrase;
        bool random, overflow;
        const char* expected;
    };
    // A count below the phrase length, 12 of 24, gives the "heard so far" part, and overflow then
    // adds nothing. With 128 of 128, overflow gives the "latest" part instead. The random part
    // comes before either.
    const Row rows[] = {
        {16, 16, false, false, "CAPTURED 16 PLAYED STEPS / ARP CONTROL OUTPUTS KEPT"},
        {20, 16, true, false, "CAPTURED 20 PLAYED STEPS / RANDOM RESULTS FROZEN / ARP CONTROL OUTPUTS KEPT"},
        {12, 24, false, false, "CAPTURED 12 PLAYED STEPS / PHRASE HEARD SO FAR / ARP CONTROL OUTPUTS KEPT"},
        {12, 24, false, true, "CAPTURED 12 PLAYED STEPS / PHRASE HEARD SO FAR / ARP CONTROL OUTPUTS KEPT"},
        {128, 128, false, true, "CAPTURED 128 PLAYED STEPS / LATEST 128 STEPS / ARP CONTROL OUTPUTS KEPT"},
        {128, 128, true, true,
         "CAPTURED 128 PLAYED STEPS / RANDOM RESULTS FROZEN / LATEST 128 STEPS / ARP CONTROL OUTPUTS KEPT"},
    };
    for (const Row& row : rows) {
        dsp::ArpCapture capture;
        capture.count = row.count;
        capture.cycle_length = row.phrase;
        capture.random = row.random;
        capture.overflow = row.overflow;
        EXPECT_EQ(ArpCapturedStatusText(capture), row.expected) << row.count << " of " << row.phrase;
    }
}

} // namespace
} // namespace kestrune::desktop
