/*
 * Builds the context menu for one control from the patch and turns the chosen item number back
 * into an action. BuildModulationMenu and DecodeModulationMenuResult are tied by the item
 * numbering, so a number changed in one must change in the other. Some choices do not carry their
 * full target: the release stage and the route behind an assignment row are in the ModulationMenu
 * that the build returned, which the caller needs along with the decoded choice.
 */
#include "ui/main/ControlModulationMenu.h"

#include "model/ControlTable.h"
#include "model/EnvelopeRules.h"
#include "model/Locks.h"
#include "model/TempoSync.h"
#include "ui/common/ControlCaptions.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/TempoSyncMenu.h"
#include "ui/layout/HasExpressionRoute.h"
#include "ui/main/ModulationAssignments.h"

#include <cmath>

namespace kestrune::desktop {

namespace {

struct ReleaseControl {
    dsp::ControlId id;
    const char* stageName;
};
// The index in this table is the release stage number; kStageSourceSlot below is read with the
// same index and must keep the same order and length.
constexpr ReleaseControl kReleaseControls[] = {
    {17, "Shared"}, {88, "Subtractive"}, {99, "FM"}, {110, "Additive"}, {211, "Wavetable"}};
// -1 stands for the shared envelope flag; the others index stages.source, so Wavetable reads slot
// 4 and slot 3 has no stage.
constexpr int kStageSourceSlot[] = {-1, 0, 1, 2, 4};

// The position is the source number: entry 0 becomes item 1 and decodes back to 0. Items 1 to 8
// are all taken, and a ninth entry would collide with item 9, the expression item.
constexpr const char* kSourceItems[] = {"Envelope > here", "LFO 1 > here",   "LFO 2 > here",
                                        "Velocity > here", "Key position > here", "Pressure > here",
                                        "Timbre / CC74 > here", "Random > here"};
// Indexed by item number minus 21; a table is needed because item 24 gives 9 instead of 3.
constexpr int kEngineSignalSources[] = {0, 1, 2, 9};

constexpr int kFirstTempoItem = 3000;
constexpr int kFirstArpItem = 2000;
// Assignment rows take 10 numbers each and smoothing rows 100, which bounds the offsets and tempo
// divisions one row can hold.
constexpr int kFirstAssignmentItem = 101;
constexpr int kFirstSmoothingItem = 4000;

bool Near(float a, float b) { return std::abs(a - b) <= 0.001f; }

juce::PopupMenu MacroSubmenu(const dsp::Patch& patch)
{
    juce::PopupMenu menu;
    bool freeSlot = false;
    for (const auto& macro : patch.macro)
        freeSlot = freeSlot || !macro.present;
    // Greyed out once every macro is present.
    menu.addItem(60000, "New relative macro", freeSlot);
    // The number keeps the macro's index even with gaps: macros 0 and 2 give 60001 and 60003.
    for (int k = 0; k < dsp::kMacroCount; ++k)
        if (patch.macro[k].present)
            menu.addItem(60001 + k, "Add to " + ControlDisplayName(patch, static_cast<dsp::ControlId>(177 + k)));
    return menu;
}

juce::PopupMenu ArpSubmenu(const dsp::Patch& patch)
{
    juce::PopupMenu menu;
    for (int j = 0; j < dsp::kRhythmLaneCount; ++j) {
        const auto& lane = patch.rhythm[j];
        if (!lane.present)
            continue;
        // The item is enabled only while at least one of the lane's routes is off, so a lane with
        // every route in use is listed but greyed out.
        bool routeOff = false;
        for (const auto& route : lane.route)
            routeOff = routeOff || !route.enabled;
        // The caption shows the lane's id, but the number carries its index j, which is what the
        // decoder returns.
        menu.addItem(kFirstArpItem + j, "ARP " + juce::String(lane.id) + " > here", routeOff);
    }
    return menu;
}

// Here k is the row in assignmentSlots, not the index of the route in the patch.
juce::PopupMenu AssignmentSubmenu(const dsp::ModulationRoute& route, int k, float tempo)
{
    juce::PopupMenu menu;
    const int first = kFirstAssignmentItem + 10 * k;
    if (route.source == dsp::ModSourceKind::Expression) {
        menu.addSectionHeader(juce::String::fromUTF8(route.expression.text));
        menu.addItem(first + kEditExpression, "View / edit expression...");
    }
    menu.addItem(first + kDepthQuarter, "Depth 25%", true, Near(route.depth, 0.25f));
    menu.addItem(first + kDepthHalf, "Depth 50%", true, Near(route.depth, 0.5f));
    menu.addItem(first + kDepthFull, "Depth 100%", true, Near(route.depth, 1.0f));
    menu.addItem(first + kInvertHalf, "Invert 50%", true, Near(route.depth, -0.5f));
    menu.addSeparator();
    menu.addItem(first + kToggleBypass, route.enabled ? "Bypass assignment" : "Enable assignment");
    menu.addItem(first + kRemove, "Remove assignment");
    menu.addSubMenu("Smoothing tempo",
                    BuildTempoSyncMenu(route.slew_division, tempo, kFirstSmoothingItem + 100 * k, 0.0f, 5.0f));
    return menu;
}

} // namespace

int ReleaseStageOfControl(dsp::ControlId id)
{
    for (int i = 0; i < static_cast<int>(std::size(kReleaseControls)); ++i)
        if (kReleaseControls[i].id == id)
            return i;
    return -1;
}

ModulationMenu BuildModulationMenu(const dsp::Patch& patch, dsp::ControlId id, float tempo)
{
    ModulationMenu result;
    result.menu = MakeThemedPopupMenu();
    auto& menu = result.menu;
    const auto* descriptor = dsp::FindControlDescriptor(id);
    // An unknown id returns here with a menu without items, before id is used as an index into the
    // lock table.
    if (descriptor == nullptr)
        return result;

    result.releaseStage = ReleaseStageOfControl(id);
    if (result.releaseStage >= 0) {
        const auto stages = dsp::DefaultReleaseStages(patch);
        const int slot = kStageSourceSlot[result.releaseStage];
        const bool on = slot < 0 ? stages.env : stages.source[slot];
        menu.addItem(14, juce::String("Use ") + kReleaseControls[result.releaseStage].stageName +
                             " release at key-up", true, on);
    }
    menu.addItem(12, "Pin to Performance");
    menu.addSubMenu("Map to relative macro", MacroSubmenu(patch));
    if (dsp::TempoSyncKind(id) != dsp::TempoSyncUnit::None)
        menu.addSubMenu("TEMPO SYNC / " + juce::String(tempo, 1) + " BPM",
                        BuildControlTempoSyncMenu(patch, id, tempo, kFirstTempoItem));
    // The tick shows only the control's own lock; when just a section or macro lock holds, the
    // header says so and the item stays unticked.
    const bool ownLock = patch.lock.control[id];
    if (dsp::IsControlLocked(patch, id) && !ownLock)
        menu.addSectionHeader("Protected by a section or macro lock");
    menu.addItem(30, "Lock from Randomize / Mutate", true, ownLock);
    menu.addItem(31, "Add a rhythm module > here");
    menu.addSubMenu("Route an existing arp > here", ArpSubmenu(patch));
    menu.addSeparator();
    menu.addItem(13, "Connections for this parameter...", descriptor->modulatable);
    menu.addSeparator();
    menu.addSectionHeader(juce::String("MODULATE ") + descriptor->name);
    for (int kind = 0; kind < static_cast<int>(std::size(kSourceItems)); ++kind)
        menu.addItem(kind + 1, kSourceItems[kind]);
    juce::PopupMenu engine;
    engine.addItem(21, "Subtractive audio / energy > here");
    engine.addItem(22, "FM audio / energy > here");
    engine.addItem(23, "Additive audio / energy > here");
    engine.addItem(24, "Wavetable audio / energy > here");
    menu.addSubMenu("Engine signal > here", engine);
    menu.addSeparator();
    menu.addItem(9, HasExpressionRoute(patch, id) ? "Edit expression..." : "Add expression...");
    menu.addItem(10, juce::String::fromUTF8("MIDI Learn\xe2\x80\xa6"));

    result.assignmentSlots = AssignmentSlotsOf(patch, id);
    // Keeps the row numbers inside the ranges DecodeModulationMenuResult accepts, which end at
    // kModulationRouteCount rows.
    if (result.assignmentSlots.size() > static_cast<std::size_t>(dsp::kModulationRouteCount))
        result.assignmentSlots.resize(dsp::kModulationRouteCount);
    if (!result.assignmentSlots.empty()) {
        juce::PopupMenu assignments;
        for (int k = 0; k < static_cast<int>(result.assignmentSlots.size()); ++k) {
            const auto& route = patch.mod.route[result.assignmentSlots[k]];
            const juce::String title = ModulationSourceLabel(static_cast<int>(route.source)) +
                                       (route.enabled ? " / " : " (bypassed) / ") + juce::String(route.depth, 2);
            assignments.addSubMenu(title, AssignmentSubmenu(route, k, tempo));
        }
        menu.addSubMenu("EDIT ASSIGNMENTS", assignments);
    }
    menu.addItem(11, "Clear modulation");
    return result;
}

ModulationMenuChoice DecodeModulationMenuResult(int result)
{
    using A = ModulationMenuAction;
    // The fixed numbers are tested first, then the ranges. JUCE gives 0 for a menu closed without
    // a choice; it matches nothing and ends at the default choice on the last line.
    switch (result) {
    case 9: return {A::EditExpression};
    case 10: return {A::MidiLearn};
    case 11: return {A::ClearModulation};
    case 12: return {A::Pin};
    case 13: return {A::Connections};
    case 14: return {A::ReleaseStage};
    case 30: return {A::ToggleLock};
    case 31: return {A::AddRhythm};
    case 60000: return {A::NewMacro};
    default: break;
    }
    if (result >= 1 && result <= 8)
        return {A::AssignSource, result - 1};
    if (result >= 21 && result <= 24)
        return {A::EngineSignal, kEngineSignalSources[result - 21]};
    if (result >= 60001 && result <= 60008)
        return {A::AddToMacro, result - 60001};
    if (result >= kFirstTempoItem && result < kFirstTempoItem + dsp::kTempoDivisionCount)
        return {A::TempoDivision, result - kFirstTempoItem};
    if (result >= kFirstArpItem && result < kFirstArpItem + dsp::kRhythmLaneCount)
        return {A::RouteArp, result - kFirstArpItem};
    const int assignmentEnd = kFirstAssignmentItem + 10 * dsp::kModulationRouteCount;
    if (result >= kFirstAssignmentItem && result < assignmentEnd) {
        // 123 is 22 past the start, so it splits into row 2 and offset 2.
        const int offset = (result - kFirstAssignmentItem) % 10;
        if (offset <= kToggleBypass)
            return {A::Assignment, (result - kFirstAssignmentItem) / 10, offset};
        return {};
    }
    if (result >= kFirstSmoothingItem && result < kFirstSmoothingItem + 100 * dsp::kModulationRouteCount) {
        // 4203 splits into row 2 and remainder 3; a remainder of kTempoDivisionCount or more is no
        // division and falls through to the default choice.
        const int d = (result - kFirstSmoothingItem) % 100;
        if (d < dsp::kTempoDivisionCount)
            return {A::Smoothing, (result - kFirstSmoothingItem) / 100, d};
    }
    return {};
}

} // namespace kestrune::desktop
