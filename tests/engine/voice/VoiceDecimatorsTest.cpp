#include "engine/dsp/Decimator.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/dsp/SimdTargets.h"
#include "engine/voice/VoiceDecimators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrune::dsp {
namespace {

// Four banks whose frames go through a line and four pushed one frame at a time, of one factor.
struct BankPairs {
    VoiceDecimators lanes[4], alone[4];

    explicit BankPairs(std::uint32_t factor)
    {
        for (int b = 0; b < 4; ++b) {
            lanes[b].Prepare(factor);
            alone[b].Prepare(factor);
        }
    }
};

// The six-channel decimator must give what six separate decimators give, to within one float
// rounding step, including across the exact shortcuts for equal and silent sends.
TEST(VoiceDecimators, MatchesSeparateDecimatorsForEveryFactor)
{
    for (std::uint32_t factor : {1u, 2u, 4u}) {
        VoiceDecimators bank;
        bank.Prepare(factor);
        Decimator single[VoiceDecimators::kChannels];
        for (Decimator& d : single)
            d.Prepare(factor);
        NoiseSource noise;
        noise.Seed(7);
        for (int n = 0; n < 600; ++n) {
            // Phases: independent sends, then reverb equal to delay, then silent sends.
            const int phase = n / 200;
            for (std::uint32_t k = 0; k < factor; ++k) {
                float frame[VoiceDecimators::kChannels];
                for (float& x : frame)
                    x = noise.Next();
                if (phase >= 1) {
                    frame[4] = frame[2];
                    frame[5] = frame[3];
                }
                if (phase == 2)
                    frame[2] = frame[3] = frame[4] = frame[5] = 0.0f;
                bank.Push(frame);
                for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                    single[c].Push(frame[c]);
            }
            float out[VoiceDecimators::kChannels];
            bank.Output(out);
            for (int c = 0; c < VoiceDecimators::kChannels; ++c) {
                const float expected = single[c].Output();
                EXPECT_NEAR(out[c], expected, 1.2e-7f * std::max(1.0f, std::fabs(expected)))
                    << "factor " << factor << " sample " << n << " channel " << c;
            }
        }
    }
}

// Several banks' outputs in one call are each bank's own Output bit for bit, whatever mix of
// independent, equal and silent sends the banks are in and however many banks there are.
TEST(VoiceDecimators, GroupOutputIsEachBanksOwnOutput)
{
    for (std::uint32_t factor : {1u, 2u, 4u}) {
        for (int count = 1; count <= 4; ++count) {
            VoiceDecimators banks[4];
            for (VoiceDecimators& b : banks)
                b.Prepare(factor);
            NoiseSource noise;
            noise.Seed(11);
            for (int n = 0; n < 400; ++n) {
                for (int b = 0; b < count; ++b) {
                    // Each bank changes its kind of sends at its own times.
                    const int kind = (n / (37 + 13 * b) + b) % 3;
                    for (std::uint32_t k = 0; k < factor; ++k) {
                        float frame[VoiceDecimators::kChannels];
                        for (float& x : frame)
                            x = noise.Next();
                        if (kind >= 1) {
                            frame[4] = frame[2];
                            frame[5] = frame[3];
                        }
                        if (kind == 2)
                            frame[2] = frame[3] = frame[4] = frame[5] = 0.0f;
                        banks[b].Push(frame);
                    }
                }
                const VoiceDecimators* group[4] = {&banks[0], &banks[1], &banks[2], &banks[3]};
                float together[4][VoiceDecimators::kChannels];
                VoiceDecimators::OutputGroup(group, count, together);
                for (int b = 0; b < count; ++b) {
                    float alone[VoiceDecimators::kChannels];
                    banks[b].Output(alone);
                    for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(together[b][c]), std::bit_cast<std::uint32_t>(alone[c]))
                            << "factor " << factor << " banks " << count << " sample " << n << " bank " << b
                            << " channel " << c;
                }
            }
        }
    }
}

// Runs of frames decimated across four banks in the lanes of one line give each bank's own
// outputs bit for bit, and leave each bank as its own pushes do: runs through the line alternate
// with runs pushed one frame at a time, over changing kinds of sends (independent, equal, zero,
// and silent frames) and every factor.
TEST(VoiceDecimators, LaneLineRunsAreEachBanksOwnPushes)
{
    using Line = VoiceDecimators::LaneLine;
    for (std::uint32_t factor : {1u, 2u, 4u}) {
        BankPairs banks(factor);
        VoiceDecimators(&lanes)[4] = banks.lanes;
        VoiceDecimators(&alone)[4] = banks.alone;
        NoiseSource noise;
        noise.Seed(5);
        auto line = std::make_unique<Line>();
        const std::uint32_t history = lanes[0].TapCount() - 1;
        for (int run = 0; run < 60; ++run) {
            const std::uint32_t outputs = 1 + static_cast<std::uint32_t>(run * 7 % (Line::kMaxFrames / factor));
            const bool throughLine = run % 3 != 2;
            int kind[4];
            for (int b = 0; b < 4; ++b) {
                kind[b] = (run / (2 + b) + b) % 4; // 0 independent, 1 equal, 2 zero sends, 3 silent
                if (throughLine)
                    lanes[b].LoadLine(*line, b);
            }
            float expected[Line::kMaxFrames][4][VoiceDecimators::kChannels];
            for (std::uint32_t i = 0; i < outputs; ++i) {
                for (std::uint32_t k = 0; k < factor; ++k) {
                    for (int b = 0; b < 4; ++b) {
                        float frame[VoiceDecimators::kChannels];
                        for (float& x : frame)
                            x = kind[b] == 3 ? 0.0f : noise.Next();
                        if (kind[b] == 1) {
                            frame[4] = frame[2];
                            frame[5] = frame[3];
                        }
                        if (kind[b] == 2)
                            frame[2] = frame[3] = frame[4] = frame[5] = 0.0f;
                        alone[b].Push(frame);
                        if (throughLine) {
                            for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                                line->rows[history + i * factor + k][Line::Column(c, b)] = frame[c];
                        } else {
                            lanes[b].Push(frame);
                        }
                    }
                }
                for (int b = 0; b < 4; ++b)
                    alone[b].Output(expected[i][b]);
            }
            float got[Line::kMaxFrames][Line::kWidth];
            if (throughLine) {
                lanes[0].SumLine(*line, outputs, VoiceDecimators::kChannels, got);
                // A line of fewer voices sums their lanes alike.
                for (int voices = 1; voices < 4; ++voices) {
                    float fewer[Line::kMaxFrames][Line::kWidth];
                    lanes[0].SumLine(*line, outputs, VoiceDecimators::kChannels, fewer, voices);
                    for (std::uint32_t i = 0; i < outputs; ++i)
                        for (int b = 0; b < voices; ++b)
                            for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                                ASSERT_EQ(std::bit_cast<std::uint32_t>(fewer[i][Line::Column(c, b)]),
                                          std::bit_cast<std::uint32_t>(got[i][Line::Column(c, b)]))
                                    << "factor " << factor << " voices " << voices << " output " << i;
                }
                for (int b = 0; b < 4; ++b)
                    lanes[b].StoreLine(*line, b, outputs * factor, kind[b] >= 1, kind[b] >= 2);
            }
            for (std::uint32_t i = 0; i < outputs; ++i) {
                for (int b = 0; b < 4; ++b) {
                    float out[VoiceDecimators::kChannels];
                    if (throughLine) {
                        for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                            out[c] = got[i][Line::Column(c, b)];
                    } else if (i + 1 == outputs) {
                        lanes[b].Output(out);
                    } else {
                        continue;
                    }
                    for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(out[c]), std::bit_cast<std::uint32_t>(expected[i][b][c]))
                            << "factor " << factor << " run " << run << " output " << i << " bank " << b
                            << " channel " << c;
                }
            }
        }
    }
}

// A line that holds fewer channels (reverb sends that are the delay sends, or no sends) leaves
// the banks as their own pushes do, whatever the rows it does not hold contain: the runs move on
// every run and the history is taken back only after several runs, as the voice lanes keep it.
TEST(VoiceDecimators, LinesOfFewerChannelsKeepTheBanksOwnState)
{
    using Line = VoiceDecimators::LaneLine;
    for (std::uint32_t factor : {2u, 4u}) {
        for (int channels : {2, 4}) {
            BankPairs banks(factor);
            VoiceDecimators(&lanes)[4] = banks.lanes;
            VoiceDecimators(&alone)[4] = banks.alone;
            NoiseSource noise;
            noise.Seed(9);
            auto line = std::make_unique<Line>();
            const std::uint32_t history = lanes[0].TapCount() - 1;
            const std::uint32_t frames = 8 * factor;
            std::uint32_t quietFrames = 1000; // bank 1's zero frames pushed last (a reset bank is all zero)
            bool loaded = true;
            for (int b = 0; b < 4; ++b)
                lanes[b].LoadLine(*line, b);
            for (int run = 0; run < 12; ++run) {
                if (!loaded) // the next run's history: the rows after the run before's frames
                    std::memmove(line->rows[0], line->rows[frames], sizeof(line->rows[0]) * history);
                loaded = false;
                const bool quiet = run % 5 < 3; // bank 1 falls silent now and then
                for (std::uint32_t k = 0; k < frames; ++k) {
                    double* row = line->rows[history + k];
                    for (int b = 0; b < 4; ++b) {
                        float frame[VoiceDecimators::kChannels];
                        for (float& x : frame)
                            x = b == 1 && quiet ? 0.0f : noise.Next();
                        if (channels == 4) {
                            frame[4] = frame[2];
                            frame[5] = frame[3];
                        } else {
                            frame[2] = frame[3] = frame[4] = frame[5] = 0.0f;
                        }
                        alone[b].Push(frame);
                        for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                            row[Line::Column(c, b)] = c < channels ? frame[c] : std::nan("");
                    }
                }
                quietFrames = quiet ? quietFrames + frames : 0;
                for (int b = 0; b < 4; ++b)
                    lanes[b].CountLine(*line, b, frames, channels, false, false);
                EXPECT_EQ(lanes[1].SilentOver(frames), quietFrames >= history + frames)
                    << "factor " << factor << " channels " << channels << " run " << run;
                if (run % 3 != 2 && run != 11)
                    continue;
                for (int b = 0; b < 4; ++b) {
                    lanes[b].StoreHistory(*line, b, frames, channels);
                    float got[VoiceDecimators::kChannels], expected[VoiceDecimators::kChannels];
                    lanes[b].Output(got);
                    alone[b].Output(expected);
                    for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[c]), std::bit_cast<std::uint32_t>(expected[c]))
                            << "factor " << factor << " channels " << channels << " run " << run << " bank " << b
                            << " channel " << c;
                    EXPECT_EQ(lanes[b].HistorySendsSame(), alone[b].HistorySendsSame());
                    EXPECT_EQ(lanes[b].HistorySendsZero(), alone[b].HistorySendsZero());
                    lanes[b].LoadLine(*line, b); // as the group's next stretch finds it
                }
                loaded = true;
            }
        }
    }
}

// Every target sums the same bits: a bank's own outputs and the sums over a line of one to four
// voices, for runs of every length, equal those of the first target supported.
TEST(VoiceDecimators, EveryTargetSumsTheSameBits)
{
    using Line = VoiceDecimators::LaneLine;
    const auto sums = [](std::uint32_t factor) {
        std::vector<std::uint32_t> bits;
        VoiceDecimators banks[4];
        for (VoiceDecimators& b : banks)
            b.Prepare(factor);
        NoiseSource noise;
        noise.Seed(3);
        auto line = std::make_unique<Line>();
        const std::uint32_t history = banks[0].TapCount() - 1;
        for (std::uint32_t outputs = 1; outputs <= Line::kMaxFrames / factor; outputs += 3) {
            for (std::uint32_t r = 0; r < history + outputs * factor; ++r) {
                for (int b = 0; b < 4; ++b) {
                    float frame[VoiceDecimators::kChannels];
                    for (float& x : frame)
                        x = noise.Next();
                    if ((r / 7 + b) % 3 == 1) {
                        frame[4] = frame[2];
                        frame[5] = frame[3];
                    }
                    banks[b].Push(frame);
                    for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                        line->rows[r][Line::Column(c, b)] = frame[c];
                }
            }
            for (int voices = 1; voices <= 4; ++voices) {
                float out[Line::kMaxFrames][Line::kWidth];
                banks[0].SumLine(*line, outputs, VoiceDecimators::kChannels, out, voices);
                for (std::uint32_t i = 0; i < outputs; ++i)
                    for (int b = 0; b < voices; ++b)
                        for (int c = 0; c < VoiceDecimators::kChannels; ++c)
                            bits.push_back(std::bit_cast<std::uint32_t>(out[i][Line::Column(c, b)]));
            }
            const VoiceDecimators* group[4] = {&banks[0], &banks[1], &banks[2], &banks[3]};
            float own[4][VoiceDecimators::kChannels];
            VoiceDecimators::OutputGroup(group, 4, own);
            for (const auto& bank : own)
                for (float x : bank)
                    bits.push_back(std::bit_cast<std::uint32_t>(x));
        }
        return bits;
    };
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::uint32_t factor : {2u, 4u}) {
        std::vector<std::uint32_t> first;
        for (std::int64_t targets = SupportedSimdTargets(); targets != 0; targets &= targets - 1) {
            const std::int64_t target = targets & -targets;
            RestrictSimdTargets(target);
            const std::vector<std::uint32_t> bits = sums(factor);
            if (first.empty())
                first = bits;
            EXPECT_EQ(bits, first) << "factor " << factor << " target " << target;
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
