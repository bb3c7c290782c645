#pragma once
#include "model/Patch.h"
#include "model/PatchDocument.h"
#include "plugin/state/HostState.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The sounds and texts of the sound-design commands (randomize, mutate, the A/B morph and the
// variations), apart from the window that shows them.
namespace kestrune::desktop {

// The seed counter's start: each randomize and each mutate first adds one and then uses it.
inline constexpr std::uint64_t kFirstRandomSeed = 0x4B45535452554E45ull;
inline constexpr float kMutateAmount = 0.22f;
inline constexpr float kRandomGainMin = 0.11f, kRandomGainMax = 0.29f;
// Names (sound names, variation labels) and notes are capped before they reach the session.
inline constexpr std::size_t kMaxNameChars = 160;
inline constexpr std::size_t kMaxNotesChars = 4000;

// The Randomize result for `before`: a random sound of its architecture with a moderate gain,
// fitted to the classic two-oscillator view when that view is shown, with the rhythm lanes,
// chord pads, performance settings and step sequence of `before`, and everything locked in
// `before` carried over.
dsp::Patch RandomizedSound(const dsp::Patch& before, std::uint64_t seed, bool classicView);

// The Mutate result: a few small nudges of `before`, its locked parts carried over.
dsp::Patch MutatedSound(const dsp::Patch& before, std::uint64_t seed);

// The morph slider's text at position `x`: "A 75%  /  B 25%"; only the ends read 0 % or 100 %.
juce::String MorphPositionText(double x, bool morphPreview);

// The status after a randomize or mutate that changed `changed` unlocked controls.
juce::String VariationResultText(std::size_t changed, bool designView);

// The status after recalling a variation: "VARIATION 7 / <LABEL>".
juce::String VariationRecallText(std::uint64_t id, const std::string& label);

// A state as a sound file with its A/B pair and morph position, and as a sound alone (both ends
// are the sound, the position 0). Each has a pair of its own.
io::PatchDocument DocumentFromHostState(const plugin::HostState& state);
io::PatchDocument SoundDocumentFromHostState(const plugin::HostState& state);

// At most `maxChars` characters of UTF-8 `text`, never cutting a character in two. Bytes that are
// not UTF-8 count as one character each.
std::string CapText(const std::string& text, std::size_t maxChars);

} // namespace kestrune::desktop
