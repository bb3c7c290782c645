#pragma once
// A voice's two lanes (a and a + 1) of a lane group's per-sample rows, written over a run of
// samples. The rows are eight floats apart, so a plain loop stores one float at a time; on SSE
// the left and right values of four samples are interleaved in registers and each sample's pair
// goes in one 64-bit store. The values are the inputs (or their products) exactly.
#include "engine/voice/VoiceLaneGroup.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kestrune::dsp::lane_pairs {

using Rows = float (*)[VoiceLaneGroup::kLanes];

// Two floats' bits as one word, the first in the low half, as a 64-bit store of a voice's two
// lanes of a row lays them, so one store writes the pair and one comparison tests it.
inline std::uint64_t PairBits(float first, float second)
{
    const float pair[2] = {first, second};
    std::uint64_t bits;
    std::memcpy(&bits, pair, sizeof bits);
    return bits;
}

inline void StorePair(float* at, std::uint64_t bits) { std::memcpy(at, &bits, sizeof bits); }

#if defined(__SSE2__)
constexpr int kRow = VoiceLaneGroup::kLanes;

// Four samples' pairs from `to` on (a row apart): lo holds the first two, hi the others.
inline void StoreFour(float* to, __m128 lo, __m128 hi)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(to), lo);
    _mm_storeh_pi(reinterpret_cast<__m64*>(to + kRow), lo);
    _mm_storel_pi(reinterpret_cast<__m64*>(to + 2 * kRow), hi);
    _mm_storeh_pi(reinterpret_cast<__m64*>(to + 3 * kRow), hi);
}
#endif

// rows[j][a], rows[j][a + 1] = left[j], right[j] for j in [from, n).
inline void Store(Rows rows, int a, const float* left, const float* right, std::uint32_t from, std::uint32_t n)
{
    std::uint32_t j = from;
#if defined(__SSE2__)
    for (float* to = rows[j] + a; j + 4 <= n; j += 4, to += 4 * kRow) {
        const __m128 l = _mm_loadu_ps(left + j), r = _mm_loadu_ps(right + j);
        StoreFour(to, _mm_unpacklo_ps(l, r), _mm_unpackhi_ps(l, r));
    }
#endif
    for (; j < n; ++j) {
        rows[j][a] = left[j];
        rows[j][a + 1] = right[j];
    }
}

// rows[j][a], rows[j][a + 1] = mono[j] * left[j], mono[j] * right[j] for j in [0, n).
inline void StoreScaled(Rows rows, int a, const float* mono, const float* left, const float* right, std::uint32_t n)
{
    std::uint32_t j = 0;
#if defined(__SSE2__)
    for (float* to = rows[0] + a; j + 4 <= n; j += 4, to += 4 * kRow) {
        const __m128 m = _mm_loadu_ps(mono + j);
        const __m128 l = _mm_mul_ps(m, _mm_loadu_ps(left + j)), r = _mm_mul_ps(m, _mm_loadu_ps(right + j));
        StoreFour(to, _mm_unpacklo_ps(l, r), _mm_unpackhi_ps(l, r));
    }
#endif
    for (; j < n; ++j) {
        rows[j][a] = mono[j] * left[j];
        rows[j][a + 1] = mono[j] * right[j];
    }
}

// rows[j][a] = rows[j][a + 1] = x[j] for j in [0, n).
inline void StoreBoth(Rows rows, int a, const float* x, std::uint32_t n)
{
    std::uint32_t j = 0;
#if defined(__SSE2__)
    for (float* to = rows[0] + a; j + 4 <= n; j += 4, to += 4 * kRow) {
        const __m128 v = _mm_loadu_ps(x + j);
        StoreFour(to, _mm_unpacklo_ps(v, v), _mm_unpackhi_ps(v, v));
    }
#endif
    for (; j < n; ++j)
        rows[j][a] = rows[j][a + 1] = x[j];
}

// rows[j][a] = rows[j][a + 1] = value for j in [0, n).
inline void Fill(Rows rows, int a, float value, std::uint32_t n)
{
    std::uint32_t j = 0;
#if defined(__SSE2__)
    const __m128 v = _mm_set1_ps(value);
    for (float* to = rows[0] + a; j + 4 <= n; j += 4, to += 4 * kRow)
        StoreFour(to, v, v);
#endif
    for (; j < n; ++j)
        rows[j][a] = rows[j][a + 1] = value;
}

} // namespace kestrune::dsp::lane_pairs
