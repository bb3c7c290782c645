#include "engine/voice/VoiceLanes.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

// RenderSample from the layer's meters and sends on, for the members that rendered: the frames of
// the run are made on all lanes at once, then each output sample's oversampled frames go into
// the members' decimators, which run their window sums together.
KESTRUNE_FLAT_AVX2 void VoiceLanes::Back(Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                      std::uint32_t first)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    const VoiceLaneGroup& g = group_;
    std::uint32_t outputs = 0;
    // Per lane: the send levels of the voice's layer, and whether each send is on. A send that is
    // off stays exactly 0, so a non-finite wet signal never reaches the delay or reverb state.
    alignas(32) float delaySend[kLanes] = {}, reverbSend[kLanes] = {};
    alignas(32) float delayOn[kLanes] = {}, reverbOn[kLanes] = {};
    for (int m = 0; m < memberCount; ++m) {
        outputs = std::max(outputs, done[m]);
        const SourceLayer& layer = voices[members[m]].patch_.mix.engine[slot_];
        for (int lane = 2 * m; lane < 2 * m + 2; ++lane) {
            delaySend[lane] = layer.delay_send_enabled ? std::clamp(layer.delay_send, 0.0f, 1.0f) : 0.0f;
            reverbSend[lane] = layer.reverb_send_enabled ? std::clamp(layer.reverb_send, 0.0f, 1.0f) : 0.0f;
            delayOn[lane] = layer.delay_send_enabled ? 1.0f : 0.0f;
            reverbOn[lane] = layer.reverb_send_enabled ? 1.0f : 0.0f;
        }
    }
    const std::uint32_t oversampling = voices[members[0]].oversampling_;
    const std::uint32_t samples = outputs * oversampling;

    // The frames: the layer's output times the level and the gain, the sends (the voice's send
    // accumulators, cleared before every sample, plus the wet signal times the send) times the
    // gain; and the meter of each sample (the larger wet magnitude of the lane's voice).
    alignas(32) float gain[VoiceLaneGroup::kMaxRun][kLanes], level[VoiceLaneGroup::kMaxRun][kLanes];
    for (int m = 0; m < memberCount; ++m) {
        const Scalars& scalars = scalars_[m];
        for (std::uint32_t j = 0; j < done[m] * oversampling; ++j) {
            gain[j][2 * m] = gain[j][2 * m + 1] = scalars.gain[j];
            level[j][2 * m] = level[j][2 * m + 1] = scalars.level[j];
        }
    }
    for (int m = memberCount; m < 4; ++m)
        for (std::uint32_t j = 0; j < samples; ++j)
            gain[j][2 * m] = gain[j][2 * m + 1] = level[j][2 * m] = level[j][2 * m + 1] = 0.0f;
    alignas(32) float dry[VoiceLaneGroup::kMaxRun][kLanes];
    alignas(32) float delay[VoiceLaneGroup::kMaxRun][kLanes];
    alignas(32) float reverb[VoiceLaneGroup::kMaxRun][kLanes];
    alignas(32) float meter[VoiceLaneGroup::kMaxRun][kLanes];
    for (std::uint32_t j = 0; j < samples; ++j) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const float wet = g.wet[j][lane];
            const float k = gain[j][lane];
            dry[j][lane] = g.signal[j][lane] * level[j][lane] * k;
            delay[j][lane] = delayOn[lane] != 0.0f ? (0.0f + wet * delaySend[lane]) * k : 0.0f;
            reverb[j][lane] = reverbOn[lane] != 0.0f ? (0.0f + wet * reverbSend[lane]) * k : 0.0f;
            meter[j][lane] = std::fabs(wet);
        }
    }

    float meters[4] = {};
    for (std::uint32_t i = 0; i < outputs; ++i) {
        const VoiceDecimators* decimators[4];
        int group[4];
        int count = 0;
        for (int m = 0; m < memberCount; ++m) {
            if (i >= done[m])
                continue;
            Voice& v = voices[members[m]];
            const int a = 2 * m;
            float peak = 0.0f;
            for (std::uint32_t sub = 0, j = i * oversampling; sub < oversampling; ++sub, ++j) {
                peak = std::max(peak, std::max(meter[j][a], meter[j][a + 1]));
                v.decimators_.PushPairs(&dry[j][a], &delay[j][a], &reverb[j][a]);
            }
            meters[m] = peak;
            decimators[count] = &v.decimators_;
            group[count++] = m;
        }
        float decimated[4][VoiceDecimators::kChannels];
        VoiceDecimators::OutputGroup(decimators, count, decimated);
        for (int c = 0; c < count; ++c) {
            const int m = group[c];
            Voice& v = voices[members[m]];
            std::copy(decimated[c] + 2, decimated[c] + VoiceDecimators::kChannels, v.sends_);
            const StereoSample o = v.FinishOutput({decimated[c][0], decimated[c][1]});
            Output& out = outputs_[members[m]];
            const std::uint32_t at = first + i;
            out.left[at] = o.left;
            out.right[at] = o.right;
            for (int k = 0; k < kVoiceSendCount; ++k)
                out.sends[k][at] = v.sends_[k];
            out.meter[at] = meters[m];
        }
    }
    for (int m = 0; m < memberCount; ++m) {
        if (done[m] == 0)
            continue;
        Voice& v = voices[members[m]];
        v.ClearMeters();
        v.meters_[slot_] = meters[m];
    }
}

} // namespace kestrune::dsp
