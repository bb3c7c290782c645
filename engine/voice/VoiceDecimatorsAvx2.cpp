/*
 * Sums coefficient-weighted rows of six doubles, one row per tap, with AVX2 and narrows each
 * channel's sum to float. FilterFour and FilterSix both run the Filter template, while
 * FilterFourGroup repeats the four-channel arithmetic for several windows in one loop. The tap
 * range includes both first and last. Nothing here tests the CPU at run time, so a caller must
 * already know that AVX2 is available.
 */
#include "engine/voice/VoiceDecimatorsAvx2.h"

#include "engine/dsp/CpuFeatures.h"

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>

namespace kestrune::dsp::voice_decimators_avx2 {

namespace {

// Taps alternate between two accumulators, so neither chain of additions waits on the other. The
// split also fixes the rounding order: regrouping the additions can change the low bits of a
// result.
template <bool Six>
KESTRUNE_TARGET_AVX2 inline void Filter(const double (*window)[6], const double* c, std::uint32_t first,
                                        std::uint32_t last, float* out)
{
    __m256d even = _mm256_setzero_pd();
    __m256d odd = _mm256_setzero_pd();
    __m128d evenTail = _mm_setzero_pd();
    __m128d oddTail = _mm_setzero_pd();
    const double* w = window[first];
    const double* k = c + first;
    // With first 3 and last 7, n starts at 2: taps 3 and 5 go to even, 4 and 6 to odd, and tap 7
    // is left for the step after the loop.
    for (std::uint32_t n = (last - first + 1) / 2; n > 0; --n, w += 12, k += 2) {
        const __m256d k0 = _mm256_broadcast_sd(k);
        const __m256d k1 = _mm256_broadcast_sd(k + 1);
        even = _mm256_add_pd(even, _mm256_mul_pd(k0, _mm256_loadu_pd(w)));
        odd = _mm256_add_pd(odd, _mm256_mul_pd(k1, _mm256_loadu_pd(w + 6)));
        if constexpr (Six) {
            // Channels 4 and 5 fill only half a 256-bit register, so they are summed in 128 bits
            // with the low half of the same broadcast coefficient.
            evenTail = _mm_add_pd(evenTail, _mm_mul_pd(_mm256_castpd256_pd128(k0), _mm_loadu_pd(w + 4)));
            oddTail = _mm_add_pd(oddTail, _mm_mul_pd(_mm256_castpd256_pd128(k1), _mm_loadu_pd(w + 10)));
        }
    }
    if (((last - first + 1) & 1u) != 0) {
        const __m256d k0 = _mm256_broadcast_sd(k);
        even = _mm256_add_pd(even, _mm256_mul_pd(k0, _mm256_loadu_pd(w)));
        if constexpr (Six)
            evenTail = _mm_add_pd(evenTail, _mm_mul_pd(_mm256_castpd256_pd128(k0), _mm_loadu_pd(w + 4)));
    }
    // Without Six, out[4] and out[5] stay unwritten and are left to the caller.
    _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_add_pd(even, odd)));
    if constexpr (Six)
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), _mm_cvtpd_ps(_mm_add_pd(evenTail, oddTail)));
}

} // namespace

KESTRUNE_TARGET_AVX2 void FilterFour(const double (*window)[6], const double* c, std::uint32_t first,
                                     std::uint32_t last, float* out)
{
    Filter<false>(window, c, first, last, out);
}

KESTRUNE_TARGET_AVX2 void FilterSix(const double (*window)[6], const double* c, std::uint32_t first,
                                    std::uint32_t last, float* out)
{
    Filter<true>(window, c, first, last, out);
}

// The local arrays hold four windows, so count must not exceed 4. Only the first four floats of
// each out row are written.
KESTRUNE_TARGET_AVX2 void FilterFourGroup(const double (*const* windows)[6], int count, const double* c,
                                          std::uint32_t first, std::uint32_t last, float (*out)[6])
{
    // Each window keeps its own even and odd sums in FilterFour's order; the windows only share
    // the loop, so their long chains of additions overlap.
    __m256d even[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    __m256d odd[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    const double* w[4] = {};
    for (int v = 0; v < count; ++v)
        w[v] = windows[v][first];
    const double* k = c + first;
    std::uint32_t offset = 0;
    for (std::uint32_t n = (last - first + 1) / 2; n > 0; --n, offset += 12, k += 2) {
        const __m256d k0 = _mm256_broadcast_sd(k);
        const __m256d k1 = _mm256_broadcast_sd(k + 1);
        for (int v = 0; v < 4; ++v) {
            // Pointers from count onward are still null and must not be read.
            if (v < count) {
                even[v] = _mm256_add_pd(even[v], _mm256_mul_pd(k0, _mm256_loadu_pd(w[v] + offset)));
                odd[v] = _mm256_add_pd(odd[v], _mm256_mul_pd(k1, _mm256_loadu_pd(w[v] + offset + 6)));
            }
        }
    }
    // The shared offset now points at the unpaired row: after five taps it is 24, four rows past
    // first.
    if (((last - first + 1) & 1u) != 0) {
        const __m256d k0 = _mm256_broadcast_sd(k);
        for (int v = 0; v < count; ++v)
            even[v] = _mm256_add_pd(even[v], _mm256_mul_pd(k0, _mm256_loadu_pd(w[v] + offset)));
    }
    for (int v = 0; v < count; ++v)
        _mm_storeu_ps(out[v], _mm256_cvtpd_ps(_mm256_add_pd(even[v], odd[v])));
}

} // namespace kestrune::dsp::voice_decimators_avx2

#endif
