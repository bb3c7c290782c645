#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace kestrune::dsp {
namespace {

using engine_test::MakeEngine;

struct Change {
    const char* what;
    void (*apply)(Patch&);
};

// Two engines play the same notes through a patch that changes every half second: one runs the
// master bus stage by stage with its skips, the other sample by sample through every stage. Their
// output must agree bit for bit at every block, so whatever the skips left out (smoothers held,
// filters only following the signal, the limiter resting at 1) sounds the same once it matters.
TEST(LeanMasterBus, SkipsChangeNothingBeforeOrAfterASettingChanges)
{
    const Change changes[] = {
        {"default", [](Patch&) {}},
        {"tone and warmth", [](Patch& p) { p.fx.tone = 0.7f; p.fx.warmth = 0.6f; }},
        {"width and trim", [](Patch& p) { p.fx.stereoWidth = 1.6f; p.fx.trim = 0.7f; }},
        {"loud, limited", [](Patch& p) { p.gain = 1.0f; p.fx.trim = 4.0f; }},
        {"back to rest", [](Patch& p) { p.fx = EffectsParams{}; p.gain = Patch{}.gain; }},
        {"bus filter and reverb", [](Patch& p) { p.fx.brightness = 900.0f; p.fx.reverb_mix = 0.4f; }},
        {"open again, delay", [](Patch& p) { p.fx.brightness = 24000.0f; p.fx.delay_mix = 0.3f; }},
        {"post tone", [](Patch& p) { p.fx.postTone = 0.8f; p.fx.saturation_enabled = false; }},
    };
    Patch patch;
    patch.performance.voice_limit = 16;
    auto lean = MakeEngine(patch);
    auto plain = MakeEngine(patch);
    ASSERT_TRUE(lean->LeanMasterBusEnabled());
    plain->SetLeanMasterBus(false);

    const std::uint64_t blocks[] = {256, 37, 128, 1, 200};
    std::vector<float> a[2], b[2];
    int block = 0;
    double quietestLimiter = 1.0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply(patch);
        lean->SetPatch(patch);
        plain->SetPatch(patch);
        std::uint32_t ids[2][3];
        for (int k = 0; k < 3; ++k) {
            const auto note = static_cast<std::uint8_t>(48 + 4 * k + block % 7);
            ids[0][k] = lean->NoteOn(note, 0.9f);
            ids[1][k] = plain->NoteOn(note, 0.9f);
        }
        for (std::uint64_t done = 0; done < 24000; ++block) {
            const std::uint64_t n = blocks[block % std::size(blocks)];
            for (auto* side : {a, b})
                for (int c = 0; c < 2; ++c)
                    side[c].assign(n, 0.0f);
            lean->Render({a[0].data(), n, a[1].data(), n});
            plain->Render({b[0].data(), n, b[1].data(), n});
            for (int c = 0; c < 2; ++c)
                for (std::uint64_t i = 0; i < n; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(a[c][i]), std::bit_cast<std::uint32_t>(b[c][i]))
                        << "channel " << c << ", sample " << done + i;
            ASSERT_EQ(lean->LimiterGain(), plain->LimiterGain());
            quietestLimiter = std::min(quietestLimiter, lean->LimiterGain());
            ASSERT_EQ(lean->Meters().output_peak_left, plain->Meters().output_peak_left);
            ASSERT_EQ(lean->Meters().output_peak_right, plain->Meters().output_peak_right);
            ASSERT_EQ(lean->Meters().clipped, plain->Meters().clipped);
            done += n;
            if (done > 12000 && done - n <= 12000)
                for (int k = 0; k < 3; ++k) {
                    lean->NoteOff(ids[0][k]);
                    plain->NoteOff(ids[1][k]);
                }
        }
    }
    EXPECT_LT(quietestLimiter, 0.9); // the loud change reached the limiter
}

} // namespace
} // namespace kestrune::dsp
