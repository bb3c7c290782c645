#pragma once
#include "model/PatchEnums.h"
#include "model/SourceLayer.h"

namespace kestrune::dsp {

// The four audio sources a typed engine route can take, by follower index: subtractive, fm,
// additive and wavetable, rendering source slots 0, 1, 2 and 4.
inline constexpr int kAudioSourceSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

constexpr bool IsAudioSource(EngineSignalSource source)
{
    return source == EngineSignalSource::SubtractiveAudio || source == EngineSignalSource::FmAudio ||
           source == EngineSignalSource::AdditiveAudio || source == EngineSignalSource::WavetableAudio;
}

constexpr int AudioSourceIndex(EngineSignalSource source)
{
    return source == EngineSignalSource::WavetableAudio ? 3 : static_cast<int>(source);
}

} // namespace kestrune::dsp
