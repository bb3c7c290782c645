#include "engine/voice/VoiceDecimators.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/VoiceDecimatorsAvx2.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrune::dsp {

namespace {

// Coefficients below this magnitude move a double sum of float samples far less than a float
// rounding step.
constexpr double kNegligibleCoefficient = 1e-12;

#if KESTRUNE_VOICE_DECIMATORS_SSE2
// Channel pairs 0 .. Pairs-1 of the window in SSE2 lanes, with two partial sums per pair.
template <int Pairs>
void FilterPairs(const double (*window)[VoiceDecimators::kChannels], const __m128d* c, std::uint32_t first,
                 std::uint32_t last, float* out)
{
    __m128d even[Pairs];
    __m128d odd[Pairs];
    for (int p = 0; p < Pairs; ++p)
        even[p] = odd[p] = _mm_setzero_pd();
    constexpr int kStride = VoiceDecimators::kChannels;
    const double* w = window[first];
    const __m128d* k = c + first;
    for (std::uint32_t n = (last - first + 1) / 2; n > 0; --n, w += 2 * kStride, k += 2) {
        for (int p = 0; p < Pairs; ++p) {
            even[p] = _mm_add_pd(even[p], _mm_mul_pd(k[0], _mm_load_pd(w + 2 * p)));
            odd[p] = _mm_add_pd(odd[p], _mm_mul_pd(k[1], _mm_load_pd(w + kStride + 2 * p)));
        }
    }
    if (((last - first + 1) & 1u) != 0) {
        for (int p = 0; p < Pairs; ++p)
            even[p] = _mm_add_pd(even[p], _mm_mul_pd(k[0], _mm_load_pd(w + 2 * p)));
    }
    for (int p = 0; p < Pairs; ++p) {
        const __m128 pair = _mm_cvtpd_ps(_mm_add_pd(even[p], odd[p]));
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 2 * p), pair);
    }
}
#else
template <int Pairs>
void FilterPairs(const double (*window)[VoiceDecimators::kChannels], const double (*c)[2], std::uint32_t first,
                 std::uint32_t last, float* out)
{
    for (int ch = 0; ch < 2 * Pairs; ++ch) {
        double sum = 0.0;
        for (std::uint32_t j = first; j <= last; ++j)
            sum += c[j][0] * window[j][ch];
        out[ch] = static_cast<float>(sum);
    }
}
#endif

} // namespace

void VoiceDecimators::Prepare(std::uint32_t factor)
{
    Decimator design;
    design.Prepare(factor);
    factor_ = design.Factor();
    taps_ = design.TapCount();
    double c[Decimator::kMaxTaps] = {};
    for (std::uint32_t k = 0; k < taps_; ++k)
        c[taps_ - 1 - k] = static_cast<double>(design.Coefficient(k));
    for (std::uint32_t j = 0; j < Decimator::kMaxTaps; ++j) {
        StoreCoefficient(j, c[j]);
        plainCoefficients_[j] = c[j];
    }
    avx2_ = KESTRUNE_AVX2_TARGET && CpuHasAvx2();
    firstTap_ = 0;
    lastTap_ = taps_ - 1;
    while (firstTap_ < lastTap_ && std::fabs(c[firstTap_]) < kNegligibleCoefficient)
        ++firstTap_;
    while (lastTap_ > firstTap_ && std::fabs(c[lastTap_]) < kNegligibleCoefficient)
        --lastTap_;
    Reset();
}

void VoiceDecimators::Reset()
{
    for (auto& frame : history_)
        std::fill(std::begin(frame), std::end(frame), 0.0);
    position_ = 0;
    zeroSendRun_ = sameSendRun_ = kRunCap; // an all-zero window
}

void VoiceDecimators::Output(float* out) const
{
    const double(*window)[kChannels] = history_ + position_; // oldest sample first
    if (taps_ == 1) {
        for (int c = 0; c < kChannels; ++c)
            out[c] = static_cast<float>(window[0][c]);
        return;
    }
    if (zeroSendRun_ >= taps_) {
        FilterPairs<1>(window, coefficients_, firstTap_, lastTap_, out);
        std::fill(out + 2, out + kChannels, 0.0f);
    } else if (sameSendRun_ >= taps_) {
#if KESTRUNE_AVX2_TARGET
        if (avx2_)
            voice_decimators_avx2::FilterFour(window, plainCoefficients_, firstTap_, lastTap_, out);
        else
#endif
            FilterPairs<2>(window, coefficients_, firstTap_, lastTap_, out);
        out[4] = out[2];
        out[5] = out[3];
    } else {
#if KESTRUNE_AVX2_TARGET
        if (avx2_)
            voice_decimators_avx2::FilterSix(window, plainCoefficients_, firstTap_, lastTap_, out);
        else
#endif
            FilterPairs<3>(window, coefficients_, firstTap_, lastTap_, out);
    }
}

void VoiceDecimators::OutputGroup(const VoiceDecimators* const* decimators, int count, float (*out)[kChannels])
{
#if KESTRUNE_AVX2_TARGET
    const VoiceDecimators* four[4];
    const double(*windows[4])[kChannels];
    int indices[4];
    int fourCount = 0;
    for (int v = 0; v < count && v < 4; ++v) {
        const VoiceDecimators& d = *decimators[v];
        const bool sameFour = d.avx2_ && d.taps_ > 1 && d.zeroSendRun_ < d.taps_ && d.sameSendRun_ >= d.taps_ &&
                              d.taps_ == decimators[0]->taps_;
        if (sameFour) {
            four[fourCount] = &d;
            windows[fourCount] = d.history_ + d.position_;
            indices[fourCount++] = v;
        } else {
            d.Output(out[v]);
        }
    }
    if (fourCount == 0)
        return;
    float sums[4][kChannels];
    voice_decimators_avx2::FilterFourGroup(windows, fourCount, four[0]->plainCoefficients_, four[0]->firstTap_,
                                           four[0]->lastTap_, sums);
    for (int i = 0; i < fourCount; ++i) {
        float* o = out[indices[i]];
        std::copy(sums[i], sums[i] + 4, o);
        o[4] = o[2];
        o[5] = o[3];
    }
#else
    for (int v = 0; v < count; ++v)
        decimators[v]->Output(out[v]);
#endif
}

} // namespace kestrune::dsp
