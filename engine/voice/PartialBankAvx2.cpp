/*
 * Advances oscillators held as (sin, cos) pairs by one sample, four partials per pass, and adds
 * their weighted sines onto a running pair of sums. A tail of up to three partials is left
 * untouched for the caller, who can continue from the returned index.
 */
#include "engine/voice/PartialBankAvx2.h"

#include "engine/dsp/CpuFeatures.h"

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>

namespace kestrune::dsp::partial_bank_avx2 {

KESTRUNE_TARGET_AVX2 std::uint32_t StepQuads(const PartialArrays& a, std::uint32_t count, bool sounding, double* sum)
{
    // The arrays in locals: the stores below cannot change them, so they are not read again.
    double* const __restrict sines = a.sines;
    double* const __restrict cosines = a.cosines;
    double* const __restrict phases = a.phases;
    const double* const __restrict stepSines = a.stepSines;
    const double* const __restrict stepCosines = a.stepCosines;
    const double* const __restrict increments = a.increments;
    const double* const __restrict amplitudes = a.amplitudes;
    __m128d acc = _mm_loadu_pd(sum);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    std::uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d s = _mm256_loadu_pd(sines + i);
        const __m256d c = _mm256_loadu_pd(cosines + i);
        const __m256d ss = _mm256_loadu_pd(stepSines + i);
        const __m256d cs = _mm256_loadu_pd(stepCosines + i);
        if (sounding) {
            const __m256d product = _mm256_mul_pd(s, _mm256_loadu_pd(amplitudes + i));
            // Low half first, then high half, so lane 0 gathers partials 0, 2, 4, .. and lane 1
            // gathers 1, 3, 5, .. in turn; a four-lane accumulator would group the additions, and
            // so round them, differently.
            acc = _mm_add_pd(acc, _mm256_castpd256_pd128(product));
            acc = _mm_add_pd(acc, _mm256_extractf128_pd(product, 1));
        }
        _mm256_storeu_pd(sines + i, _mm256_add_pd(_mm256_mul_pd(s, cs), _mm256_mul_pd(c, ss)));
        _mm256_storeu_pd(cosines + i, _mm256_sub_pd(_mm256_mul_pd(c, cs), _mm256_mul_pd(s, ss)));
        __m256d p = _mm256_add_pd(_mm256_loadu_pd(phases + i), _mm256_loadu_pd(increments + i));
        // One whole cycle at most is taken off or added: 0.9 + 0.3 gives 1.2 and wraps to 0.2,
        // while 0.1 - 0.3 gives -0.2 and wraps to 0.8.
        p = _mm256_sub_pd(p, _mm256_and_pd(_mm256_cmp_pd(p, one, _CMP_GE_OQ), one));
        p = _mm256_add_pd(p, _mm256_and_pd(_mm256_cmp_pd(p, zero, _CMP_LT_OQ), one));
        _mm256_storeu_pd(phases + i, p);
    }
    _mm_storeu_pd(sum, acc);
    return i;
}

} // namespace kestrune::dsp::partial_bank_avx2

#endif
