#pragma once
#include "engine/synth/SynthEngine.h"
#include "model/Patch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Plays one note of a shipped sound through the real engine.
namespace kestrune::io::test {

inline constexpr float kLimiterCeiling = 0.8912509f; // -1 dBFS
inline constexpr float kAudible = 0.01f;             // -40 dBFS

struct NoteLevels {
    float peak = 0.0f;
    bool finite = true;
};

// One note held for 0.2 s, then released for 0.05 s, through a freshly prepared
// engine at the sound's own quality.
inline NoteLevels PlayNote(const dsp::Patch& patch, std::uint8_t note, float velocity = 0.8f)
{
    constexpr double kSampleRate = 48000.0;
    constexpr std::size_t kBlock = 256;
    constexpr std::size_t kHeldBlocks = 38;
    constexpr std::size_t kReleasedBlocks = 10;
    dsp::SynthEngine engine;
    engine.Prepare(kSampleRate, kBlock, patch.quality);
    engine.SetPatch(patch);
    const std::uint32_t id = engine.NoteOn(note, velocity);
    NoteLevels levels;
    std::vector<float> left(kBlock), right(kBlock);
    for (std::size_t block = 0; block < kHeldBlocks + kReleasedBlocks; ++block) {
        if (block == kHeldBlocks)
            engine.NoteOff(id);
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        engine.Render({left.data(), kBlock, right.data(), kBlock});
        for (std::size_t i = 0; i < kBlock; ++i) {
            levels.finite = levels.finite && std::isfinite(left[i]) && std::isfinite(right[i]);
            levels.peak = std::max({levels.peak, std::fabs(left[i]), std::fabs(right[i])});
        }
    }
    return levels;
}

} // namespace kestrune::io::test
