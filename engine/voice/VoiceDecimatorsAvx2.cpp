#include "engine/voice/VoiceDecimatorsAvx2.h"

#include "engine/dsp/CpuFeatures.h"

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>

namespace kestrune::dsp::voice_decimators_avx2 {

namespace {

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
    for (std::uint32_t n = (last - first + 1) / 2; n > 0; --n, w += 12, k += 2) {
        const __m256d k0 = _mm256_broadcast_sd(k);
        const __m256d k1 = _mm256_broadcast_sd(k + 1);
        even = _mm256_add_pd(even, _mm256_mul_pd(k0, _mm256_loadu_pd(w)));
        odd = _mm256_add_pd(odd, _mm256_mul_pd(k1, _mm256_loadu_pd(w + 6)));
        if constexpr (Six) {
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

} // namespace kestrune::dsp::voice_decimators_avx2

#endif
