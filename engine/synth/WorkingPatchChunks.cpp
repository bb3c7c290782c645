#include "engine/synth/WorkingPatchChunks.h"

#include "engine/synth/MasterBusControls.h"
#include "model/ControlMapping.h"
#include "model/ControlTable.h"
#include "model/TempoSync.h"

#include <cstddef>

namespace kestrune::dsp {

namespace {

// Marks a member of `patch` (a reference into it) by its place in the patch.
template <typename T>
void MarkMember(PatchChunkMask& mask, const Patch& patch, const T& member)
{
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&member) -
                                                 reinterpret_cast<const unsigned char*>(&patch));
    mask.MarkRange(offset, sizeof(T));
}

} // namespace

PatchChunkMask DerivationWrites(const Patch& source)
{
    PatchChunkMask mask;
    MarkMember(mask, source, source.release_stages);
    // Tempo sync: a synced control's value, and its division, which turns free when impossible.
    for (int i = AnyControlSynced(source.tempo) ? 0 : kControlCount; i < kControlCount; ++i) {
        if (source.tempo.control[i] == kTempoFree)
            continue;
        MarkMember(mask, source, source.tempo.control[i]);
        mask.MarkField(MappingOf(static_cast<ControlId>(i)).fieldOffset);
    }
    // A synced glide time: its division, and the time worked out from it.
    const auto markSynced = [&](const auto& division, const auto& time) {
        if (division == kTempoFree)
            return;
        MarkMember(mask, source, division);
        MarkMember(mask, source, time);
    };
    for (const RhythmLane& lane : source.rhythm)
        markSynced(lane.smooth_division, lane.smooth);
    for (const ModulationRoute& route : source.mod.route)
        markSynced(route.slew_division, route.slew);
    for (const EngineRoute& route : source.route.engine)
        markSynced(route.slew_division, route.slew);
    // Relative macros: the controls of every macro that moves them.
    for (const RelativeMacro& macro : source.macro) {
        if (!macro.present || macro.amount == 0.0f)
            continue;
        for (const MacroTarget& target : macro.target)
            if (IsMacroTargetable(target.control))
                mask.MarkField(MappingOf(target.control).fieldOffset);
    }
    return mask;
}

PatchChunkMask MasterBusChunks()
{
    PatchChunkMask mask;
    mask.MarkRange(offsetof(Patch, gain), sizeof(Patch::gain));
    mask.MarkRange(offsetof(Patch, fx), sizeof(Patch::fx));
    for (int id = 0; id < kControlCount; ++id) {
        if (IsMasterBusControl(static_cast<ControlId>(id)) && MappingOf(static_cast<ControlId>(id)).live)
            mask.MarkField(MappingOf(static_cast<ControlId>(id)).fieldOffset);
    }
    return mask;
}

} // namespace kestrune::dsp
