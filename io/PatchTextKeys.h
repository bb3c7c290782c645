#pragma once
#include "io/PatchValueText.h"
#include "model/Patch.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::io {

// One row of the patch text key table: the key, how its value is spelled, and
// where its member lies inside a Patch.
struct PatchKey {
    std::string key;
    PatchValueKind kind;
    std::size_t offset;

    // Every key is written except the legacy one, which is only read.
    bool IsWritten() const { return kind != PatchValueKind::Legacy; }
};

inline constexpr std::size_t kPatchKeyCount = 7467; // 7,466 written and the legacy key

// The key table in the order the writer emits it. Built once, then read-only.
std::span<const PatchKey> PatchKeys();

// The row of `key`, or null for a key the table does not hold.
const PatchKey* FindPatchKey(std::string_view key);

// The release stages and route bypass flags as the text stores them: release
// stages derived when they were never set, and a route bypassed exactly when it
// is off but still set up. Writing applies this to its copy of each patch, and
// reading to the fresh patch it fills.
void BringKeyedFlagsUpToDate(dsp::Patch& patch);

inline PatchField FieldIn(dsp::Patch& patch, const PatchKey& row)
{
    return {row.kind, reinterpret_cast<unsigned char*>(&patch) + row.offset};
}

// One key and the member of one particular patch it stores.
struct Binding {
    std::string_view key;
    PatchField field;

    bool IsWritten() const { return field.kind != PatchValueKind::Legacy; }
    void AppendValue(std::string& out) const { AppendPatchValue(out, field); }
    void Assign(std::string_view value) const { AssignPatchValue(field, value); }
};

// The whole table over `patch` (after bringing its flags up to date); the
// entries point into `patch`, which must outlive them.
std::vector<Binding> Bindings(dsp::Patch& patch);

} // namespace kestrune::io
