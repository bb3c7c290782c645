#pragma once
#include "model/ArpCapture.h"

#include <cstdint>

namespace kestrune::desktop {

inline constexpr int kMidiChannelCount = 16;
inline constexpr int kMidiNoteCount = 128;

// The voice status word: active voices in bits 0-4, voices in their release tail in bits 5-9,
// the engine's voice limit in bits 10-14.
constexpr std::uint32_t PackVoiceStatus(std::uint32_t active, std::uint32_t releasing, std::uint32_t voiceLimit)
{
    return (active & 31u) | (releasing & 31u) << 5 | (voiceLimit & 31u) << 10;
}
constexpr int ActiveVoicesOf(std::uint32_t status) { return static_cast<int>(status & 31u); }
constexpr int ReleasingVoicesOf(std::uint32_t status) { return static_cast<int>(status >> 5 & 31u); }
constexpr int VoiceLimitOf(std::uint32_t status) { return static_cast<int>(status >> 10 & 31u); }

// 128 notes as two words: bit n % 64 of word n / 64.
struct NoteMask {
    std::uint64_t word[2] = {};
    bool Has(int note) const { return note >= 0 && note < 128 && (word[note / 64] >> (note % 64) & 1u) != 0; }
};

// What the on-screen keyboard highlights: keys down (held, latched, sustained or in the latched
// chord), notes the engine sounds, and the latch switch.
struct KeyMasks {
    NoteMask keys;
    NoteMask sounding;
    bool latch = false;
};

// Keys whose finger is down on each channel, as velocities 1..127 (0 = up), and the newest
// on-screen keyboard change the audio side had seen when it took them.
struct HeldNoteSnapshot {
    std::uint8_t velocity[kMidiChannelCount][kMidiNoteCount] = {};
    std::uint64_t keyboardSequence = 0;
};

// The largest of each of the engine's block meters over one host block: the five source-slot
// peaks, the two output peaks, and whether any output sample clipped.
struct MeterValues {
    float sourcePeak[5] = {};
    float outputPeakLeft = 0.0f;
    float outputPeakRight = 0.0f;
    bool clipped = false;
};

struct ArpCaptureSlot {
    std::uint64_t requestId = 0;
    dsp::ArpCapture capture;
};

struct LearnedController {
    std::uint64_t counter = 0; // moves on every learnable controller message
    int controller = 0;
};

// The last channel-voice message seen: status + data1 * 256 + data2 * 65536.
struct MidiActivity {
    std::uint64_t counter = 0;
    int message = 0;
};

} // namespace kestrune::desktop
