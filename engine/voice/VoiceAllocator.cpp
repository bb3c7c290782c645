/*
 * Picks the voice for a new note by scanning the caller's span, keeping no state between calls and
 * changing no voice itself. AllocateVoice looks for an inactive voice while the active count is
 * under the limit, and otherwise falls back to ChooseVoiceToSteal, which ranks active voices with
 * StealsBefore.
 */
#include "engine/voice/VoiceAllocator.h"

namespace kestrune::dsp {

std::uint64_t CountActiveVoices(std::span<const Voice> voices)
{
    std::uint64_t count = 0;
    for (const Voice& v : voices)
        count += v.IsActive() ? 1 : 0;
    return count;
}

namespace {

// Whether `candidate` is a better voice to steal than `best`.
bool StealsBefore(const Voice& candidate, const Voice& best)
{
    if (candidate.IsReleased() != best.IsReleased())
        return candidate.IsReleased();
    if (candidate.IsReleased()) {
        if (candidate.LevelFollower() != best.LevelFollower())
            return candidate.LevelFollower() < best.LevelFollower();
        // The smaller Age() counts as the older voice.
        return candidate.Age() < best.Age();
    }
    return candidate.Age() < best.Age();
}

} // namespace

Voice* ChooseVoiceToSteal(std::span<Voice> voices)
{
    Voice* best = nullptr;
    for (Voice& v : voices) {
        if (!v.IsActive())
            continue;
        if (best == nullptr || StealsBefore(v, *best))
            best = &v;
    }
    return best;
}

Voice& AllocateVoice(std::span<Voice> voices, std::uint64_t voiceLimit)
{
    // With 8 voices, 4 active and a limit of 4, one is stolen although 4 are inactive.
    if (CountActiveVoices(voices) < voiceLimit) {
        for (Voice& v : voices) {
            if (!v.IsActive())
                return v; // a killed voice still fading counts as free
        }
    }
    if (Voice* stolen = ChooseVoiceToSteal(voices))
        return *stolen;
    // For a non-empty span, reached only when the limit is 0 and no voice is active.
    return voices.front();
}

} // namespace kestrune::dsp
