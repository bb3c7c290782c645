/*
 * Starts notes on allocated voices and finds them again by id. Both ways of starting a note end in
 * StartVoice, which picks the voice, assigns the id and restarts the engine's modulation. The
 * later calls search all voices for the id and do nothing when no voice holds it.
 */
#include "engine/synth/SynthEngine.h"

#include "engine/voice/VoiceAllocator.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kestrune::dsp {

namespace {

// 12 log2(f / 440) + 69 rounded half away from zero, 0..127; what cannot be rounded gives 0.
std::uint8_t NoteNumberOf(float frequencyHz)
{
    // 440 Hz gives 69; the floor of 5 Hz keeps zero and negative input out of the logarithm. NaN
    // passes through std::max here, as its comparison is false, and is caught below like infinity.
    const float note = 12.0f * std::log2(std::max(frequencyHz, 5.0f) / 440.0f) + 69.0f;
    if (!std::isfinite(note))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(note), 0.0f, 127.0f));
}

} // namespace

std::uint32_t SynthEngine::StartVoice(std::uint8_t note, float frequencyHz, float velocity, const NoteExpression& expression)
{
    Voice& voice = AllocateVoice(std::span<Voice>(voices_.get(), kVoiceCount), voiceLimit_);
    std::uint32_t id = nextNoteId_++;
    if (id == 0) { // the counter wrapped; 0 means no note
        id = 1;
        nextNoteId_ = 2;
    }
    // Raised before the voice starts, so the newest note has the highest age;
    // UpdateGlobalModulation picks its note source by that.
    ++ageCounter_;
    voice.StartNote(note, frequencyHz, velocity, patches_->working, ageCounter_, patchGeneration_, id, expression);
    // Every note start restarts the engine's LFOs, clock and shape expressions.
    RebuildGlobalModulation(true);
    return id;
}

std::uint32_t SynthEngine::NoteOn(std::uint8_t note, float velocity, const NoteExpression& expression) KESTRUNE_NONBLOCKING
{
    // Limited before the pitch is computed, so note 200 sounds as 127. Below, note 69 gives 440 Hz
    // and 57, an octave lower, 220 Hz.
    const std::uint8_t n = std::min<std::uint8_t>(note, 127);
    const float frequency = 440.0f * std::exp2((static_cast<float>(n) - 69.0f) / 12.0f);
    return StartVoice(n, frequency, velocity, expression);
}

void SynthEngine::NoteOnFrequency(float frequencyHz, float velocity) KESTRUNE_NONBLOCKING
{
    // The voice gets the exact frequency and the nearest note number: 450 Hz goes in as 450 Hz
    // with note 69. The id is dropped here, so the caller ends such a note through ReleaseAll.
    StartVoice(NoteNumberOf(frequencyHz), frequencyHz, velocity, NoteExpression{});
}

void SynthEngine::NoteOff(std::uint32_t noteId) KESTRUNE_NONBLOCKING
{
    if (noteId == 0)
        return;
    for (int v = 0; v < kVoiceCount; ++v) {
        if (voices_[v].IsActive() && voices_[v].NoteId() == noteId)
            voices_[v].Release();
    }
}

void SynthEngine::KillNote(std::uint32_t noteId) KESTRUNE_NONBLOCKING
{
    if (noteId == 0)
        return;
    for (int v = 0; v < kVoiceCount; ++v) {
        if (voices_[v].NoteId() == noteId) {
            voices_[v].Kill();
            return;
        }
    }
}

void SynthEngine::ReleaseAll() KESTRUNE_NONBLOCKING
{
    for (int v = 0; v < kVoiceCount; ++v) {
        if (voices_[v].IsActive())
            voices_[v].Release();
    }
}

void SynthEngine::SetNoteExpression(std::uint32_t noteId, const NoteExpression& expression) KESTRUNE_NONBLOCKING
{
    if (noteId == 0)
        return;
    for (int v = 0; v < kVoiceCount; ++v) {
        if (voices_[v].IsActive() && voices_[v].NoteId() == noteId) {
            voices_[v].SetExpression(expression);
            return;
        }
    }
}

std::uint64_t SynthEngine::CountActiveVoices() const KESTRUNE_NONBLOCKING
{
    return dsp::CountActiveVoices(std::span<const Voice>(voices_.get(), kVoiceCount));
}

} // namespace kestrune::dsp
