#include "engine/dsp/Decimator.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/voice/VoiceDecimators.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune::dsp {
namespace {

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

} // namespace
} // namespace kestrune::dsp
