#pragma once
#include "engine/voice/StereoVoiceFilter.h"
#include "engine/voice/VoiceDecimators.h"
#include "engine/voice/VoiceLaneGroup.h"
#include "engine/voice/VoiceMix.h"
#include "engine/voice/VoiceRenderContext.h"

#include <cstdint>

namespace kestrune::dsp {

class Voice;

// Renders the voices of a stretch that qualify four at a time: each voice's branchy front end
// (envelopes, smoothers, control ticks, tuning, filter coefficients) runs as the voice's own code
// into a lane group, the oscillators of single unison voices, the drives, filters, tone tilt and
// layer level run on the group's lanes at once, and
// each voice's decimators and output stage finish its samples into a buffer of its own. The
// engine then adds the buffers in voice order, so the mix is the one the voices' own renderers
// make, bit for bit. A classic voice with one unison voice and no control ticks runs its front
// end as a control pass over the whole run, a pass per concern (ControlPass).
//
// A voice qualifies while it is active and plays one source alone (subtractive, FM or additive,
// no layered routing) through its one enabled layer with steady responses (no crossfade between
// filter types under way) of the layer filter and, for the classic source, the classic filter. An
// FM or additive voice's front end renders its source itself and the lanes run its layer strip.
// A voice's modulation routes run at their control ticks as in its own renderer; runs of the
// lanes end at the ticks. Groups hold voices of one source.
class VoiceLanes {
public:
    static constexpr int kMaxVoices = 16;

    static bool Qualifies(const Voice& voice);

    // Renders `count` output samples (at most VoiceMix::kMaxSamples) of every qualifying voice of
    // voices[0 .. voiceCount-1] that play `architecture`. Call only when CpuHasAvx2().
    void Render(Voice* voices, int voiceCount, std::uint32_t count, const VoiceRenderContext& context,
                Architecture architecture);

    // Adds the samples voice v rendered here into the mix; returns how many of the stretch that
    // was (0 when it did not qualify): the voice's own renderer goes on from there.
    std::uint32_t AddInto(int v, VoiceMix& mix) const;

private:
    struct Output {
        float left[VoiceMix::kMaxSamples];
        float right[VoiceMix::kMaxSamples];
        float sends[kVoiceSendCount][VoiceMix::kMaxSamples];
        float meter[VoiceMix::kMaxSamples];
    };
    // Per voice of a group: the front end's values the output stage reads.
    struct Scalars {
        float level[VoiceLaneGroup::kMaxRun];
        float gain[VoiceLaneGroup::kMaxRun];
    };

    // The layer slot of the one source an architecture plays, or -1 (hybrid).
    static int SlotOf(Architecture architecture);
    void RenderGroup(Voice* voices, const int* members, int memberCount, std::uint32_t count, int slot);
    static void ClearLanes(VoiceLaneGroup& group, int member);
    static void LoadStates(Voice& voice, VoiceLaneGroup& group, int member, int slot);
    static void StoreStates(Voice& voice, const VoiceLaneGroup& group, int member, int slot);
    static void LoadConstants(Voice& voice, VoiceLaneGroup& group, int member, int slot);
    static void LoadOscillators(Voice& voice, VoiceLaneGroup& group, int member);
    static std::uint32_t Front(Voice& voice, VoiceLaneGroup& group, int pair, std::uint32_t outputs, Scalars& scalars,
                               const VoiceRenderContext& context, int slot);
    // Front for a classic voice with one unison voice and no control ticks, a pass per concern.
    static std::uint32_t ControlPass(Voice& voice, VoiceLaneGroup& group, int pair, std::uint32_t outputs,
                                     Scalars& scalars, int slot);
    // The coefficient rows of a steady filter pair into lanes a and a+1, and the bit of voice
    // `pair` in a run's row of set marks (cleared before the run) at sample j.
    static void StoreCoefficients(const StereoVoiceFilter& filter, float (*lanes)[VoiceLaneGroup::kLanes], int a);
    static void MarkSet(std::uint8_t* set, std::uint32_t j, int pair)
    {
        set[j] = static_cast<std::uint8_t>(set[j] | (1u << pair));
    }
    void Back(Voice* voices, const int* members, int memberCount, const std::uint32_t* done, std::uint32_t first);

    VoiceLaneGroup group_;
    Scalars scalars_[4];
    Output outputs_[kMaxVoices];
    // The output stage's line (Back): a later run of a group finds its members' histories in the
    // rows after the `lineFrames_` frames of the run before.
    VoiceDecimators::LaneLine line_;
    std::uint32_t lineFrames_ = 0;
    std::uint32_t rendered_[kMaxVoices] = {};
    int slot_ = 0; // the slot of the group being rendered
    const VoiceRenderContext* context_ = nullptr;
};

} // namespace kestrune::dsp
