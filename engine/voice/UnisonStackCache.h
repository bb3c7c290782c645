#pragma once
#include "engine/voice/UnisonWaves.h"

#include <cstdint>

namespace kestrune::dsp {

// A lane group's unison stacks kept from one run to the next, so that a member whose voice has
// the same tuning, pans and waves as in the last run only reloads its phases and integrators.
// Per member, what its lanes hold: rows 0 .. dirty-1 are (or were) a voice's, the rows from
// `dirty` on are clear (silent, finite, an increment of 0).
struct UnisonStackCache {
    struct Member {
        const void* voice = nullptr; // the voice whose steps, widths, gains and pans rows hold
        std::uint64_t stamp = 0;     // its unison stamp when they were loaded
        UnisonShape shape;           // its waves, levels and count then
        float centreGain = 0.0f;
        std::uint32_t dirty = UnisonStacks::kRows; // nothing is clear before the first run
    };
    static_assert(sizeof(UnisonShape) == 7 * sizeof(float) + sizeof(int) + sizeof(std::uint32_t),
                  "shapes are compared as bytes, so they hold no padding");

    UnisonStacks stacks;
    Member members[UnisonStacks::kMembers];
};

} // namespace kestrune::dsp
