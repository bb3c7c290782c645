/*
 * Checks how SuggestArchitectures turns one set of audio features into a ranked list of synthesis
 * families. One test pins scores or order for hand-made inputs; the other feeds in random features
 * and checks what must hold regardless: four distinct families, scores that never rise down the
 * list and add up to 1, and three reasons apiece. The raw scores quoted beside the inputs run
 * subtractive, fm, additive, hybrid, whereas the expected tables are in rank order.
 */
#include "learn/ArchitectureSuggestions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kestrune::learn;
using kestrune::dsp::Architecture;

namespace {

struct Expected {
    Architecture architecture;
    double score;
};

void ExpectRanking(const std::vector<ArchitectureSuggestion>& got, const std::vector<Expected>& expected)
{
    // The sizes must match before the loop, because expected is indexed with the positions of got.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].architecture, expected[i].architecture) << "rank " << i;
        EXPECT_NEAR(got[i].score, expected[i].score, 5e-5) << "rank " << i;
    }
}

} // namespace

// The expected scores agree with exp(3 x raw) divided by the sum over the four families. For
// silence, subtractive and additive are 0.42 - 0.24 = 0.18 apart, so their scores stand as
// exp(0.54) = 1.716 to 1, which is 0.4106 to 0.2393.
TEST(ArchitectureSuggestions, RankingTable)
{
    // Silence: raw scores 0.42, 0.16, 0.24, 0.11.
    ExpectRanking(SuggestArchitectures({}), {{Architecture::Subtractive, 0.4106},
                                             {Architecture::Additive, 0.2393},
                                             {Architecture::Fm, 0.1882},
                                             {Architecture::Hybrid, 0.1620}});

    // Perfectly pitched, harmonic, steady and flat-sloped: raw 1.08, 0.38, 1.02, 0.35.
    AudioFeatures pitched;
    pitched.pitchConfidence = 1.0;
    pitched.harmonicity = 1.0;
    pitched.pitchStability = 1.0;
    pitched.voicedFraction = 1.0;
    ExpectRanking(SuggestArchitectures(pitched), {{Architecture::Subtractive, 0.4832},
                                                  {Architecture::Additive, 0.4036},
                                                  {Architecture::Fm, 0.0592},
                                                  {Architecture::Hybrid, 0.0541}});

    // Noise with a dark slope: raw 0.22, 0.16, 0.24, 0.21.
    AudioFeatures noise;
    noise.spectralFlatness = 1.0;
    noise.spectralSlope = -18.0;
    const std::vector<ArchitectureSuggestion> n = SuggestArchitectures(noise);
    // The raw scores lie as little as 0.01 apart, and only their order is checked: 0.24, 0.22,
    // 0.21, 0.16.
    EXPECT_EQ(n[0].architecture, Architecture::Additive);
    EXPECT_EQ(n[1].architecture, Architecture::Subtractive);
    EXPECT_EQ(n[2].architecture, Architecture::Hybrid);
    EXPECT_EQ(n[3].architecture, Architecture::Fm);

    // Struck and inharmonic: fm first.
    AudioFeatures bell;
    bell.pitchConfidence = 0.8;
    bell.inharmonicity = 1.0;
    bell.transientStrength = 1.0;
    bell.fluxPeak = 1.0;
    bell.peakCount = 30.0;
    bell.spectralSlope = -30.0;
    EXPECT_EQ(SuggestArchitectures(bell).front().architecture, Architecture::Fm);
}

TEST(ArchitectureSuggestions, EveryFeatureSetGivesTheFourFamiliesWithTheirReasons)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> wide(-50.0, 50.0);
    for (int trial = 0; trial < 200; ++trial) {
        AudioFeatures f;
        // The walk covers the doubles laid out from durationSeconds to attackSeconds, so it relies
        // on nothing but doubles being declared between them.
        for (double* field = &f.durationSeconds; field <= &f.attackSeconds; ++field)
            *field = wide(random);
        const std::vector<ArchitectureSuggestion> s = SuggestArchitectures(f);
        ASSERT_EQ(s.size(), 4u);
        double total = 0.0;
        int seen = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            total += s[i].score;
            ASSERT_NE(s[i].architecture, Architecture::Retired);
            seen |= 1 << static_cast<int>(s[i].architecture);
            ASSERT_EQ(s[i].reasons.size(), 3u);
            if (i > 0) {
                EXPECT_GE(s[i - 1].score, s[i].score);
            }
        }
        // Four entries that set four different bits cannot contain a duplicate: values 0, 1, 2 and
        // 4 are present, 3 is not.
        EXPECT_EQ(seen, 0b10111);
        EXPECT_NEAR(total, 1.0, 1e-12);
    }
    const std::vector<ArchitectureSuggestion> s = SuggestArchitectures({});
    EXPECT_EQ(s[0].reasons, (std::vector<std::string>{"stable pitched material", "harmonic spectrum",
                                                      "broad spectral shaping is plausible"}));
    EXPECT_EQ(s[3].reasons[2], "hybrid search is worthwhile when one family leaves structured residuals");
}
