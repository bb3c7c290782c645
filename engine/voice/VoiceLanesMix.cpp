#include "engine/voice/VoiceLanes.h"

#include "engine/dsp/CpuFeatures.h"

#include <cstdint>
#include <type_traits>

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>
#endif

namespace kestrune::dsp {

// The voices' rendered channels into the engine's mix (AddInto), eight samples at a time.
KESTRUNE_FLAT_AVX2 void VoiceLanes::AddChannels(const Output& o, std::uint32_t n, VoiceMix& mix)
{
    // All six channels in one pass, eight samples at a time: each sum is the float add of the
    // sample alone.
    float* const into[2 + kVoiceSendCount] = {mix.left, mix.right, mix.sends[0], mix.sends[1], mix.sends[2], mix.sends[3]};
    const float* const from[2 + kVoiceSendCount] = {o.left, o.right, o.sends[0], o.sends[1], o.sends[2], o.sends[3]};
    std::uint32_t i = 0;
#if KESTRUNE_AVX2_TARGET
    for (; i + 8 <= n; i += 8)
        for (int c = 0; c < 2 + kVoiceSendCount; ++c)
            _mm256_storeu_ps(into[c] + i, _mm256_add_ps(_mm256_loadu_ps(into[c] + i), _mm256_loadu_ps(from[c] + i)));
#endif
    for (int c = 0; c < 2 + kVoiceSendCount; ++c)
        for (std::uint32_t k = i; k < n; ++k)
            into[c][k] += from[c][k];
}

KESTRUNE_FLAT_AVX2 void VoiceLanes::AddGroupChannels(const Output* const* o, int count, std::uint32_t n, VoiceMix& mix)
{
    // Each sample of the mix takes the voices in turn, as count calls of AddChannels would, with
    // one load and store of the mix.
    const auto add = [&](auto voices) KESTRUNE_TARGET_AVX2 {
        constexpr int kCount = decltype(voices)::value;
        float* const into[2 + kVoiceSendCount] = {mix.left, mix.right, mix.sends[0], mix.sends[1], mix.sends[2], mix.sends[3]};
        for (int c = 0; c < 2 + kVoiceSendCount; ++c) {
            const float* from[kCount];
            for (int k = 0; k < kCount; ++k)
                from[k] = c < 2 ? (c == 0 ? o[k]->left : o[k]->right) : o[k]->sends[c - 2];
            float* to = into[c];
            std::uint32_t i = 0;
#if KESTRUNE_AVX2_TARGET
            for (; i + 8 <= n; i += 8) {
                __m256 x = _mm256_loadu_ps(to + i);
                for (int k = 0; k < kCount; ++k)
                    x = _mm256_add_ps(x, _mm256_loadu_ps(from[k] + i));
                _mm256_storeu_ps(to + i, x);
            }
#endif
            for (; i < n; ++i) {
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
}

} // namespace kestrune::dsp
