/*
 * Reduces a recording to the loudness, onset, band and harmonic views that candidates are compared
 * on. The functions ending in Into do the work on storage the caller passes, and the plain ones
 * wrap them with fresh storage. Both kinds of spectrogram follow one path: work out which bins
 * feed which value, let TransformFrames run the frames, and have WriteRelativeLevels scale each
 * row to its own peak. The stages overwrite the same workspace buffers, so a workspace serves one
 * call at a time.
 */
#include "learn/ScoringAnalysis.h"

#include "io/core/OperationCancelled.h"
#include "learn/AudioAnalysis.h"

#include <algorithm>
#include <cmath>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

struct BandResolution {
    std::size_t transformSize;
    std::size_t bandCount;
};
constexpr BandResolution kBandResolutions[] = {{256, 48}, {1024, 64}, {4096, 72}};
constexpr std::size_t kHarmonicTransformSize = 2048;
constexpr std::size_t kHarmonicCount = 24;
constexpr double kLowestBandHz = 28.0;

// A whole number of samples in `seconds`, at least 1 (a rate that is not finite counts as 1 sample).
std::size_t SamplesIn(double seconds, double sampleRate)
{
    const double samples = std::trunc(seconds * sampleRate);
    if (!(samples >= 1.0))
        return 1;
    // The cap keeps the value within the integer's range, outside which the conversion is
    // undefined.
    return static_cast<std::size_t>(std::min(samples, 1e15));
}

// Frames a quarter transform apart; an input no longer than one transform gives one frame,
// zero-padded, and the last frame ends at the last sample.
struct Framing {
    std::size_t hop;
    std::size_t frames;

    // 10000 samples at size 4096 give a hop of 1024 and 5904 / 1024 + 1 = 6 frames. The count >
    // size test also keeps the unsigned difference from wrapping.
    Framing(std::size_t count, std::size_t size)
        : hop(size >= 8 ? size / 4 : 1), frames(count > size ? (count - size) / hop + 1 : 1)
    {
    }
    static std::size_t Start(std::size_t frame, std::size_t hop, std::size_t count, std::size_t size)
    {
        return count >= size ? std::min(frame * hop, count - size) : 0;
    }
};

// Sizes `out` for the frames of `x` and hands each frame's row to `perFrame(row)` once the
// frame is in the buffers, windowed and transformed.
template <typename PerFrame>
void TransformFrames(std::span<const float> x, TransformBuffers& buffers, std::stop_token stop,
                     SpectrogramFrames& out, PerFrame perFrame)
{
    // The transform size is taken from the buffers and the row length from `out`, so both must be
    // set up before the call.
    const std::size_t size = buffers.re.size();
    const Framing framing(x.size(), size);
    out.frameCount = framing.frames;
    out.values.resize(framing.frames * out.valuesPerFrame);
    for (std::size_t f = 0; f < framing.frames; ++f) {
        ThrowIfCancelled(stop);
        LoadWindowedFrame(x, Framing::Start(f, framing.hop, x.size(), size), buffers);
        TransformFrame(buffers);
        perFrame(out.values.data() + f * out.valuesPerFrame);
    }
}

// Each level in decibels below the frame's strongest, over the range: -1..0.
void WriteRelativeLevels(const std::vector<double>& levels, double floor, double decibelsPerDecade, double rangeDb,
                         float* row)
{
    // The floor guards the logarithm and the division. In a silent frame every ratio is floor /
    // floor, so the row is all 0, not -1. A band 20 dB under the strongest, over a range of 80 dB,
    // gives -0.25. `levels` must not be empty, which both callers rule out beforehand.
    const double strongest = std::max(floor, *std::max_element(levels.begin(), levels.end()));
    for (std::size_t i = 0; i < levels.size(); ++i)
        row[i] = static_cast<float>(
            std::clamp(decibelsPerDecade * std::log10((levels[i] + floor) / strongest) / rangeDb, -1.0, 0.0));
}

void ClearSpectrogram(std::size_t valuesPerFrame, SpectrogramFrames& out)
{
    out.frameCount = 0;
    out.valuesPerFrame = valuesPerFrame;
    out.values.clear();
}

void LoudnessEnvelopeInto(std::span<const float> x, double sampleRate, std::stop_token stop, std::vector<float>& out)
{
    const std::size_t n = x.size();
    const std::size_t hop = SamplesIn(0.005, sampleRate);
    // At least one hop long, so that no sample is skipped at very low rates. At 48 kHz the hop is
    // 240 samples and the frame 960.
    const std::size_t frame = std::max(SamplesIn(0.02, sampleRate), hop);
    out.clear();
    for (std::size_t start = 0; start < n; start += hop) {
        ThrowIfCancelled(stop);
        const std::size_t end = std::min(start + frame, n);
        double energy = 0.0;
        for (std::size_t i = start; i < end; ++i)
            energy += static_cast<double>(x[i]) * static_cast<double>(x[i]);
        // Frames cut off by the end of the input divide by their real length, so a steady tone
        // does not seem to fade there. The 1e-5 below puts silence at -5.
        const double rms = std::sqrt(energy / static_cast<double>(end - start));
        out.push_back(static_cast<float>(std::log10(rms + 1e-5)));
    }
}

void OnsetEnvelopeInto(std::span<const float> e, std::vector<float>& out)
{
    out.assign(e.size(), 0.0f);
    float largest = 0.0f;
    for (std::size_t i = 1; i < e.size(); ++i) {
        // The envelope is logarithmic, so a step measures a ratio of levels and a quiet attack
        // counts as much as a loud one. Values of -5, -3, -2, -2.5 give rises of 0, 2, 1, 0 and,
        // once scaled, 0, 1, 0.5, 0.
        out[i] = std::max(0.0f, e[i] - e[i - 1]);
        largest = std::max(largest, out[i]);
    }
    // A flat envelope has no rise; the minimum keeps it at 0 instead of 0 / 0.
    const float scale = std::max(1e-6f, largest);
    for (float& v : out)
        v /= scale;
}

void BandFramesInto(std::span<const float> x, double sampleRate, std::size_t size, std::size_t bands,
                    std::stop_token stop, AnalysisWorkspace& workspace, SpectrogramFrames& out)
{
    // Cleared before the checks, so that a rejected input leaves an empty result and not the
    // previous one.
    ClearSpectrogram(bands, out);
    if (x.empty() || size < 16 || bands == 0)
        return;
    TransformBuffers& buffers = workspace.For(size);

    // Which band each bin adds to; `bands` marks a bin outside 28 Hz .. 0.49 x rate.
    const double highestHz = 0.49 * sampleRate;
    const double logLowest = std::log(kLowestBandHz);
    const double logSpan = std::log(highestHz) - logLowest;
    const std::size_t half = size / 2;
    workspace.binBand.assign(half, bands);
    for (std::size_t k = 1; k < half; ++k) {
        const double hz = static_cast<double>(k) * sampleRate / static_cast<double>(size);
        if (!(hz >= kLowestBandHz && hz <= highestHz))
            continue;
        // Bands are equal steps in log frequency: at 48 kHz, size 4096 and 72 bands, bin 38 (445
        // Hz) gets 2.767 / 6.733 x 72 = 29.6 and so band 29.
        double position = (std::log(hz) - logLowest) / logSpan * static_cast<double>(bands);
        if (!(position >= 0.0))
            position = 0.0; // a range of one frequency
        // A bin exactly at the top frequency would come out as `bands`, the mark for an ignored
        // bin, so it is held to the last band.
        workspace.binBand[k] = std::min(static_cast<std::size_t>(std::min(position, 1e15)), bands - 1);
    }

    std::vector<double>& power = workspace.levels;
    TransformFrames(x, buffers, stop, out, [&](float* row) {
        power.assign(bands, 0.0);
        for (std::size_t k = 1; k < half; ++k) {
            if (workspace.binBand[k] < bands) {
                // Low bands can be narrower than the bin spacing; one that no bin falls in stays
                // at zero power.
                power[workspace.binBand[k]] += buffers.re[k] * buffers.re[k] + buffers.im[k] * buffers.im[k];
            }
        }
        // 10 dB per decade because these levels are powers; the harmonic levels are amplitudes and
        // use 20.
        WriteRelativeLevels(power, 1e-16, 10.0, 80.0, row);
    });
}

void HarmonicFramesInto(std::span<const float> x, double sampleRate, double fundamentalHz, std::size_t size,
                        std::size_t harmonics, std::stop_token stop, AnalysisWorkspace& workspace,
                        SpectrogramFrames& out)
{
    ClearSpectrogram(harmonics, out);
    if (x.empty() || !(fundamentalHz > 20.0) || size < 64 || harmonics == 0)
        return;
    TransformBuffers& buffers = workspace.For(size);

    // The bins searched for each harmonic below 0.49 x rate; those above get no window.
    const double binHz = sampleRate / static_cast<double>(size);
    const std::size_t lastBin = size / 2 - 1;
    // A low bin of 1 above a high bin of 0 is an empty window, so harmonics that the loop below
    // does not reach keep an amplitude of 0.
    workspace.lowBin.assign(harmonics, 1);
    workspace.highBin.assign(harmonics, 0);
    for (std::size_t h = 1; h <= harmonics; ++h) {
        const double hz = static_cast<double>(h) * fundamentalHz;
        if (!(hz < 0.49 * sampleRate))
            break;
        const auto centre = static_cast<std::size_t>(std::round(hz / binHz));
        // The reach grows with frequency, 1.2 % of the centre, to allow for partials slightly off
        // pitch, but is at least 2 bins. 440 Hz at 48 kHz and size 2048 searches bins 17 .. 21 for
        // harmonic 1 and 446 .. 456 for harmonic 24.
        const auto reach = std::max(static_cast<std::size_t>(std::round(0.012 * static_cast<double>(centre))),
                                    std::size_t{2});
        workspace.lowBin[h - 1] = centre > reach ? centre - reach : 1;
        workspace.highBin[h - 1] = std::min(centre + reach, lastBin);
    }

    std::vector<double>& amplitude = workspace.levels;
    TransformFrames(x, buffers, stop, out, [&](float* row) {
        amplitude.assign(harmonics, 0.0);
        for (std::size_t h = 0; h < harmonics; ++h) {
            // Takes the strongest bin, not the sum, so the wider windows of high harmonics do not
            // add up more noise.
            for (std::size_t k = workspace.lowBin[h]; k <= workspace.highBin[h]; ++k)
                amplitude[h] = std::max(amplitude[h], std::hypot(buffers.re[k], buffers.im[k]));
        }
        WriteRelativeLevels(amplitude, 1e-12, 20.0, 72.0, row);
    });
}

} // namespace

void AnalyzeForScoringInto(std::span<const float> samples, double sampleRate, std::stop_token stop,
                           AnalysisWorkspace& workspace, ScoringAnalysis& out)
{
    ThrowIfCancelled(stop);
    out.sampleRate = sampleRate;
    // The features come before the harmonic frames, which follow the pitch found here and stay
    // empty without one.
    out.features = AnalyzeAudio(samples, sampleRate, stop, workspace);
    LoudnessEnvelopeInto(samples, sampleRate, stop, out.loudnessEnvelope);
    OnsetEnvelopeInto(out.loudnessEnvelope, out.onsetEnvelope);
    // When `out` is reused the size does not change, so each spectrogram keeps its storage.
    out.bandSpectrograms.resize(std::size(kBandResolutions));
    for (std::size_t r = 0; r < std::size(kBandResolutions); ++r)
        BandFramesInto(samples, sampleRate, kBandResolutions[r].transformSize, kBandResolutions[r].bandCount, stop,
                       workspace, out.bandSpectrograms[r]);
    HarmonicFramesInto(samples, sampleRate, out.features.fundamentalHz, kHarmonicTransformSize, kHarmonicCount, stop,
                       workspace, out.harmonicSpectrogram);
}

ScoringAnalysis AnalyzeForScoring(std::span<const float> samples, double sampleRate, std::stop_token stop)
{
    AnalysisWorkspace workspace;
    ScoringAnalysis analysis;
    AnalyzeForScoringInto(samples, sampleRate, stop, workspace, analysis);
    return analysis;
}

std::vector<float> LoudnessEnvelope(std::span<const float> samples, double sampleRate, std::stop_token stop)
{
    std::vector<float> out;
    LoudnessEnvelopeInto(samples, sampleRate, stop, out);
    return out;
}

std::vector<float> OnsetEnvelope(std::span<const float> envelope)
{
    std::vector<float> out;
    OnsetEnvelopeInto(envelope, out);
    return out;
}

SpectrogramFrames BandFrames(std::span<const float> samples, double sampleRate, std::size_t transformSize,
                             std::size_t bandCount, std::stop_token stop)
{
    AnalysisWorkspace workspace;
    SpectrogramFrames out;
    BandFramesInto(samples, sampleRate, transformSize, bandCount, stop, workspace, out);
    return out;
}

SpectrogramFrames HarmonicFrames(std::span<const float> samples, double sampleRate, double fundamentalHz,
                                 std::size_t transformSize, std::size_t harmonicCount, std::stop_token stop)
{
    AnalysisWorkspace workspace;
    SpectrogramFrames out;
    // The harmonics follow the pitch the caller gives, not one detected in these samples.
    HarmonicFramesInto(samples, sampleRate, fundamentalHz, transformSize, harmonicCount, stop, workspace, out);
    return out;
}

} // namespace kestrune::learn
