/*
 * Renders one fixed script of notes, expression and a patch change on fresh engines and requires
 * the results to match bit for bit. One test repeats the script with the same block size, the
 * other compares several block sizes with a reference of 512. Changes to the engine happen only
 * between rendered stretches, so they fall on the same sample whatever the block size.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

// Notes land on multiples of 3584 samples, a boundary of every block size below.
constexpr std::size_t kStep = 3584;

Patch BusyPatch()
{
    Patch p = WithVoiceLimit(Patch{}, 4);
    p.architecture = Architecture::Hybrid;
    p.hybrid.wavetable = 0.3f;
    p.unison.voices = 2;
    p.osc.noise = 0.1f;
    p.mix.engine[1].vibrato_depth = 20.0f;
    p.fx.chorus_mix = 0.3f;
    p.fx.delay_mix = 0.3f;
    p.fx.reverb_mix = 0.2f;
    return p;
}

// The same script of notes, expression and a patch change, rendered in blocks of `block`.
Stereo PlayScript(std::size_t block)
{
    const auto engine = MakeEngine(BusyPatch());
    Stereo all;
    const auto play = [&](std::size_t samples) {
        // The engine carries on from the previous stretch, so the joined parts form one continuous
        // recording.
        const Stereo part = Render(*engine, samples, block);
        all.left.insert(all.left.end(), part.left.begin(), part.left.end());
        all.right.insert(all.right.end(), part.right.begin(), part.right.end());
    };
    const std::uint32_t a = engine->NoteOn(60, 0.9f);
    const std::uint32_t b = engine->NoteOn(64, 0.5f, {2.0f, 0.3f, -0.5f, 0.4f});
    play(kStep);
    engine->NoteOn(67, 0.7f);
    engine->NoteOff(a);
    engine->SetNoteExpression(b, {-3.0f, 0.8f, 0.6f, -0.6f});
    play(kStep / 2);
    Patch changed = BusyPatch();
    changed.filter.cutoff = 900.0f;
    engine->SetPatch(changed);
    engine->NoteOn(48, 1.0f);
    // This is the fifth note started, and only the first has been released.
    engine->NoteOn(72, 0.2f); // steals: the limit is 4
    play(kStep);
    engine->ReleaseAll();
    // The tail is recorded as well, so releases and effect tails are part of the comparison.
    play(kStep);
    return all;
}

bool BitIdentical(const std::vector<float>& x, const std::vector<float>& y)
{
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different. The size
    // check comes first so that memcmp stays inside both vectors.
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
}

TEST(EngineDeterminism, TwoFreshEnginesRenderTheSameBits)
{
    const Stereo first = PlayScript(256);
    const Stereo second = PlayScript(256);
    // Two silent renders would also be identical, so the script has to be audible.
    EXPECT_GT(Peak(first.left), 0.01f);
    EXPECT_TRUE(BitIdentical(first.left, second.left));
    EXPECT_TRUE(BitIdentical(first.right, second.right));
}

TEST(EngineDeterminism, BlockSizeDoesNotChangeTheSound)
{
    const Stereo reference = PlayScript(512);
    for (std::size_t block : {1u, 7u, 64u}) {
        const Stereo other = PlayScript(block);
        EXPECT_TRUE(BitIdentical(reference.left, other.left)) << "block " << block;
        EXPECT_TRUE(BitIdentical(reference.right, other.right)) << "block " << block;
    }
}

} // namespace
} // namespace kestrune::dsp
