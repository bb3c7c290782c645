#pragma once
#include "model/ControlId.h"
#include "model/Modulation.h"
#include "model/Patch.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::desktop {

// What applying a draft gives: the route to store and its slot, or why nothing is stored.
struct ExpressionApplyResult {
    enum Status : std::int32_t { kApplied = 0, kNoTarget = 1, kCompileError = 2, kAssignmentChanged = 3, kNoFreeRoute = 4 };

    std::int32_t status = kNoTarget;
    std::string message; // empty when applied or without a target
    std::uint64_t slot = 0; // route index 0..23; meaningful when applied
    dsp::ModulationRoute route = {}; // the route to store when applied, else the empty route
};

inline constexpr const char* kAssignmentChangedMessage = "Assignment changed. Close and reopen this expression.";
inline constexpr const char* kNoFreeRouteMessage = "All 24 routes are in use. Remove an assignment first.";

// Which control an open expression draft is for and which route it came from. It never writes
// into a patch: Apply hands the finished route and its slot back to the owner, which stores it.
struct ExpressionAssignment {
    dsp::ControlId target = dsp::kNoControl; // none while no draft is open
    std::int32_t slot = -1;                  // the route the draft came from; -1 for a new route
    dsp::ModulationRoute route = {};         // that route as it was when the draft opened
    bool found = false;

    // Starts a draft for `target`: a control without a descriptor or a macro control leaves the
    // target at none. An existing expression route of the control is taken, the one at
    // `preferredSlot` only when that is 0 or more; -2 asks for a new route and takes none.
    void Begin(const dsp::Patch& patch, dsp::ControlId target, std::int32_t preferredSlot);
    void Reset();
    // Compiles `text` and builds the route to store; the patch and this record stay as they are.
    ExpressionApplyResult Apply(const dsp::Patch& patch, std::string_view text) const;
};

} // namespace kestrune::desktop
