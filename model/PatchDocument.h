#pragma once
#include "model/Patch.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrune::io {

// The A/B morph pair saved with a patch. Filled once right after creation and
// never changed afterwards, so documents can share it across threads.
struct PatchSnapshots {
    dsp::Patch a;
    dsp::Patch b;
    float position = 0.0f;
};

// A patch as a file holds it: the sound, its name, its tags and an optional
// shared A/B pair. Copies share the pair.
struct PatchDocument {
    dsp::Patch patch;
    std::string name = "UNTITLED";
    std::shared_ptr<const PatchSnapshots> snapshots;
    std::vector<std::string> tags;
};

} // namespace kestrune::io
