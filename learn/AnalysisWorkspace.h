#pragma once
#include <array>
#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace kestrune::learn {

// The Hann window, rotation factors and complex work vector of one transform size.
struct TransformBuffers {
    std::vector<double> window;                 // 0.5 - 0.5 cos(2 pi j / (N - 1))
    std::vector<std::complex<double>> twiddles; // TransformTwiddles(N)
    std::vector<std::complex<double>> values;   // N values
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
// work vector; samples past the end count as 0.
void LoadWindowedFrame(std::span<const float> samples, std::size_t start, TransformBuffers& buffers);

// Transforms the buffers' work vector in place.
void TransformFrame(TransformBuffers& buffers);

} // namespace kestrune::learn
