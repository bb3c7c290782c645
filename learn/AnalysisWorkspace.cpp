#include "learn/AnalysisWorkspace.h"

#include "learn/FourierTransform.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kestrune::learn {

TransformBuffers& AnalysisWorkspace::For(std::size_t size)
{
    if (size < 2 || !std::has_single_bit(size))
        throw std::invalid_argument("transform size must be a power of two");
    std::unique_ptr<TransformBuffers>& slot = bySize_[static_cast<std::size_t>(std::countr_zero(size))];
    if (!slot) {
        auto made = std::make_unique<TransformBuffers>();
        made->window.resize(size);
        const double last = static_cast<double>(size - 1);
        for (std::size_t j = 0; j < size; ++j)
            made->window[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(j) / last);
        made->twiddles = TransformTwiddles(size);
        made->values.resize(size);
        slot = std::move(made);
    }
    return *slot;
}

void LoadWindowedFrame(std::span<const float> samples, std::size_t start, TransformBuffers& buffers)
{
    const std::size_t size = buffers.values.size();
    for (std::size_t j = 0; j < size; ++j) {
        const std::size_t i = start + j;
        const double x = i < samples.size() ? static_cast<double>(samples[i]) : 0.0;
        buffers.values[j] = {x * buffers.window[j], 0.0};
    }
}

void TransformFrame(TransformBuffers& buffers) { TransformInPlace(buffers.values, buffers.twiddles); }

} // namespace kestrune::learn
