#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

// Relative control groups: one kind of control ("ALL ATTACKS", ...) on every present source
// at once, moved together by a drag, or through a relative macro that targets exactly the group.
namespace kestrune::dsp {

inline constexpr int kGroupAttacks = 0;
inline constexpr int kGroupSustains = 1;
inline constexpr int kGroupTails = 2;
inline constexpr int kGroupWidth = 3;
inline constexpr int kGroupCutoffs = 4;
inline constexpr int kRelativeGroupKindCount = 5;

inline constexpr int kMaxGroupControls = 32;

struct RelativeControlGroup {
    ControlId ids[kMaxGroupControls] = {};
    int count = 0;
    const char* label = ""; // static text
};

// Per present slot (0, 1, 2, 4 in order) the layer's own control of the kind, then the shared
// one; the envelope groups then add the layer filter-envelope controls and, with FM present,
// the four operator controls. A kind outside 0..4 gives an empty group with an empty label.
RelativeControlGroup BuildRelativeGroup(const Patch& patch, int kind);

// The first present macro whose non-empty targets are exactly the group's ids (as a set of
// the same size); -1 when there is none.
int FindMacroMatchingGroup(const Patch& patch, const RelativeControlGroup& group);

// The control a handle of the kind shows for `slot` (0, 1, 2 or 4): with `group` set the macro
// control of a matching macro when there is one. kNoControl for another slot or kind.
ControlId RelativeGroupControl(const Patch& patch, int slot, bool group, int kind);

// Moves the handle by the drag's accumulated normalised offsets: each control goes to its
// normalised position in `reference` (the patch when the drag began) plus the offset and is
// written into `target` through the editors' normalised write. Sustains and width follow the
// vertical offset upwards, the rest the horizontal one; a cutoff handle also moves its
// resonance vertically. Offsets that are not finite change nothing.
void DragRelativeGroup(Patch& target, const Patch& reference, int slot, bool group, int kind, float dx, float dy);

} // namespace kestrune::dsp
