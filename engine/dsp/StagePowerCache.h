#pragma once
#include <cstdint>

namespace kestrune::dsp {

// The last few runs of stage powers the envelopes of a voice, or of an engine's voices, computed.
// Envelopes with the same settings that started together (a hybrid voice's layer envelopes, an
// FM voice's operators, the notes of a chord) ask for the same run at the same sample; all but
// the first copy it. A run is a pure function of its key, so a copy is the value a computation
// would give. The newest runs are looked at first: a voice's envelopes ask one after another.
class StagePowerCache {
public:
    // As long as the longest voice run (64 samples), so an envelope asks once in one to four runs.
    static constexpr std::uint32_t kRun = 64;

    // out[0 .. n) = the powers StagePowers gives for this key (n <= kRun). out holds kRun floats:
    // a hit copies the whole entry, a fixed size the compiler moves in a few vectors, and the
    // entries past n are never read.
    void Fill(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out, std::uint32_t n);

private:
    static constexpr std::uint32_t kEntries = 8;
    struct Entry {
        std::uint64_t firstDone = 0;
        std::uint64_t length = 0;
        float exponent = 0.0f;
        std::uint32_t count = 0; // 0: empty
        float values[kRun] = {};
    };
    Entry entries_[kEntries];
    std::uint32_t next_ = 0;
};

} // namespace kestrune::dsp
