/*
 * Treats source slots as layers by editing the hybrid weights, the architecture and the enabled
 * flags of engine routes. The queries build on each other: a slot is active by architecture or
 * weight, and present when it is active or feeds an enabled route. Both edits test that presence
 * before they write, and a slot without a source yields -1 or null from the lookups.
 */
#include "model/SourceLayerEdits.h"

namespace kestrune::dsp {
namespace {

constexpr float kAudibleWeight = 0.00001f;
// Leaves out slot 3, so HybridWeightOf never returns null in the loops over this list.
constexpr int kWeightedSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

bool IsHybrid(const Patch& patch) { return patch.architecture == Architecture::Hybrid; }

} // namespace

int SourceAudioOf(int slot)
{
    switch (slot) {
    case kSlotSubtractive: return static_cast<int>(EngineSignalSource::SubtractiveAudio);
    case kSlotFm: return static_cast<int>(EngineSignalSource::FmAudio);
    case kSlotAdditive: return static_cast<int>(EngineSignalSource::AdditiveAudio);
    case kSlotWavetable: return static_cast<int>(EngineSignalSource::WavetableAudio);
    default: return -1;
    }
}

// The weight field of a slot in a patch or a const patch; null for the spare slot.
template <typename PatchRef>
auto HybridWeightField(PatchRef& patch, int slot) -> decltype(&patch.hybrid.fm)
{
    switch (slot) {
    case kSlotSubtractive: return &patch.hybrid.subtractive;
    case kSlotFm: return &patch.hybrid.fm;
    case kSlotAdditive: return &patch.hybrid.additive;
    case kSlotWavetable: return &patch.hybrid.wavetable;
    default: return nullptr;
    }
}

float* HybridWeightOf(Patch& patch, int slot) { return HybridWeightField(patch, slot); }

float HybridWeightValue(const Patch& patch, int slot)
{
    const float* weight = HybridWeightField(patch, slot);
    return weight == nullptr ? 0.0f : *weight;
}

bool IsSourceActive(const Patch& patch, int slot)
{
    if (slot < 0 || slot >= kSourceSlotCount)
        return false;
    if (IsHybrid(patch))
        return HybridWeightValue(patch, slot) > kAudibleWeight;
    return static_cast<int>(patch.architecture) == slot;
}

bool HasEngineRouteFrom(const Patch& patch, int slot)
{
    const int audio = SourceAudioOf(slot);
    if (audio < 0)
        return false;
    for (const EngineRoute& route : patch.route.engine)
        if (route.enabled && static_cast<int>(route.source) == audio)
            return true;
    return false;
}

bool IsSourcePresent(const Patch& patch, int slot)
{
    if (slot == kSlotSpare)
        return false;
    return IsSourceActive(patch, slot) || HasEngineRouteFrom(patch, slot);
}

void AddSourceLayer(Patch& patch, int slot)
{
    if (SourceAudioOf(slot) < 0 || IsSourcePresent(patch, slot))
        return;
    // Stored weights had no effect under a single source, so they are cleared before hybrid makes
    // them count. Adding slot 2 to architecture 1 leaves slots 0 and 4 at 0, slot 1 at 1 and slot
    // 2 at 0.5.
    if (!IsHybrid(patch)) {
        for (int s : kWeightedSlots)
            *HybridWeightOf(patch, s) = 0.0f;
        const int single = static_cast<int>(patch.architecture);
        if (single <= kSlotAdditive)
            *HybridWeightOf(patch, single) = 1.0f; // the former only source keeps sounding fully
    }
    *HybridWeightOf(patch, slot) = 0.5f;
    patch.architecture = Architecture::Hybrid;
    SourceLayer& layer = patch.mix.engine[slot];
    layer.enabled = true;
    if (layer.level < 0.001f)
        layer.level = 1.0f;
}

bool RemoveSourceLayer(Patch& patch, int slot)
{
    if (!IsSourcePresent(patch, slot))
        return false;
    if (IsHybrid(patch)) {
        // Counts with the threshold IsSourceActive uses: a leftover weight of 0.000005 is no
        // layer. The count comes before the first write, so a refusal leaves the patch as it was.
        int weighted = 0;
        for (int s : kWeightedSlots)
            weighted += HybridWeightValue(patch, s) > kAudibleWeight ? 1 : 0;
        if (weighted < 2)
            return false; // at least one layer must remain
        *HybridWeightOf(patch, slot) = 0.0f;
    } else if (IsSourceActive(patch, slot)) {
        return false; // the only source
    }
    // Under a single-source architecture a slot gets here through its routes alone; they are
    // switched off and the architecture stays.
    const int audio = SourceAudioOf(slot);
    for (EngineRoute& route : patch.route.engine)
        if (static_cast<int>(route.source) == audio)
            route.enabled = false;
    return true;
}

} // namespace kestrune::dsp
