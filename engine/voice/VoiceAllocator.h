#pragma once
#include "engine/voice/Voice.h"

#include <cstdint>
#include <span>

namespace kestrune::dsp {

std::uint64_t CountActiveVoices(std::span<const Voice> voices);

// The voice a new note takes when no voice is free: released voices before held ones, among
// released the quietest (then the oldest), among held the oldest; the earlier voice on a tie.
// Null when no voice is active.
Voice* ChooseVoiceToSteal(std::span<Voice> voices);

// The first free voice while fewer than `voiceLimit` are active, otherwise the one to steal.
Voice& AllocateVoice(std::span<Voice> voices, std::uint64_t voiceLimit);

} // namespace kestrune::dsp
