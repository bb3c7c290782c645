#pragma once
#include "plugin/state/HostState.h"

#include <cstdint>

namespace kestrune::desktop {

// What ApplyEdit did: the new revision when the edit was applied.
struct ApplyEditResult {
    std::uint64_t revision = 0;
    bool applied = false;
};

// How the main window works on a plug-in instance's state instead of a sound of its own. It
// reads the state as snapshots, notices host changes by the change count, and submits each edit
// against the revision it last saw; the instance turns the edit into host parameter changes.
// Message thread, except GetHostChangeCount (any thread).
class HostedBridge {
public:
    virtual ~HostedBridge() = default;

    // The state with the parameter values the host holds, its revision and change count.
    virtual plugin::HostSnapshot GetSnapshot() = 0;
    // Moves whenever a parameter value or the state changed; read without locking.
    virtual std::uint64_t GetHostChangeCount() const = 0;
    // Replaces the state with `edited` and tells the host about every parameter that differs
    // between `edited` and `previous`. Applied only while `expectedRevision` is current; a
    // stale edit, or one interrupted by a state the host restored meanwhile, changes nothing of
    // its own and returns applied false: the caller then takes a new snapshot.
    virtual ApplyEditResult ApplyEdit(const plugin::HostState& edited, const plugin::HostState& previous,
                                      std::uint64_t expectedRevision) = 0;
    // Between these two, each parameter the edits change is one open change gesture for the
    // host (a mouse drag), closed by EndGestures.
    virtual void BeginGesture() = 0;
    virtual void EndGestures() = 0;
};

} // namespace kestrune::desktop
