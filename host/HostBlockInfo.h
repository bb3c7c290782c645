#pragma once
#include <cstdint>

namespace kestrune::desktop {

// What the plug-in knows about the host's transport at the start of one block.
struct HostBlockInfo {
    bool hostTempoSync = false;  // the sound follows the host tempo
    bool playing = false;        // the host transport runs
    bool hasPpqPosition = false;
    double ppqPosition = 0.0;    // quarter notes at the block start
    double bpm = 0.0;            // as the host reports it, unchecked; 0 when it gives none
    bool offline = false;        // rendering faster or slower than real time
    std::int64_t startTicks = 0; // high-resolution ticks at the block start; 0 = not measured
};

} // namespace kestrune::desktop
