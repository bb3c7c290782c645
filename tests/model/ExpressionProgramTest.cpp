/*
 * Checks that an expression's preview lasts as long as the longer of its seconds and its beats,
 * with the tempo limited first.
 */
#include "model/ExpressionProgram.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrune::dsp;

TEST(ExpressionProgram, PreviewDurationTakesTheLongerSpanAtALimitedTempo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Beats last beats * 60 / bpm seconds: 4 beats at 60 BPM take 4 s, which beats 1 s but loses
    // to 5 s.
    const struct {
        float seconds;
        float beats;
        float bpm;
        float expected;
    } cases[] = {
        {0.0f, 0.0f, 120.0f, 2.0f}, // no timed parts
        {3.0f, 0.0f, 120.0f, 3.0f},
        {0.0f, 4.0f, 120.0f, 2.0f},
        {1.0f, 4.0f, 60.0f, 4.0f},
        {5.0f, 4.0f, 60.0f, 5.0f},
        {0.0f, 4.0f, 0.0f, 240.0f},    // tempo at least 1 BPM
        {0.0f, 4.0f, 5000.0f, 0.24f},  // and at most 1000
        {0.0f, 4.0f, nan, 2.0f},       // a tempo that is not a number reads as 120
        {0.5f, 0.0f, nan, 0.5f},
    };
    for (const auto& c : cases) {
        ExpressionProgram p;
        p.preview_seconds = c.seconds;
        p.preview_beats = c.beats;
        EXPECT_FLOAT_EQ(p.DurationSeconds(c.bpm), c.expected) << c.seconds << " s, " << c.beats << " beats at " << c.bpm;
    }
}
