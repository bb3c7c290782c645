#include "engine/voice/VoiceLanes.h"

#include "engine/dsp/TwoBuilds.h"

#include <cstdint>
#include <type_traits>

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>
#endif

namespace kestrune::dsp {

namespace {

constexpr int kChannels = 2 + kVoiceSendCount;

// into[c][i] += from[c][i] eight samples at a time while eight are left; returns the first
// sample not added (the plain build leaves them all to the loop after).
#if KESTRUNE_AVX2_TARGET
KESTRUNE_TARGET_AVX2 std::uint32_t AddEights(Avx2Build, float* const* into, const float* const* from, std::uint32_t n)
{
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int c = 0; c < kChannels; ++c)
            _mm256_storeu_ps(into[c] + i, _mm256_add_ps(_mm256_loadu_ps(into[c] + i), _mm256_loadu_ps(from[c] + i)));
    return i;
}
#endif

std::uint32_t AddEights(PlainBuild, float* const*, const float* const*, std::uint32_t) { return 0; }

// to[i] += from[0][i] + ... in the voices' order, eight samples at a time while eight are left.
#if KESTRUNE_AVX2_TARGET
template <int Count>
KESTRUNE_TARGET_AVX2 std::uint32_t AddVoicesEights(Avx2Build, float* to, const float* const* from, std::uint32_t n)
{
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 x = _mm256_loadu_ps(to + i);
        for (int k = 0; k < Count; ++k)
            x = _mm256_add_ps(x, _mm256_loadu_ps(from[k] + i));
        _mm256_storeu_ps(to + i, x);
    }
    return i;
}
#endif

template <int Count>
std::uint32_t AddVoicesEights(PlainBuild, float*, const float* const*, std::uint32_t)
{
    return 0;
}

} // namespace

// The voices' rendered channels into the engine's mix (AddInto).
void VoiceLanes::AddChannels(bool avx2, const Output& o, std::uint32_t n, VoiceMix& mix)
{
    InBuildFor(avx2, [&](auto build) {
        // All six channels in one pass: each sum is the float add of the sample alone.
        float* const into[kChannels] = {mix.left, mix.right, mix.sends[0], mix.sends[1], mix.sends[2], mix.sends[3]};
        const float* const from[kChannels] = {o.left, o.right, o.sends[0], o.sends[1], o.sends[2], o.sends[3]};
        const std::uint32_t i = AddEights(build, into, from, n);
        for (int c = 0; c < kChannels; ++c)
            for (std::uint32_t k = i; k < n; ++k)
                into[c][k] += from[c][k];
    });
}

void VoiceLanes::AddGroupChannels(bool avx2, const Output* const* o, int count, std::uint32_t n, VoiceMix& mix)
{
    // Each sample of the mix takes the voices in turn, as count calls of AddChannels would, with
    // one load and store of the mix.
    InBuildFor(avx2, [&](auto build) {
        const auto add = [&](auto voices) {
            constexpr int kCount = decltype(voices)::value;
            float* const into[kChannels] = {mix.left,     mix.right,    mix.sends[0],
                                            mix.sends[1], mix.sends[2], mix.sends[3]};
            for (int c = 0; c < kChannels; ++c) {
                const float* from[kCount];
                for (int k = 0; k < kCount; ++k)
                    from[k] = c < 2 ? (c == 0 ? o[k]->left : o[k]->right) : o[k]->sends[c - 2];
                float* to = into[c];
                for (std::uint32_t i = AddVoicesEights<kCount>(build, to, from, n); i < n; ++i) {
                    float x = to[i];
                    for (int k = 0; k < kCount; ++k)
                        x += from[k][i];
                    to[i] = x;
                }
            }
        };
        switch (count) {
        case 2: add(std::integral_constant<int, 2>()); break;
        case 3: add(std::integral_constant<int, 3>()); break;
        default: add(std::integral_constant<int, 4>()); break;
        }
    });
}

} // namespace kestrune::dsp
