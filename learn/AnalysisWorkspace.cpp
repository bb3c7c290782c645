/*
 * Builds the tables of each transform size once, then windows and transforms frames with them. The
 * transform overwrites re and im, so every TransformFrame needs a fresh LoadWindowedFrame before
 * it.
 */
#include "learn/AnalysisWorkspace.h"

#include "learn/FourierTransform.h"

#include <algorithm>
#include <bit>
#include <complex>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kestrune::learn {

TransformBuffers& AnalysisWorkspace::For(std::size_t size)
{
    if (size < 2 || !std::has_single_bit(size))
        throw std::invalid_argument("transform size must be a power of two");
    // The trailing zero count of a power of two is its log2: size 1024 uses slot 10.
    std::unique_ptr<TransformBuffers>& slot = bySize_[static_cast<std::size_t>(std::countr_zero(size))];
    if (!slot) {
        // Filled before it enters the slot, so an exception midway leaves the slot empty for
        // another try.
        auto made = std::make_unique<TransformBuffers>();
        made->window.resize(size);
        // Dividing by size - 1 brings both ends to zero: size 4 gives 0, 0.75, 0.75, 0.
        const double last = static_cast<double>(size - 1);
        for (std::size_t j = 0; j < size; ++j)
            made->window[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(j) / last);
        made->reversed = BitReversedOrder(size);
        for (const std::complex<double>& w : TransformTwiddles(size)) {
            made->twiddleRe.push_back(w.real());
            made->twiddleIm.push_back(w.imag());
        }
        made->re.resize(size);
        made->im.resize(size);
        slot = std::move(made);
    }
    return *slot;
}

void LoadWindowedFrame(std::span<const float> samples, std::size_t start, TransformBuffers& buffers)
{
    const std::size_t size = buffers.re.size();
    // The test keeps the subtraction from wrapping. With 1000 samples, size 512 and start 800, 200
    // are loaded and 312 zeroed.
    const std::size_t available = start < samples.size() ? std::min(size, samples.size() - start) : 0;
    for (std::size_t j = 0; j < available; ++j)
        buffers.re[buffers.reversed[j]] = static_cast<double>(samples[start + j]) * buffers.window[j];
    for (std::size_t j = available; j < size; ++j)
        buffers.re[buffers.reversed[j]] = 0.0;
    std::fill(buffers.im.begin(), buffers.im.end(), 0.0);
}

void TransformFrame(TransformBuffers& buffers)
{
    TransformReorderedLowerHalf(buffers.re, buffers.im, buffers.twiddleRe, buffers.twiddleIm);
}

} // namespace kestrune::learn
