#include "io/PatchMigration.h"

#include "model/EnvelopeRules.h"
#include "model/SanitizePatch.h"

namespace kestrune::io {
namespace {

using dsp::ControlId;

// Control ids that a text older than `firstVersion` cannot mean as they are
// meant now: a target naming one is cleared.
struct ControlIntroduction {
    ControlId id;
    std::uint32_t firstVersion;
};
constexpr ControlIntroduction kLaterControls[] = {
    {185, 14}, // master brightness
    {198, 16}, // FM operator 1 output
    {202, 17}, // wavetable table
    {225, 18}, // wavetable pitch
};

bool IsUnknownInVersion(ControlId id, std::uint32_t version)
{
    for (const ControlIntroduction& later : kLaterControls)
        if (id == later.id && version < later.firstVersion)
            return true;
    return false;
}

// Every target ControlId field of the patch: macro targets, modulation and
// rhythm route destinations, engine route controls.
template <typename Visit>
void ForEachControlField(dsp::Patch& p, Visit visit)
{
    for (dsp::RelativeMacro& macro : p.macro)
        for (dsp::MacroTarget& target : macro.target)
            visit(target.control);
    for (dsp::ModulationRoute& route : p.mod.route)
        visit(route.destination);
    for (dsp::RhythmLane& lane : p.rhythm)
        for (dsp::RhythmRoute& route : lane.route)
            visit(route.destination);
    for (dsp::EngineRoute& route : p.route.engine)
        visit(route.control);
}

} // namespace

void MigratePatch(std::uint32_t version, dsp::Patch& patch)
{
    if (version >= 1 && version <= 4)
        for (dsp::SourceLayer& layer : patch.mix.engine)
            layer.filter_enabled = false;

    if (version < 16)
        for (int k = 0; k < dsp::kFmOperatorCount; ++k)
            patch.fm.output[k] = k == 0;

    ForEachControlField(patch, [version](ControlId& id) {
        if (IsUnknownInVersion(id, version))
            id = dsp::kNoControl;
    });

    dsp::SanitizePatch(patch);

    // Release stages came with version 15; before it they follow the
    // (sanitised) envelopes.
    if (version < 15) {
        patch.release_stages.assigned = false;
        dsp::EnsureReleaseStages(patch);
    }
}

} // namespace kestrune::io
