/*
 * Checks the starting patch derived from measured audio features at two extremes: features left at
 * their defaults, and a bright struck sound. The requested architecture is stored, yet the
 * oscillator, fm, additive and hybrid sections are all filled from the features whichever one is
 * asked for. Expected values are computed in double and rounded once to float, so the exact
 * comparisons depend on the tested code doing the same.
 */
#include "learn/SeedPatch.h"

#include <gtest/gtest.h>

using namespace kestrune::learn;
using kestrune::dsp::Architecture;
using kestrune::dsp::FilterModel;
using kestrune::dsp::Patch;
using kestrune::dsp::Quality;

namespace {

// A bright, struck, inharmonic recording whose features push most rows to their bounds.
AudioFeatures Struck()
{
    AudioFeatures f;
    f.rms = 0.5;
    f.attackSeconds = 0.002;
    f.transientStrength = 0.8;
    f.temporalCentroid = 0.2;
    f.rolloffHz = 20000.0;
    f.harmonicity = 0.9;
    f.crestFactor = 6.0;
    f.spectralFlatness = 0.05;
    f.inharmonicity = 0.5;
    f.spectralCentroidHz = 6000.0;
    f.peakCount = 40.0;
    f.spectralSlope = -30.0;
    f.pitchStability = 0.5;
    f.fundamentalHz = 523.25;
    return f;
}

} // namespace

TEST(SeedPatch, FromSilence)
{
    const Patch p = SeedPatch({}, Architecture::Additive);
    // An untouched patch, for the fields that seeding must leave at their defaults.
    const Patch defaults;
    EXPECT_EQ(p.architecture, Architecture::Additive);
    EXPECT_EQ(p.quality, Quality::Factor4);
    EXPECT_EQ(p.fundamental_hz, 220.0f);
    EXPECT_EQ(p.gain, 0.045f);
    EXPECT_EQ(p.env.attack, 0.008f);
    EXPECT_EQ(p.env.decay, 0.28f);
    EXPECT_EQ(p.env.sustain, 0.9f);
    EXPECT_EQ(p.env.release, 0.18f);
    EXPECT_EQ(p.env.attack_curve, defaults.env.attack_curve);
    EXPECT_EQ(p.filter.cutoff, 5200.0f);
    // A floor: the formula checked in the struck case, 0.22 x (harmonicity - 0.35), would be
    // negative here.
    EXPECT_EQ(p.filter.resonance, 0.02f);
    EXPECT_EQ(p.filter.drive, 0.0f);
    EXPECT_EQ(p.filter.model, FilterModel::Multimode);
    EXPECT_EQ(p.osc.sine, 0.02f);
    EXPECT_EQ(p.osc.saw, 0.92f);
    EXPECT_EQ(p.osc.square, 0.0f);
    EXPECT_EQ(p.osc.triangle, 0.15f);
    EXPECT_EQ(p.osc.noise, 0.0f);
    EXPECT_EQ(p.osc.pulse_width, defaults.osc.pulse_width);
    EXPECT_EQ(p.fm.op[0].ratio, 1.0f);
    EXPECT_EQ(p.fm.op[0].level, 1.0f);
    EXPECT_EQ(p.fm.op[1].ratio, 2.0f);
    EXPECT_EQ(p.fm.op[1].level, 0.65f);
    EXPECT_EQ(p.fm.op[1].env.attack, 0.008f);
    // The second operator scales decay and sustain by 0.65 but keeps attack and release. The
    // scaling starts from the envelope value already rounded to float, hence double(0.28f) and not
    // 0.28, which could differ in the last bit.
    EXPECT_EQ(p.fm.op[1].env.decay, static_cast<float>(0.65 * double(0.28f)));
    EXPECT_EQ(p.fm.op[1].env.sustain, static_cast<float>(0.65 * double(0.9f)));
    EXPECT_EQ(p.fm.op[1].env.release, 0.18f);
    EXPECT_EQ(p.fm.op[2].ratio, 3.0f);
    EXPECT_EQ(p.fm.op[2].level, 0.25f);
    EXPECT_EQ(p.fm.op[3].level, defaults.fm.op[3].level);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(p.fm.matrix[c], c == 1 ? 0.25f : 0.0f) << "cell " << c;
    // With no peaks the count comes from the spectral centroid: 0 / 250 + 5 = 5.
    EXPECT_EQ(p.add.partials, 5u);
    EXPECT_EQ(p.add.slope, 2.45f);
    // 0.5 x (0 - 0.5): zero harmonicity gives a negative balance, while the struck sound gives a
    // positive one.
    EXPECT_EQ(p.add.odd_even, -0.25f);
    EXPECT_EQ(p.add.stretch, 0.0f);
    // These three are the constant parts of the layer formulas, since every feature term is zero.
    EXPECT_EQ(p.hybrid.subtractive, 0.18f);
    EXPECT_EQ(p.hybrid.fm, 0.05f);
    EXPECT_EQ(p.hybrid.additive, 0.08f);
    EXPECT_EQ(p.hybrid.wavetable, defaults.hybrid.wavetable);
    EXPECT_EQ(p.unison.voices, 1u);
    EXPECT_EQ(p.fx.saturation, 0.02f);
    EXPECT_EQ(p.fx.chorus_mix, 0.0f);
    EXPECT_EQ(p.fx.delay_mix, 0.0f);
    EXPECT_EQ(p.fx.reverb_mix, 0.0f);
    // The envelope stage is on, no source stage is, and the stages are marked as assigned.
    EXPECT_TRUE(p.release_stages.env);
    for (bool stage : p.release_stages.source)
        EXPECT_FALSE(stage);
    EXPECT_TRUE(p.release_stages.assigned);
}

TEST(SeedPatch, FromAStruckInharmonicRecording)
{
    const Patch p = SeedPatch(Struck(), Architecture::Fm);
    EXPECT_EQ(p.architecture, Architecture::Fm);
    EXPECT_EQ(p.fundamental_hz, 523.25f);
    EXPECT_EQ(p.gain, 0.55f);
    EXPECT_EQ(p.env.attack, 0.002f);
    EXPECT_EQ(p.env.decay, 0.11f);
    // 0.9 - 0.44 = 0.46: a strong transient lowers the sustain from the 0.9 seen with silence.
    EXPECT_EQ(p.env.sustain, static_cast<float>(0.9 - 0.55 * 0.8));
    EXPECT_EQ(p.env.release, 0.12f);
    EXPECT_EQ(p.filter.cutoff, 19000.0f);
    EXPECT_EQ(p.filter.resonance, static_cast<float>(0.22 * (0.9 - 0.35)));
    EXPECT_EQ(p.filter.drive, 0.25f);
    EXPECT_EQ(p.filter.model, FilterModel::Ladder);
    EXPECT_EQ(p.osc.sine, 0.65f);
    EXPECT_EQ(p.osc.saw, static_cast<float>(0.92 - 0.05 - 0.4 * 0.5));
    EXPECT_EQ(p.osc.square, static_cast<float>(0.15 * 0.9));
    EXPECT_EQ(p.osc.triangle, 0.0f);
    EXPECT_EQ(p.osc.noise, static_cast<float>(0.65 * 0.05));
    // The inharmonic sound gets non-integer ratios in place of 2 and 3.
    EXPECT_EQ(p.fm.op[1].ratio, 2.71f);
    EXPECT_EQ(p.fm.op[2].ratio, 4.13f);
    // 4 + 0.25 + 0.96 = 5.21; the 0.25 is what remains for silence.
    EXPECT_EQ(p.fm.matrix[1], static_cast<float>(8.0 * 0.5 + 0.25 + 1.2 * 0.8));
    EXPECT_EQ(p.fm.matrix[6], 1.0f);
    EXPECT_EQ(p.add.partials, 42u); // 1.35 x 40 = 54, limited to 42
    EXPECT_EQ(p.add.slope, 3.2f);  // 30 / 7.5 = 4, limited
    EXPECT_EQ(p.add.odd_even, static_cast<float>(0.5 * (0.9 - 0.5)));
    EXPECT_EQ(p.add.stretch, 0.4f);
    EXPECT_EQ(p.hybrid.subtractive, static_cast<float>(0.5 * 0.9 + 0.18));
    EXPECT_EQ(p.hybrid.fm, static_cast<float>(0.95 * 0.5 + 0.05 + 0.2 * 0.8));
    EXPECT_EQ(p.hybrid.additive, static_cast<float>(0.85 * 0.9 * 0.5 + 0.08));

    // Changes to this copy add up, so the last check still runs with 2 peaks.
    AudioFeatures few = Struck();
    few.peakCount = 4.0; // 1.35 x 4 = 5.4, truncated
    EXPECT_EQ(SeedPatch(few, Architecture::Additive).add.partials, 5u);
    few.peakCount = 2.0; // below 3 peaks: 6000 / 250 + 5 = 29
    EXPECT_EQ(SeedPatch(few, Architecture::Additive).add.partials, 29u);
    // 2.45 - 1.25 = 1.2. The branch used for steeper slopes would divide 0.5 by 7.5 instead.
    few.spectralSlope = -0.5; // not below -0.5: 2.45 - 6000 / 4800
    EXPECT_EQ(SeedPatch(few, Architecture::Additive).add.slope, static_cast<float>(2.45 - 6000.0 / 4800.0));
}
