/*
 * Compares two patches and reports which controls differ, which of them differ through modulation,
 * and whether the structure changed. Control values, modulation routes, engine routes and filter
 * or strip switches are compared in turn, each marking ids in one shared Marks object. Differences
 * without a control of their own are shown on a related one, such as level for a strip switch.
 * Finish then turns the marks into the list.
 */
#include "model/VariationSummary.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/ModulationRouteUse.h"
#include "model/SlotControls.h"

#include <cstring>

namespace kestrune::dsp {
namespace {

constexpr int kStripSlots = 4; // slots 0..3; the wavetable strip's switches are controls

// Collects ids as flags, so a control marked by several comparisons is listed once and the list
// comes out in ascending id order. It keeps a reference to the summary, which must outlive it.
class Marks {
public:
    explicit Marks(VariationSummary& summary) : summary_(summary) {}

    void Mark(int id)
    {
        if (Markable(id))
            changed_[id] = true;
    }
    void MarkWithModulation(int id)
    {
        if (Markable(id))
            changed_[id] = summary_.modulationChanged[id] = true;
    }
    void Finish()
    {
        // Appends to the list, so it must run once and after the last mark; a second call would
        // list the ids again.
        for (int id = 0; id < kControlCount; ++id)
            if (changed_[id])
                summary_.changedControls.push_back(static_cast<ControlId>(id));
    }

private:
    static bool Markable(int id)
    {
        // Ids come straight from patch fields such as a route's destination, so the range is
        // tested before the id is used as an index.
        return id >= 0 && id < kControlCount && FindControlDescriptor(static_cast<ControlId>(id)) != nullptr;
    }

    VariationSummary& summary_;
    bool changed_[kControlCount] = {};
};

// Written as "equal" so that a value that is not a number never matches.
bool SameModulationRoute(const ModulationRoute& a, const ModulationRoute& b)
{
    // The whole text buffer is compared, so expressions that differ in bytes after their end count
    // as different.
    return a.enabled == b.enabled && IsModulationRouteInUse(a) == IsModulationRouteInUse(b) &&
           a.source == b.source && a.destination == b.destination && a.mode == b.mode && a.curve == b.curve &&
           a.cc == b.cc && a.depth == b.depth && a.bias == b.bias && a.slew == b.slew &&
           a.slew_division == b.slew_division &&
           std::memcmp(a.expression.text, b.expression.text, sizeof a.expression.text) == 0;
}

bool SameEngineRoute(const EngineRoute& a, const EngineRoute& b)
{
    return a.enabled == b.enabled && a.source == b.source && a.target == b.target && a.control == b.control &&
           a.adapter == b.adapter && a.amount == b.amount && a.bias == b.bias && a.slew == b.slew &&
           a.slew_division == b.slew_division;
}

// The control an engine route stands for: its own control, or GAIN for the bus and master targets.
int EngineRouteControl(const EngineRoute& route)
{
    return route.target == EngineRouteTarget::Control ? route.control : kGainControl;
}

} // namespace

VariationSummary SummarizeVariation(const Patch& before, const Patch& after)
{
    VariationSummary summary;
    Marks marks(summary);

    for (int id = 0; id < kControlCount; ++id) {
        const auto control = static_cast<ControlId>(id);
        if (FindControlDescriptor(control) == nullptr)
            continue;
        // A control with the same value but another division still counts as changed, for instance
        // 0.5 s set freely against 1/4 at 120 BPM.
        const bool sameValue = GetControlValue(before, control) == GetControlValue(after, control);
        if (!sameValue || before.tempo.control[id] != after.tempo.control[id])
            marks.Mark(id);
    }

    for (int r = 0; r < kModulationRouteCount; ++r) {
        const ModulationRoute& a = before.mod.route[r];
        const ModulationRoute& b = after.mod.route[r];
        const bool usedBefore = IsModulationRouteInUse(a);
        const bool usedAfter = IsModulationRouteInUse(b);
        // Routes are compared row by row, and edits to a row unused on both sides are ignored. A
        // route moved to another row therefore counts as a change in both rows.
        if ((!usedBefore && !usedAfter) || SameModulationRoute(a, b))
            continue;
        // Both ends are marked: a route redirected from control 73 to 74 changes the modulation of
        // each.
        if (usedBefore)
            marks.MarkWithModulation(a.destination);
        if (usedAfter)
            marks.MarkWithModulation(b.destination);
    }

    for (int r = 0; r < kEngineRouteCount; ++r) {
        const EngineRoute& a = before.route.engine[r];
        const EngineRoute& b = after.route.engine[r];
        if ((!a.enabled && !b.enabled) || SameEngineRoute(a, b))
            continue;
        if (a.enabled)
            marks.MarkWithModulation(EngineRouteControl(a));
        if (b.enabled)
            marks.MarkWithModulation(EngineRouteControl(b));
        summary.structureChanged = true;
    }

    // These two set the flag without marking a control.
    if (before.architecture != after.architecture || before.classic.osc2_wave != after.classic.osc2_wave)
        summary.structureChanged = true;
    if (before.filter.model != after.filter.model || before.filter.mode != after.filter.mode) {
        marks.Mark(kBusCutoffControl);
        summary.structureChanged = true;
    }

    for (int slot = 0; slot < kStripSlots; ++slot) {
        const SourceLayer& a = before.mix.engine[slot];
        const SourceLayer& b = after.mix.engine[slot];
        if (a.enabled != b.enabled) {
            marks.Mark(ControlsOfSlot(slot).level);
            summary.structureChanged = true;
        }
        if (a.filter_enabled != b.filter_enabled || a.filter_model != b.filter_model ||
            a.filter_mode != b.filter_mode) {
            // The three filter switches share the slot's cutoff as their mark: for slot 1 that is
            // 96 + 4 = 100.
            marks.Mark(ShapeControlOfSlot(slot, kShapeCutoff));
            summary.structureChanged = true;
        }
    }

    marks.Finish();
    return summary;
}

} // namespace kestrune::dsp
