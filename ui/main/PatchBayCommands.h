#pragma once
#include "model/EngineRoute.h"
#include "model/Patch.h"
#include "ui/main/StatusReport.h"

#include <cstdint>
#include <optional>

// The patch bay's commands on a patch: every cable is typed before it is stored.
namespace kestrune::desktop {

struct PatchBayResult {
    bool changed = false;       // the patch changed (push it to the session)
    bool renamesSound = false;  // a new cable: the sound becomes "ROUTED / <ARCH>"
    std::optional<StatusReport> status; // none when the command did nothing at all
};

PatchBayResult AddPatchCable(dsp::Patch& patch, const dsp::EngineRoute& route);
PatchBayResult UpdatePatchCable(dsp::Patch& patch, std::uint64_t slot, const dsp::EngineRoute& route);
PatchBayResult RemovePatchCable(dsp::Patch& patch, std::uint64_t slot);
PatchBayResult ClearPatchBay(dsp::Patch& patch);
// The cable of an "Engine signal > here" item: a source's audio into one control.
dsp::EngineRoute EngineSignalCable(dsp::ControlId control, std::uint8_t source);

} // namespace kestrune::desktop
