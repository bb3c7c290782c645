#pragma once
#include "model/Patch.h"

// Source slots treated as layers: which of them sound, and switching them on and off.
// Adding or removing a layer works through the hybrid weights, so it turns a single-source
// sound into a hybrid one.
namespace kestrune::dsp {

// The engine-route source value of a slot's audio (0, 1, 2 and 9 for slot 4); -1 for the
// spare slot and anything past slot 4.
int SourceAudioOf(int slot);

// The hybrid weight field of a slot; null for the spare slot and anything past slot 4.
float* HybridWeightOf(Patch& patch, int slot);
float HybridWeightValue(const Patch& patch, int slot); // 0 where there is no weight

// Under hybrid: the slot's weight is above 0.00001. Otherwise: the slot is the architecture.
bool IsSourceActive(const Patch& patch, int slot);
// Some enabled engine route takes its source from the slot's audio.
bool HasEngineRouteFrom(const Patch& patch, int slot);
// Active or feeding an engine route; never the spare slot.
bool IsSourcePresent(const Patch& patch, int slot);

// Makes the slot a layer of a hybrid sound (weight 0.5, strip enabled, level at least
// audible). A single-source sound keeps its source at full weight. Ignores the spare slot,
// slots past 4 and slots already present.
void AddSourceLayer(Patch& patch, int slot);

// Takes the slot out of the sound: clears its hybrid weight and disables every engine route
// from its audio. False, patch unchanged, when the slot is absent or is the last layer.
bool RemoveSourceLayer(Patch& patch, int slot);

} // namespace kestrune::dsp
