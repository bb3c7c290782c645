#pragma once
#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace kestrune::learn {

// The Hann window, input order, rotation factors and work vectors of one transform size.
// After TransformFrame, bins 0 .. N/2 of the frame are in re and im.
struct TransformBuffers {
    std::vector<double> window;          // 0.5 - 0.5 cos(2 pi j / (N - 1))
    std::vector<std::uint32_t> reversed; // BitReversedOrder(N): where input j is placed
    std::vector<double> twiddleRe;       // TransformTwiddles(N), split
    std::vector<double> twiddleIm;
    std::vector<double> re; // N values
    std::vector<double> im;
};

// Work buffers kept by one thread across many analyses, so that analysing and scoring a
// candidate allocates nothing once each size has been seen. Every analysis overwrites what
// it uses; nothing carries over from one call to the next. Not shared between threads.
class AnalysisWorkspace {
public:
    // The buffers of a power-of-two size (at least 2), made on first use.
    // Any other size throws std::invalid_argument.
    TransformBuffers& For(std::size_t size);

    // Mean spectrum analysis.
    std::vector<double> meanSpectrum;
    std::vector<double> frameSpectrum;
    std::vector<double> previousSpectrum;
    // Autocorrelation pitch of one segment.
    std::vector<double> prefixEnergy;
    std::vector<double> correlation;
    // Spectrogram builders.
    std::vector<double> levels;       // band powers or harmonic amplitudes of one frame
    std::vector<std::size_t> binBand; // band of each bin, or the band count when the bin is unused
    std::vector<std::size_t> lowBin;  // search window of each harmonic
    std::vector<std::size_t> highBin;

private:
    std::array<std::unique_ptr<TransformBuffers>, 64> bySize_; // by log2 of the size
};

// Loads the Hann-windowed frame of the buffers' size that starts at `start` into their
// work vectors, in the transform's input order; samples past the end count as 0.
void LoadWindowedFrame(std::span<const float> samples, std::size_t start, TransformBuffers& buffers);

// Transforms the loaded frame: bins 0 .. N/2, as TransformInPlace gives them, in re and im.
void TransformFrame(TransformBuffers& buffers);

} // namespace kestrune::learn
