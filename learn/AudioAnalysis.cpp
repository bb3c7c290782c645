/*
 * Fills one feature record for a mono recording by passing it through a chain of measuring steps.
 * Levels and attack come straight from the samples, then pitch is tracked, then overlapping frames
 * are averaged into a magnitude spectrum that yields the spectral shape, a second pitch estimate
 * and the harmonic measures. The spectra live in the workspace between steps, so a workspace can
 * serve only one analysis at a time. The order matters: attack needs the measured peak, and the
 * harmonic measures need the fused pitch and the spectrum's total power.
 */
#include "learn/AudioAnalysis.h"

#include "io/core/OperationCancelled.h"
#include "learn/PitchEstimation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

constexpr std::size_t kSamplesPerStopTest = 4096;
constexpr std::size_t kSmallestTransform = 256;
constexpr std::size_t kLargestTransform = 8192;

// Gathers everything in one pass over the samples. The input must not be empty, since the energy
// is divided by the sample count; AnalyzeAudio returns before this call when it is.
void MeasureLevels(std::span<const float> x, std::stop_token stop, AudioFeatures& f)
{
    const std::size_t n = x.size();
    double energy = 0.0;
    double weightedEnergy = 0.0;
    double crossings = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kSamplesPerStopTest == 0)
            ThrowIfCancelled(stop);
        const double v = x[i];
        energy += v * v;
        weightedEnergy += v * v * static_cast<double>(i);
        f.peak = std::max(f.peak, std::abs(v));
        // Zero counts as positive, so 0, -0.1, 0 makes two crossings while 0.1, 0, 0.1 makes none.
        if (i >= 1 && (x[i - 1] < 0.0f) != (x[i] < 0.0f))
            crossings += 1.0;
    }
    f.rms = std::sqrt(energy / static_cast<double>(n));
    f.crestFactor = f.rms > 1e-12 ? f.peak / f.rms : 0.0;
    // Both values are divided by n - 1, the number of steps between samples. A recording with all
    // its energy in the last sample therefore gets a temporal centroid of exactly 1.
    if (n >= 2) {
        f.zeroCrossingRate = crossings / static_cast<double>(n - 1);
        if (energy > 1e-16)
            f.temporalCentroid = weightedEnergy / energy / static_cast<double>(n - 1);
    }
}

struct FrameFlux {
    double sum = 0.0;
    double largest = 0.0;
    std::size_t frames = 0;
};

// Hann-windowed frames at half-frame hops, averaged into one magnitude spectrum (left in the
// workspace's mean spectrum, DC included); returns the flux between successive frames.
FrameFlux AnalyzeFrames(std::span<const float> x, std::size_t size, std::stop_token stop, AnalysisWorkspace& workspace)
{
    const std::size_t bins = size / 2 + 1;
    const std::size_t hop = size / 2;
    TransformBuffers& buffers = workspace.For(size);
    std::vector<double>& mean = workspace.meanSpectrum;
    std::vector<double>& current = workspace.frameSpectrum;
    std::vector<double>& previous = workspace.previousSpectrum;
    // The workspace may still hold spectra of an earlier use or another size, so all three are
    // resized and cleared first.
    mean.assign(bins, 0.0);
    current.assign(bins, 0.0);
    previous.assign(bins, 0.0);

    FrameFlux flux;
    // Only full frames are taken and a shorter tail is left out: 1000 samples with size 512 give
    // frames at 0 and 256, and the last 232 samples are not seen.
    for (std::size_t start = 0; start + size <= x.size(); start += hop) {
        ThrowIfCancelled(stop);
        LoadWindowedFrame(x, start, buffers);
        TransformFrame(buffers);
        for (std::size_t k = 0; k < bins; ++k) {
            current[k] = std::hypot(buffers.re[k], buffers.im[k]);
            mean[k] += current[k];
        }
        if (flux.frames >= 1) {
            double rise = 0.0;
            double power = 0.0;
            for (std::size_t k = 1; k < bins; ++k) {
                // Only bins that grew count, so a decaying sound adds no flux. As a rise cannot
                // exceed the current magnitude, the frame's flux stays within 0..1; a sound
                // starting out of silence comes close to 1.
                const double up = std::max(0.0, current[k] - previous[k]);
                rise += up * up;
                power += current[k] * current[k];
            }
            const double frameFlux = std::sqrt(rise / (1e-12 + power));
            flux.sum += frameFlux;
            flux.largest = std::max(flux.largest, frameFlux);
        }
        // Keeps this frame for the next comparison without copying; the old contents now in
        // `current` are overwritten by the next frame.
        std::swap(current, previous);
        ++flux.frames;
    }
    // Needs at least one frame, which holds because AnalyzeAudio picks a size no larger than the
    // recording.
    for (double& m : mean)
        m /= static_cast<double>(flux.frames);
    return flux;
}

// Centroid, flatness, slope, roll-off and peak count of the mean spectrum; returns its
// total power (with the 1e-12 floor per bin) for the harmonic measures.
double MeasureShape(const std::vector<double>& m, double rate, std::size_t size, AudioFeatures& f)
{
    const std::size_t bins = m.size();
    const double binHz = rate / static_cast<double>(size);
    double sum = 0.0, weighted = 0.0, logSum = 0.0, power = 0.0, largest = 0.0;
    for (std::size_t k = 1; k < bins; ++k) {
        // The floor keeps the logarithm finite for empty bins. Bin 0 is skipped throughout the
        // sums so that a DC offset does not count as sound.
        const double s = m[k] + 1e-12;
        sum += s;
        weighted += s * static_cast<double>(k) * binHz;
        logSum += std::log(s);
        power += s * s;
        largest = std::max(largest, s);
    }
    const double count = static_cast<double>(bins - 1);
    f.spectralCentroidHz = sum > 0.0 ? weighted / sum : 0.0;
    const double meanLevel = sum / count;
    f.spectralFlatness = meanLevel > 1e-12 ? std::clamp(std::exp(logSum / count) / meanLevel, 0.0, 1.0) : 0.0;

    // Least-squares level in dB over log2 frequency.
    const double top = std::max(1e-12, *std::max_element(m.begin(), m.end()));
    const double highestHz = std::min(0.45 * rate, 16000.0);
    double w = 0.0, sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (std::size_t k = 1; k < bins; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        // The fit uses bins from 80 Hz up to the limit and no more than 80 dB below the strongest
        // one, so that near-empty bins do not tilt the line.
        if (hz < 80.0 || hz > highestHz || m[k] < 1e-4 * top)
            continue;
        const double xv = std::log2(hz / 1000.0);
        const double yv = 20.0 * std::log10(m[k] / top + 1e-12);
        w += 1.0;
        sx += xv;
        sy += yv;
        sxy += xv * yv;
        sxx += xv * xv;
    }
    const double den = w * sxx - sx * sx;
    // At least five bins are needed for a slope. One octave is one unit of x, so magnitudes that
    // halve with each octave give about -6 dB.
    f.spectralSlope = w > 4.0 && std::abs(den) > 1e-12 ? (w * sxy - sx * sy) / den : 0.0;

    double accumulated = 0.0;
    for (std::size_t k = 1; k < bins; ++k) {
        accumulated += m[k] * m[k];
        // `power` includes the per-bin floor while this sum does not, so in a silent spectrum the
        // threshold is never reached and the roll-off stays 0.
        if (accumulated >= 0.85 * power) {
            f.rolloffHz = static_cast<double>(k) * binHz;
            break;
        }
    }

    double peaks = 0.0;
    for (std::size_t k = 2; k + 2 <= bins; ++k) {
        // The strict test on the left and the loose one on the right count a flat top of two equal
        // bins once. The loop bounds keep both neighbours inside the spectrum.
        if (m[k] >= 0.035 * largest && m[k] > m[k - 1] && m[k] >= m[k + 1])
            peaks += 1.0;
    }
    f.peakCount = peaks;
    return power;
}

// Share of the power at the harmonics of the fused pitch, and how far those peaks are detuned.
void MeasureHarmonics(const std::vector<double>& m, double rate, std::size_t size, double totalPower,
                      AudioFeatures& f)
{
    if (!(f.fundamentalHz > 20.0) || !(totalPower > 1e-12))
        return;
    const std::size_t bins = m.size();
    const double binHz = rate / static_cast<double>(size);
    // Harmonics stop just below half the rate, and at 64: 440 Hz at 48000 Hz gives 23040 / 440 =
    // 52.
    const int harmonics = static_cast<int>(std::min(std::trunc(0.48 * rate / f.fundamentalHz), 64.0));
    double found = 0.0;
    double detuning = 0.0;
    for (int h = 1; h <= harmonics; ++h) {
        const double target = h * f.fundamentalHz;
        const double centre = std::round(target / binHz);
        if (!(centre < static_cast<double>(bins)))
            break;
        const auto c = static_cast<std::size_t>(centre);
        // Looks two bins to either side, but never at DC, and avoids wrapping below zero for small
        // centres. A centre at bin 75 searches bins 73 to 77.
        const std::size_t first = c >= 3 ? c - 2 : 1;
        const std::size_t last = std::min(c + 2, bins - 1);
        std::size_t bestBin = first;
        double bestPower = m[first] * m[first];
        for (std::size_t k = first + 1; k <= last; ++k) {
            if (m[k] * m[k] > bestPower) {
                bestPower = m[k] * m[k];
                bestBin = k;
            }
        }
        found += bestPower;
        // Relative distance from the exact harmonic, weighted by power so that strong partials
        // dominate.
        detuning += bestPower * std::abs(static_cast<double>(bestBin) * binHz - target) / std::max(target, 1.0);
    }
    // For low pitches neighbouring search ranges overlap and can count the same bin twice, so the
    // share is clamped.
    f.harmonicity = std::clamp(found / totalPower, 0.0, 1.0);
    // The factor 12 sets the scale: an average detuning of 2 % gives 0.24, and one twelfth or more
    // gives 1.
    f.inharmonicity = found > 1e-12 ? std::clamp(12.0 * detuning / found, 0.0, 1.0) : 0.0;
}

} // namespace

double MeasureAttack(std::span<const float> x, double sampleRate, double peak, std::stop_token stop)
{
    if (!(peak > 1e-9))
        return 0.0;
    const std::size_t n = x.size();
    const auto firstAtLeast = [&](std::size_t from, double level) {
        for (std::size_t i = from; i < n; ++i) {
            if (i % kSamplesPerStopTest == 0)
                ThrowIfCancelled(stop);
            if (std::abs(static_cast<double>(x[i])) >= level)
                return i;
        }
        return n;
    };
    const std::size_t start = firstAtLeast(0, 0.1 * peak);
    // Searching from `start` itself means that a sample jumping straight past 90 % gives an attack
    // of 0 seconds.
    const std::size_t end = start < n ? firstAtLeast(start, 0.9 * peak) : n;
    if (end >= n)
        return 0.0;
    return static_cast<double>(end - start) / sampleRate;
}

AudioFeatures AnalyzeAudio(std::span<const float> x, double rate, std::stop_token stop)
{
    AnalysisWorkspace workspace;
    return AnalyzeAudio(x, rate, stop, workspace);
}

AudioFeatures AnalyzeAudio(std::span<const float> x, double rate, std::stop_token stop, AnalysisWorkspace& workspace)
{
    ThrowIfCancelled(stop);
    AudioFeatures f;
    const std::size_t n = x.size();
    if (n == 0 || !(rate > 1.0) || !std::isfinite(rate))
        return f;
    f.durationSeconds = static_cast<double>(n) / rate;
    MeasureLevels(x, stop, f);
    f.attackSeconds = MeasureAttack(x, rate, f.peak, stop);

    const PitchTrack track = TrackPitch(x, rate, stop, workspace);
    f.fundamentalHz = track.fundamentalHz;
    f.pitchConfidence = track.confidence;
    f.pitchStability = track.stability;
    f.voicedFraction = track.voicedFraction;

    // The smallest power of two above half the length, capped: 1000 samples give 512, 48000 give
    // 8192. It never exceeds the length, so at least one frame fits. Below 256 samples the record
    // is returned with levels and tracked pitch only.
    const std::size_t size = std::min(std::bit_ceil(n / 2 + 1), kLargestTransform);
    if (size < kSmallestTransform)
        return f;
    const FrameFlux flux = AnalyzeFrames(x, size, stop, workspace);
    const std::vector<double>& mean = workspace.meanSpectrum;
    // The first frame has no predecessor, so n frames make n - 1 comparisons.
    f.spectralFlux = flux.frames >= 2 ? flux.sum / static_cast<double>(flux.frames - 1) : 0.0;
    f.fluxPeak = std::clamp(3.5 * flux.largest, 0.0, 1.0);

    const PitchEstimate spectral = EstimatePitch(mean, rate, size, track);
    // Replaces the tracked pitch and confidence before MeasureHarmonics reads them; stability and
    // voiced fraction stay those of the track.
    const PitchEstimate fused = FusePitch({f.fundamentalHz, f.pitchConfidence}, spectral);
    f.fundamentalHz = fused.frequencyHz;
    f.pitchConfidence = fused.confidence;

    const double totalPower = MeasureShape(mean, rate, size, f);
    MeasureHarmonics(mean, rate, size, totalPower, f);
    // The weights add up to 1. Flux 0.1, attack 0.03 s and flux peak 0.2 give 0.33 x 0.4 + 0.42 x
    // 0.8 + 0.25 x 0.2 = 0.518; an attack of 0.15 s or longer adds nothing.
    f.transientStrength = std::clamp(0.33 * std::clamp(4.0 * f.spectralFlux, 0.0, 1.0) +
                                         0.42 * std::clamp(1.0 - f.attackSeconds / 0.15, 0.0, 1.0) + 0.25 * f.fluxPeak,
                                     0.0, 1.0);
    return f;
}

} // namespace kestrune::learn
