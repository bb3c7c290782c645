// The source renderers checked against their formulas through whole-engine renders: the FM
// operator matrix (which cell modulates which operator) and the output rule, the unison centre
// gain, the hybrid weights and the layer strip's level and tone. Each case compares two renders
// or a render with a value computed from the formula, so the envelopes, the decimator and the
// output stage, which the cases share, cancel out.
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

constexpr float kHz = 400.0f;               // 100 whole cycles in the analysed quarter second
constexpr std::size_t kSamples = 24000;     // half a second: attack and decay long gone
constexpr std::size_t kAnalysedFrom = 12000;
constexpr double kOversampledRate = 2 * kRate; // the default quality renders at twice the rate
constexpr EnvelopeParams kGate = {0.0001f, 0.0001f, 1.0f, 0.0001f, 0.0f, 0.0f, 0.0f};

// A sound whose output stage is linear and quiet: no saturation, tone, chorus, delay or reverb,
// no drive before the classic filter, no pitch drift, gate envelopes and the layer filters off.
Patch Plain(Architecture architecture)
{
    Patch p;
    p.architecture = architecture;
    p.gain = 0.25f;
    p.osc.drift_cents = 0.0f;
    p.filter.drive = 0.0f;
    p.env = kGate;
    p.fx.saturation_enabled = false;
    p.fx.tone_enabled = false;
    for (SourceLayer& layer : p.mix.engine) {
        layer.amp_env = kGate;
        layer.filter_enabled = false;
    }
    return p;
}

std::vector<float> Play(const Patch& patch, float hz = kHz)
{
    const auto engine = MakeEngine(patch);
    engine->NoteOnFrequency(hz, 0.8f);
    return Render(*engine, kSamples).left;
}

// The amplitude of the component at `hz` over the analysed part (whole cycles of kHz).
double Amplitude(const std::vector<float>& x, double hz)
{
    std::complex<double> sum = 0.0;
    const std::size_t n = x.size() - kAnalysedFrom;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<double>(x[kAnalysedFrom + i]) * std::polar(1.0, -2.0 * kPi * hz * static_cast<double>(i) / kRate);
    return 2.0 * std::abs(sum) / static_cast<double>(n);
}

// Operator 1 at the note, operator 2 at three times it, both at full level with gate envelopes;
// operators 3 and 4 silent.
Patch TwoOperators()
{
    Patch p = Plain(Architecture::Fm);
    for (int op = 0; op < kFmOperatorCount; ++op) {
        p.fm.op[op].env = kGate;
        p.fm.op[op].feedback = 0.0f;
        p.fm.op[op].level = op < 2 ? 1.0f : 0.0f;
        p.fm.output[op] = false;
    }
    p.fm.op[1].ratio = 3.0f;
    for (float& cell : p.fm.matrix)
        cell = 0.0f;
    return p;
}

// Cell 4 * (d - 1) + (s - 1) is the amount by which operator s modulates operator d.
int Cell(int source, int destination) { return 4 * (destination - 1) + (source - 1); }

TEST(SourceRenderers, FmMatrixAndOutputRule)
{
    // sin(wt + b sin(3wt)) holds J0(b) at w and J1(b) at 2w and 4w.
    const double besselRatio = std::cyl_bessel_j(1.0, 1.0) / std::cyl_bessel_j(0.0, 1.0);
    struct Row {
        const char* name;
        int cell;     // set to 1; -1 for none
        bool outputs[4];
        double over;  // the measured ratio: amplitude at over x the note ...
        double under; // ... to the amplitude at under x the note
        double expected;
        double tolerance;
    };
    const Row rows[] = {
        {"2 -> 1 modulates the carrier", Cell(2, 1), {true, false, false, false}, 4, 1, besselRatio, 0.01},
        {"its lower sideband", Cell(2, 1), {true, false, false, false}, 2, 1, besselRatio, 0.01},
        {"1 -> 2 leaves the output operator plain", Cell(1, 2), {true, false, false, false}, 4, 1, 0.0, 1e-3},
        {"operator 2 alone is the output", -1, {false, true, false, false}, 1, 3, 0.0, 1e-3},
        // sin(3wt + b sin(wt)) holds J0(b) at 3w and J2(b) at w.
        {"1 -> 2 modulates operator 2", Cell(1, 2), {false, true, false, false}, 1, 3,
         std::cyl_bessel_j(2.0, 1.0) / std::cyl_bessel_j(0.0, 1.0), 0.01},
        {"two outputs are summed", -1, {true, true, false, false}, 3, 1, 1.0, 0.01},
    };
    for (const Row& row : rows) {
        Patch p = TwoOperators();
        if (row.cell >= 0)
            p.fm.matrix[row.cell] = 1.0f;
        for (int op = 0; op < kFmOperatorCount; ++op)
            p.fm.output[op] = row.outputs[op];
        const std::vector<float> out = Play(p);
        const double under = Amplitude(out, row.under * kHz);
        ASSERT_GT(under, 1e-3) << row.name;
        EXPECT_NEAR(Amplitude(out, row.over * kHz) / under, row.expected, row.tolerance) << row.name;
    }

    Patch silent = TwoOperators(); // no operator flagged as an output
    EXPECT_EQ(Peak(Play(silent)), 0.0f);
}

// The classic oscillator mix is scaled by 1 / sqrt(sum of the squared levels of its five waves).
TEST(SourceRenderers, ClassicMixNormaliser)
{
    const auto play = [](float sine, float noise) {
        Patch p = Plain(Architecture::Subtractive);
        p.osc.sine = sine;
        p.osc.saw = p.osc.square = p.osc.triangle = 0.0f;
        p.osc.noise = noise;
        return Amplitude(Play(p), kHz);
    };
    const double full = play(1.0f, 0.0f);
    struct Row {
        const char* name;
        float sine, noise;
        double expected; // over a sine at level 1 alone
        double tolerance;
    };
    const Row rows[] = {
        {"one wave plays at full scale whatever its level", 0.3f, 0.0f, 1.0, 1e-4},
        {"sine and noise at 1 share by 1 / sqrt 2", 1.0f, 1.0f, 0.70710678, 0.02}, // the noise's share of the bin
        {"sine 0.6 beside noise 0.8 keeps 0.6", 0.6f, 0.8f, 0.6, 0.02},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(play(row.sine, row.noise) / full, row.expected, row.tolerance) << row.name;
}

// Unison voices in tune, in phase and in the centre: the stack sums N equal oscillators, the
// middle one of an odd stack scaled by the centre gain.
TEST(SourceRenderers, UnisonCentreGainActsOnTheMiddleVoiceOfAnOddStack)
{
    struct Row {
        std::uint32_t voices;
        double expected; // amplitude with centre 0.5 over the amplitude with centre 1
    };
    const Row rows[] = {{1, 0.5}, {3, 2.5 / 3.0}, {4, 1.0}, {5, 4.5 / 5.0}};
    for (const Row& row : rows) {
        const auto play = [&](float centre) {
            Patch p = Plain(Architecture::Subtractive);
            p.osc.saw = 0.0f;
            p.osc.sine = 1.0f;
            p.osc.square = p.osc.triangle = p.osc.noise = 0.0f;
            p.unison.voices = row.voices;
            p.unison.detune = p.unison.width = p.unison.phase = 0.0f;
            p.unison.center = centre;
            return Amplitude(Play(p), kHz);
        };
        EXPECT_NEAR(play(0.5f) / play(1.0f), row.expected, 1e-3) << row.voices << " voices";
    }
}

// Unison voice l of N sits at c = sign(q) |q|^1.18 with q = 2l / (N - 1) - 1 and is panned to
// c x width by the equal-power law (left gain cos((pan + 1) pi / 4)).
TEST(SourceRenderers, UnisonSpreadPansTheStack)
{
    const auto leftAmplitude = [](std::uint32_t voices, float width) {
        Patch p = Plain(Architecture::Subtractive);
        p.osc.saw = 0.0f;
        p.osc.sine = 1.0f;
        p.osc.square = p.osc.triangle = p.osc.noise = 0.0f;
        p.unison.voices = voices;
        p.unison.detune = p.unison.phase = 0.0f;
        p.unison.width = width;
        return Amplitude(Play(p), kHz);
    };
    const auto expected = [](std::uint32_t voices, double width) {
        double left = 0.0;
        for (std::uint32_t l = 0; l < voices; ++l) {
            const double q = voices > 1 ? 2.0 * l / (voices - 1) - 1.0 : 0.0;
            const double c = (q < 0 ? -1.0 : 1.0) * std::pow(std::fabs(q), 1.18);
            left += std::cos((c * width + 1.0) * kPi / 4.0);
        }
        return left / (voices * std::cos(kPi / 4.0)); // over the stack in the centre
    };
    struct Row {
        std::uint32_t voices;
        float width;
    };
    for (const Row row : {Row{2, 1.0f}, Row{3, 1.0f}, Row{5, 0.6f}, Row{8, 1.0f}})
        EXPECT_NEAR(leftAmplitude(row.voices, row.width) / leftAmplitude(row.voices, 0.0f),
                    expected(row.voices, row.width), 1e-3)
            << row.voices << " voices, width " << row.width;
}

// The hybrid mix is the weighted sum of the source chains over the norm of the weights; each chain
// is the one its own architecture plays.
TEST(SourceRenderers, HybridWeightsScaleEachChainByWeightOverNorm)
{
    const auto play = [](float subtractive, float fm, float additive, float wavetable) {
        Patch p = Plain(Architecture::Hybrid);
        p.hybrid = {subtractive, fm, additive, wavetable};
        return Play(p);
    };
    // The chains as the subtractive and FM sounds play them on their own.
    const std::vector<float> sub = Play(Plain(Architecture::Subtractive));
    const std::vector<float> fm = Play(Plain(Architecture::Fm));
    const float scale = std::max(Peak(sub), Peak(fm));
    ASSERT_GT(Peak(sub), 1e-3f);
    ASSERT_GT(Peak(fm), 1e-3f);
    struct Row {
        const char* name;
        float weights[4];
        float subtractive, fm; // the expected share of each chain
    };
    const Row rows[] = {
        {"weights 0.6 and 0.8 have norm 1", {0.6f, 0.8f, 0.0f, 0.0f}, 0.6f, 0.8f},
        {"equal weights share by 1 / sqrt 2", {0.5f, 0.5f, 0.0f, 0.0f}, 0.70710678f, 0.70710678f},
        {"one weight alone plays at full scale", {3.0f, 0.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
        {"a negative weight counts as 0", {1.0f, -2.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
        {"a weight at 1e-4 does not run", {1.0f, 0.0001f, 0.0f, 0.0f}, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        const std::vector<float> mix = play(row.weights[0], row.weights[1], row.weights[2], row.weights[3]);
        float worst = 0.0f;
        for (std::size_t i = 0; i < mix.size(); ++i)
            worst = std::max(worst, std::fabs(mix[i] - (row.subtractive * sub[i] + row.fm * fm[i])));
        EXPECT_LE(worst, 1e-5f * scale) << row.name;
    }
    EXPECT_EQ(Peak(play(0.0f, 0.0f, 0.0f, 0.0f)), 0.0f) << "all weights 0 is silent";
}

// The tone split: a one-pole low-pass at 2200 Hz at the oversampled rate; a tone of +1 lifts what
// lies above it by 2.35, -1 keeps only the low part.
std::complex<double> ToneLowPass(double hz)
{
    const double c = 1.0 - std::exp(-2.0 * kPi * 2200.0 / kOversampledRate);
    return c / (1.0 - (1.0 - c) * std::polar(1.0, -2.0 * kPi * hz / kOversampledRate));
}

TEST(SourceRenderers, LayerStripLevelAndTone)
{
    // Operator 1 alone: a plain sine through the FM layer strip.
    const auto play = [](float level, float tone, float hz) {
        Patch p = TwoOperators();
        p.fm.output[0] = true;
        p.mix.engine[kSlotFm].level = level;
        p.mix.engine[kSlotFm].tone = tone;
        return Amplitude(Play(p, hz), hz);
    };
    struct Row {
        const char* name;
        float level, tone, hz;
        double expected; // over the amplitude at level 1, tone 0
    };
    const double high = 4000.0;
    const Row rows[] = {
        {"level scales", 0.5f, 0.0f, kHz, 0.5},
        {"level is limited to 2", 3.0f, 0.0f, kHz, 2.0},
        {"tone +1 lifts the highs", 1.0f, 1.0f, static_cast<float>(high), std::abs(2.35 - 1.35 * ToneLowPass(high))},
        {"tone -1 keeps the low part", 1.0f, -1.0f, static_cast<float>(high), std::abs(ToneLowPass(high))},
        {"tone +0.5 lifts by 1.675", 1.0f, 0.5f, static_cast<float>(high),
         std::abs(1.675 - 0.675 * ToneLowPass(high))},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(play(row.level, row.tone, row.hz) / play(1.0f, 0.0f, row.hz), row.expected, 2e-3 * row.expected)
            << row.name;
}

// Without shimmer, stretch and odd/even balance, partial k has ratio k and amplitude 1 / k^slope;
// the sum is divided by sqrt(0.65 * the sum of the rendered amplitudes), and partials from
// 0.475 x the oversampled rate up are not rendered.
TEST(SourceRenderers, AdditivePartialsAndTheirNormaliser)
{
    const auto play = [](std::uint32_t partials, float slope, float hz) {
        Patch p = Plain(Architecture::Additive);
        p.add.partials = partials;
        p.add.slope = slope;
        p.add.stretch = p.add.odd_even = p.add.shimmer = 0.0f;
        return Play(p, hz);
    };
    const double harmonicSum4 = 1.0 + 1.0 / 2 + 1.0 / 3 + 1.0 / 4;
    struct Row {
        const char* name;
        std::uint32_t partials;
        float slope, hz;
        int harmonic;                // measured at harmonic x hz ...
        std::uint32_t referencePartials; // ... over the fundamental of this render
        double expected;
    };
    const Row rows[] = {
        {"slope 1: the second partial at half", 4, 1.0f, kHz, 2, 4, 0.5},
        {"slope 2: the third partial at a ninth", 4, 2.0f, kHz, 3, 4, 1.0 / 9.0},
        {"four partials share the normaliser", 4, 1.0f, kHz, 1, 1, std::sqrt(1.0 / harmonicSum4)},
        // 4 x 11.5 kHz = 46 kHz lies past 0.475 x 96 kHz: three partials render.
        {"partials past 0.475 x the rate neither sound nor count", 8, 1.0f, 11500.0f, 1, 3, 1.0},
    };
    for (const Row& row : rows) {
        const double measured = Amplitude(play(row.partials, row.slope, row.hz), row.harmonic * row.hz);
        const double reference = Amplitude(play(row.referencePartials, row.slope, row.hz), row.hz);
        EXPECT_NEAR(measured / reference, row.expected, 0.01 * row.expected) << row.name;
    }

    // One partial of amplitude 1 over sqrt(0.65): against operator 1 of an FM sound alone, a sine of
    // amplitude 1 through the same strip settings.
    Patch sine = TwoOperators();
    sine.fm.output[0] = true;
    EXPECT_NEAR(Amplitude(play(1, 1.0f, kHz), kHz) / Amplitude(Play(sine), kHz), 1.0 / std::sqrt(0.65), 0.01);
}

TEST(SourceRenderers, AdditivePartialCountBelowOneRendersOnePartial)
{
    Patch none = Plain(Architecture::Additive);
    none.add.partials = 0;
    Patch one = none;
    one.add.partials = 1;
    EXPECT_EQ(Play(none), Play(one));
}

} // namespace
} // namespace kestrune::dsp
