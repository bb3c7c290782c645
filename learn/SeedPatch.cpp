/*
 * Turns the measured features of a recording into a first patch. SeedPatch sets the common fields,
 * then lets one helper per section write into the same patch, whatever architecture was asked for.
 * Nearly every derived value passes through Limit, which keeps it within its range and turns NaN
 * into the lower bound. The envelope has to be seeded before the FM section, which copies it.
 */
#include "learn/SeedPatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrune::learn {
namespace {

// value limited to lo..hi in double precision, stored as float; not a number gives lo.
float Limit(double value, double lo, double hi) { return static_cast<float>(value > lo ? std::min(value, hi) : lo); }

void SeedEnvelope(const AudioFeatures& f, dsp::EnvelopeParams& env)
{
    const double transient = f.transientStrength;
    env.attack = Limit(f.attackSeconds > 0.0 ? f.attackSeconds : 0.008, 0.0005, 1.5);
    env.decay = static_cast<float>(transient > 0.55 ? 0.11 : 0.28);
    // Stronger transients sustain less: a strength of 0.4 gives 0.9 - 0.22 = 0.68.
    env.sustain = Limit(0.9 - 0.55 * transient, 0.2, 0.95);
    env.release = Limit(transient > 0.6 ? 0.12 : 0.42 * f.temporalCentroid + 0.18, 0.04, 0.8);
}

void SeedSubtractive(const AudioFeatures& f, dsp::Patch& p)
{
    p.filter.cutoff = Limit(f.rolloffHz > 100.0 ? 1.15 * f.rolloffHz : 5200.0, 90.0, 19000.0);
    // Harmonicity 0.8 gives 0.22 * 0.45 = 0.099; anything below about 0.44 ends at the floor of
    // 0.02.
    p.filter.resonance = Limit(0.22 * (f.harmonicity - 0.35), 0.02, 0.42);
    p.filter.drive = Limit(0.08 * (f.crestFactor - 1.7), 0.0, 0.25);
    p.filter.model = f.harmonicity > 0.64 && f.spectralFlatness < 0.1 ? dsp::FilterModel::Ladder
                                                                       : dsp::FilterModel::Multimode;
    p.osc.sine = Limit((1.0 - f.spectralFlatness) * f.harmonicity, 0.02, 0.65);
    // The floor of 0.08 lies above the 0.04 at which PatchComplexity counts a level, so a seeded
    // saw is counted even for pure noise.
    p.osc.saw = Limit(0.92 - f.spectralFlatness - 0.4 * f.inharmonicity, 0.08, 0.95);
    p.osc.square = Limit(0.15 * f.harmonicity, 0.0, 0.22);
    p.osc.triangle = Limit(0.15 * (1.0 - f.spectralCentroidHz / 5000.0), 0.0, 0.18);
    p.osc.noise = Limit(0.65 * f.spectralFlatness, 0.0, 0.55);
}

void SeedFm(const AudioFeatures& f, dsp::Patch& p)
{
    dsp::FmOperator* op = p.fm.op;
    op[0].ratio = 1.0f;
    op[0].level = 1.0f;
    op[1].ratio = static_cast<float>(f.inharmonicity > 0.3 ? 2.71 : 2.0);
    op[1].level = 0.65f;
    // Starts from the patch envelope, then shortens decay and lowers sustain to 65 %; attack and
    // release stay the same as the patch's.
    op[1].env = p.env;
    op[1].env.decay = static_cast<float>(0.65 * static_cast<double>(p.env.decay));
    op[1].env.sustain = static_cast<float>(0.65 * static_cast<double>(p.env.sustain));
    op[2].ratio = static_cast<float>(f.inharmonicity > 0.42 ? 4.13 : 3.0);
    op[2].level = 0.25f;
    // Clears the whole matrix first, so that entries 1 and 6 are the only ones that can be nonzero
    // in a seed.
    std::fill(std::begin(p.fm.matrix), std::end(p.fm.matrix), 0.0f);
    // Inharmonicity 0.1 and transient strength 0.5 give 0.8 + 0.25 + 0.6 = 1.65.
    p.fm.matrix[1] = Limit(8.0 * f.inharmonicity + 0.25 + 1.2 * f.transientStrength, 0.1, 8.5);
    p.fm.matrix[6] = Limit(2.0 * f.inharmonicity, 0.0, 2.5);
}

void SeedAdditive(const AudioFeatures& f, dsp::Patch& p)
{
    // Fewer than three peaks are too few to count from, so the centroid stands in: 2000 Hz gives
    // 13 partials. Ten peaks give 13.5, which the cast below cuts to 13.
    const double partials = f.peakCount >= 3.0 ? 1.35 * f.peakCount : f.spectralCentroidHz / 250.0 + 5.0;
    p.add.partials = static_cast<std::uint32_t>(Limit(partials, 5.0, 42.0));
    // A slope of -6 gives 0.8. A flatter or rising one falls back to the centroid, where a
    // brighter sound gets a smaller value.
    p.add.slope = f.spectralSlope < -0.5 ? Limit(-f.spectralSlope / 7.5, 0.35, 3.2)
                                         : Limit(2.45 - f.spectralCentroidHz / 4800.0, 0.35, 2.8);
    p.add.odd_even = Limit(0.5 * (f.harmonicity - 0.5), -0.5, 0.5);
    p.add.stretch = Limit(0.8 * f.inharmonicity, 0.0, 0.9);
}

// Sets three of the four layer weights; the wavetable weight keeps the default of the patch.
void SeedHybrid(const AudioFeatures& f, dsp::Patch& p)
{
    p.hybrid.subtractive = Limit((1.0 - f.inharmonicity) * f.harmonicity + 0.18, 0.05, 1.0);
    p.hybrid.fm = Limit(0.95 * f.inharmonicity + 0.05 + 0.2 * f.transientStrength, 0.0, 1.0);
    p.hybrid.additive = Limit(0.85 * f.harmonicity * f.pitchStability + 0.08, 0.0, 1.0);
}

} // namespace

dsp::Patch SeedPatch(const AudioFeatures& f, dsp::Architecture architecture)
{
    dsp::Patch p;
    p.architecture = architecture;
    p.quality = dsp::Quality::Factor4;
    // The same 20 Hz test and 220 Hz fallback as PitchCandidates, so the seed agrees with the
    // first pitch tried.
    p.fundamental_hz = static_cast<float>(f.fundamentalHz > 20.0 ? f.fundamentalHz : 220.0);
    p.gain = Limit(2.0 * f.rms, 0.045, 0.55);
    // Must come before SeedFm, which reads p.env.
    SeedEnvelope(f, p.env);
    SeedSubtractive(f, p);
    SeedFm(f, p);
    SeedAdditive(f, p);
    SeedHybrid(f, p);
    p.unison.voices = 1;
    p.fx.saturation = 0.02f;
    p.fx.chorus_mix = 0.0f;
    p.fx.delay_mix = 0.0f;
    p.fx.reverb_mix = 0.0f;
    p.release_stages.env = true;
    std::fill(std::begin(p.release_stages.source), std::end(p.release_stages.source), false);
    p.release_stages.assigned = true;
    return p;
}

} // namespace kestrune::learn
