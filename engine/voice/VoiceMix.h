#pragma once
#include "model/SourceLayer.h"

#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kVoiceSendCount = 4; // delay left, delay right, reverb left, reverb right

// The voices' sum over a stretch of output samples, which every voice adds itself into in turn,
// so each voice runs its whole stretch while its state is in cache. Per sample the voices are
// added in the engine's voice order, the same sums as adding them sample by sample.
struct VoiceMix {
    static constexpr std::uint32_t kMaxSamples = 256;

    float left[kMaxSamples];
    float right[kMaxSamples];
    float sends[kVoiceSendCount][kMaxSamples];
    float sourcePeak[kSourceSlotCount];

    void Clear(std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            left[i] = right[i] = 0.0f;
            for (auto& send : sends)
                send[i] = 0.0f;
        }
        for (float& peak : sourcePeak)
            peak = 0.0f;
    }
};

} // namespace kestrune::dsp
