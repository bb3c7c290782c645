#pragma once
#include "io/PatchValueText.h"
#include "model/Patch.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::io {

// One key of patch text and the patch member it stores.
struct Binding {
    std::string key;
    PatchField field;

    // Every key is written except the legacy one, which is only read.
    bool IsWritten() const { return field.kind != PatchValueKind::Legacy; }
    void AppendValue(std::string& out) const { AppendPatchValue(out, field); }
    void Assign(std::string_view value) const { AssignPatchValue(field, value); }
};

inline constexpr std::size_t kPatchKeyCount = 7467; // 7,466 written and the legacy key

// The key table over `patch`, in the order the writer emits it, every key
// preceded by `keyPrefix` ("morph.a." and "morph.b." for a morph pair). The
// entries point into `patch`, which must outlive them. Building it brings the
// patch's release stages and route bypass flags up to date, so that the
// stored text always carries their current form.
std::vector<Binding> Bindings(dsp::Patch& patch, std::string_view keyPrefix = {});

} // namespace kestrune::io
