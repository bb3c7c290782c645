/*
 * Finds the pitch of a recording in two ways and merges them. TrackPitch cuts up to three
 * segments, and EstimateSegmentPitch picks each one's period from its normalised autocorrelation;
 * the median of the voiced results forms the track. EstimatePitch scores candidate fundamentals on
 * a magnitude spectrum with a small bonus near that track, so the track has to be made first, and
 * FusePitch settles on one answer. A frequency of 0 stands for no pitch.
 */
#include "learn/PitchEstimation.h"

#include "io/core/OperationCancelled.h"
#include "learn/ProcessorClones.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace kestrune::learn {
namespace {

constexpr std::size_t kShortestPitchSegment = 512;
constexpr std::size_t kLongestPitchSegment = 4096;

double Cents(double frequencyHz, double referenceHz) { return 1200.0 * std::log2(frequencyHz / referenceHz); }

// Four partial sums side by side: plain lanes that the compiler keeps in one vector register
// where the processor has one. Each lane rounds exactly as the scalar arithmetic does.
struct Lanes4 {
    double lane[4] = {};
};

// Adds p[0 .. 3] x q[0 .. 3] in double to the four lanes of `sum`.
[[gnu::always_inline]] inline void AddProducts(const float* p, const float* q, Lanes4& sum)
{
    for (std::size_t l = 0; l < 4; ++l)
        sum.lane[l] += static_cast<double>(p[l]) * static_cast<double>(q[l]);
}

// sum of x[i] x[i + lag] over i = 0 .. n - lag - 1 for lags `first` .. `first` + lags - 1
// (lags 1 .. 4), written to out[0 ..]. Each lag sums in four interleaved partial sums, so
// that the additions do not wait on each other, and the lags side by side keep more of them
// under way; each lag's sum is the same on every run and either build.
KESTRUNE_PROCESSOR_CLONES
void LaggedProductSums(const float* x, std::size_t n, std::size_t first, std::size_t lags, double* out)
{
    Lanes4 s[4] = {};
    std::size_t i = 0;
    if (lags == 4) {
        // The joint loop runs only as far as the longest of the four lags has samples. Lags must
        // stay below n or this unsigned difference wraps; the caller goes no further than n / 2.
        const std::size_t shortest = n - (first + 3);
        for (; i + 4 <= shortest; i += 4) {
            for (std::size_t j = 0; j < 4; ++j)
                AddProducts(x + i, x + i + first + j, s[j]);
        }
    }
    for (std::size_t j = 0; j < lags; ++j) {
        const std::size_t count = n - (first + j);
        const float* b = x + first + j;
        // Each lag resumes where the joint loop stopped and finishes its own extra samples. With n
        // = 4096 and lags 20 .. 23 the joint loop ends at 4072; lag 20 has 4076 products and takes
        // one more block of four, lag 23 has 4073 and takes a single step.
        std::size_t k = i;
        for (; k + 4 <= count; k += 4)
            AddProducts(x + k, b + k, s[j]);
        double s0 = s[j].lane[0];
        for (; k < count; ++k)
            s0 += static_cast<double>(x[k]) * static_cast<double>(b[k]);
        out[j] = (s0 + s[j].lane[1]) + (s[j].lane[2] + s[j].lane[3]);
    }
}

} // namespace

PitchEstimate EstimateSegmentPitch(std::span<const float> x, double sampleRate, std::stop_token stop)
{
    AnalysisWorkspace workspace;
    return EstimateSegmentPitch(x, sampleRate, stop, workspace);
}

PitchEstimate EstimateSegmentPitch(std::span<const float> x, double sampleRate, std::stop_token stop,
                                   AnalysisWorkspace& workspace)
{
    const std::size_t n = x.size();
    if (n < kShortestPitchSegment)
        return {};
    // Lags for 40 .. 2200 Hz, worked out in double so that any rate stays in range.
    const double minLagValue = std::max(std::trunc(sampleRate / 2200.0), 2.0);
    // The n / 2 limit lets every lag compare at least half the segment. At 48 kHz the lags run
    // from 21 to 1200, but a 512-sample segment stops at 256 and so finds nothing below about 187
    // Hz.
    const double maxLagValue = std::min(std::trunc(sampleRate / 40.0), static_cast<double>(n / 2));
    // Also taken for a NaN rate, which must not reach the integer conversions.
    if (!(minLagValue + 2.0 < maxLagValue))
        return {};
    const auto minLag = static_cast<std::size_t>(minLagValue);
    const auto maxLag = static_cast<std::size_t>(maxLagValue);

    std::vector<double>& energy = workspace.prefixEnergy; // energy[k]: sum of x[i]^2 for i < k
    energy.assign(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        energy[i + 1] = energy[i] + static_cast<double>(x[i]) * static_cast<double>(x[i]);

    std::vector<double>& r = workspace.correlation;
    r.assign(maxLag + 1, 0.0);
    for (std::size_t lag = minLag; lag <= maxLag; lag += 4) {
        core::ThrowIfCancelled(stop);
        LaggedProductSums(x.data(), n, lag, std::min<std::size_t>(4, maxLag + 1 - lag), r.data() + lag);
    }
    double best = -1.0;
    std::size_t bestLag = 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        // Divides by the energies of the two overlapping stretches, the last and the first n - lag
        // samples, read off the prefix sums. Long lags with fewer products thus compete evenly,
        // and the 1e-12 makes silence 0 instead of 0 / 0.
        r[lag] /= std::sqrt((energy[n] - energy[lag]) * (energy[n - lag] - energy[0])) + 1e-12;
        if (r[lag] > best) {
            best = r[lag];
            bestLag = lag;
        }
    }
    // Too weak to name a period, but the correlation is still reported, since TrackPitch averages
    // the confidence of unvoiced segments too.
    if (bestLag == 0 || best < 0.08)
        return {0.0, std::max(best, 0.0)};

    // The first strong local maximum is the period; later ones are its multiples.
    const double threshold = std::max(0.88 * best, 0.28);
    std::size_t lag = bestLag;
    for (std::size_t l = minLag + 1; l + 1 <= maxLag; ++l) {
        if (r[l] >= threshold && r[l] >= r[l - 1] && r[l] > r[l + 1]) {
            lag = l;
            break;
        }
    }
    double refinedLag = static_cast<double>(lag);
    // A parabola through the peak and its neighbours gives a fraction of a lag: 0.8, 0.9, 0.7
    // around lag 100 move it to 99.83. At either end of the range one neighbour was not computed,
    // so the whole lag is used.
    if (lag > minLag && lag < maxLag) {
        const double den = r[lag - 1] - 2.0 * r[lag] + r[lag + 1];
        if (std::abs(den) > 1e-12)
            refinedLag += 0.5 * (r[lag - 1] - r[lag + 1]) / den;
    }
    return {sampleRate / refinedLag, std::clamp(r[lag], 0.0, 1.0)};
}

PitchTrack TrackPitch(std::span<const float> samples, double sampleRate, std::stop_token stop)
{
    AnalysisWorkspace workspace;
    return TrackPitch(samples, sampleRate, stop, workspace);
}

PitchTrack TrackPitch(std::span<const float> samples, double sampleRate, std::stop_token stop,
                      AnalysisWorkspace& workspace)
{
    const std::size_t n = samples.size();
    if (n < kShortestPitchSegment)
        return {};
    // The largest power of two that fits in the input, up to 4096: 3000 samples give 2048.
    const std::size_t w = std::min(std::bit_ceil(n / 2 + 1), kLongestPitchSegment);
    if (w < kShortestPitchSegment)
        return {};
    std::array<std::size_t, 3> starts = {0, 0, 0};
    std::size_t segments = 1;
    if (n > w) {
        const std::size_t c = n - w;
        // The outer segments sit an eighth of the slack in from the ends: 48000 samples give
        // starts at 5488, 21952 and 38416.
        starts = {c / 8, c / 2, c - c / 8};
        segments = 3;
    }

    double confidenceSum = 0.0;
    std::array<double, 3> voiced = {};
    std::size_t voicedCount = 0;
    for (std::size_t s = 0; s < segments; ++s) {
        const PitchEstimate segment = EstimateSegmentPitch(samples.subspan(starts[s], w), sampleRate, stop, workspace);
        confidenceSum += segment.confidence;
        if (segment.frequencyHz > 20.0 && segment.confidence >= 0.25)
            voiced[voicedCount++] = segment.frequencyHz;
    }

    PitchTrack track;
    const double segmentCount = static_cast<double>(segments);
    track.confidence = confidenceSum / segmentCount;
    track.voicedFraction = static_cast<double>(voicedCount) / segmentCount;
    if (voicedCount == 0)
        return track;
    for (std::size_t i = 1; i < voicedCount; ++i) // ascending; at most three values
        for (std::size_t j = i; j > 0 && voiced[j] < voiced[j - 1]; --j)
            std::swap(voiced[j], voiced[j - 1]);
    const std::span<const double> found(voiced.data(), voicedCount);
    track.fundamentalHz = found[voicedCount / 2]; // the upper median for an even count
    double squaredCents = 0.0;
    for (double f : found) {
        const double cents = Cents(f, track.fundamentalHz);
        squaredCents += cents * cents;
    }
    const double rmsCents = std::sqrt(squaredCents / static_cast<double>(voicedCount));
    // A single voiced segment gives 1; an rms spread of 45 cents gives 0.37.
    track.stability = std::clamp(std::exp(-rmsCents / 45.0), 0.0, 1.0);
    return track;
}

PitchEstimate EstimatePitch(std::span<const double> m, double sampleRate, std::size_t transformSize,
                            const PitchTrack& prior)
{
    const std::size_t bins = m.size();
    if (bins <= 3 || transformSize == 0)
        return {};
    double reference = 1e-18;
    for (std::size_t k = 1; k < bins; ++k)
        reference = std::max(reference, m[k] * m[k]);
    const double binHz = sampleRate / static_cast<double>(transformSize);
    const double highestHz = std::min(0.225 * sampleRate, 2200.0);
    const bool usePrior = prior.fundamentalHz > 20.0 && prior.confidence > 0.15;

    PitchEstimate best;
    // Candidates a quarter semitone apart from 35 Hz.
    for (int step = 0;; ++step) {
        const double f = 35.0 * std::exp2(step / 48.0);
        if (!(f <= highestHz))
            break;
        const double harmonics = std::min(std::trunc(0.48 * sampleRate / f), 24.0);
        if (harmonics < 2.0)
            continue;
        double sum = 0.0;
        double weight = 0.0;
        for (int j = 1; j <= static_cast<int>(harmonics); ++j) {
            const double centre = std::round(j * f / binHz);
            if (!(centre < static_cast<double>(bins)))
                break;
            const auto t = static_cast<std::size_t>(centre);
            // Looks one bin to either side, since a harmonic seldom falls on a bin's centre; the
            // window around bin 1 does not reach down to the constant part in bin 0.
            const std::size_t first = t <= 1 ? t : t - 1;
            const std::size_t last = std::min(t + 1, bins - 1);
            double q = 0.0;
            for (std::size_t k = first; k <= last; ++k)
                q = std::max(q, m[k] * m[k]);
            // Amplitudes relative to the strongest bin, weighted by 1 / sqrt(j); dividing by the
            // summed weights below makes an average. A candidate an octave too low finds gaps at
            // its odd harmonics, which pull its average down.
            sum += std::sqrt(q / reference) / std::sqrt(static_cast<double>(j));
            weight += 1.0 / std::sqrt(static_cast<double>(j));
        }
        double score = weight > 0.0 ? sum / weight : 0.0;
        if (usePrior) {
            const double cents = Cents(f, prior.fundamentalHz);
            // A bell curve with a deviation of 90 cents (16200 = 2 x 90^2), worth at most 0.08, so
            // it mainly decides between candidates that the spectrum rates nearly alike.
            score += std::exp(-cents * cents / 16200.0) * 0.08 * prior.confidence;
        }
        if (score > best.confidence) {
            best.frequencyHz = f;
            best.confidence = score;
        }
    }
    best.confidence = std::clamp(best.confidence, 0.0, 1.0);
    return best;
}

PitchEstimate FusePitch(PitchEstimate timeDomain, PitchEstimate spectral)
{
    const double r = timeDomain.frequencyHz;
    const double c = timeDomain.confidence;
    const double k = spectral.frequencyHz;
    const double l = spectral.confidence;
    if (!(k > 20.0))
        return timeDomain;
    if (r > 20.0 && c >= 0.45) {
        if (std::abs(Cents(k, r)) < 85.0) {
            // The spectral pitch weighs at most three quarters, and agreement raises the
            // confidence: 440 Hz at 0.8 with 444 Hz at 0.6 gives 442.4 Hz at 0.842.
            const double w = std::clamp(l, 0.0, 0.75);
            return {r * (1.0 - w) + k * w, std::clamp(c + (1.0 - c) * l * 0.35, 0.0, 1.0)};
        }
        if (l > c + 0.12)
            return {k, std::clamp(0.45 * l + 0.55 * c, 0.0, 1.0)};
        return timeDomain;
    }
    // Without a usable time-domain pitch the spectral one is taken at a discount: 0.6 against 0.4
    // gives 0.51.
    return {k, std::max(0.85 * l, c)};
}

} // namespace kestrune::learn
