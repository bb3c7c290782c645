#pragma once
#include "engine/voice/VoiceLaneGroup.h"

#include <cstdint>

namespace kestrune::dsp {

// The hybrid mix of four voices' lane pairs over a run (the lane layout of VoiceLaneGroup), on
// all lanes at once and lane by lane in Voice::RenderHybridMix's and RenderSourceLayer's order:
// each running source's strip output times its weight summed from 0 in source order, divided by
// the voice's norm, times the voice's level and gain; each running source's wet signal times its
// send summed from 0 for each send that is on, times the gain; and each source's meter of each
// output sample: the larger wet magnitude of the voice's pair, the largest over the sample's
// oversampled samples, as std::max takes them. The frames go straight into the rows of the
// voices' decimator line (VoiceDecimators::LaneLine), widened to double.
struct HybridMixLanes {
    static constexpr int kLanes = VoiceLaneGroup::kLanes;
    // A frame row: the dry lanes, then the delay lanes, then the reverb lanes.
    static constexpr int kRowWidth = 3 * kLanes;
    static constexpr std::uint32_t kMaxRun = VoiceLaneGroup::kMaxRun;
    static constexpr int kSources = 4; // subtractive, FM, additive, wavetable

    // Per source, the strip outputs of its lane group (null: no voice of the run plays it).
    const VoiceLaneGroup* source[kSources];
    // Per source and lane, fixed for the run; masks 0 or -1.
    alignas(32) std::int32_t on[kSources][kLanes];
    alignas(32) std::int32_t delayOn[kSources][kLanes];
    alignas(32) std::int32_t reverbOn[kSources][kLanes];
    alignas(32) float weight[kSources][kLanes];
    alignas(32) float delaySend[kSources][kLanes];
    alignas(32) float reverbSend[kSources][kLanes];
    alignas(32) float norm[kLanes];
    std::uint32_t oversampling = 1;
    // The run's voices mix their sources as a layered mix does: the classic source's signal is
    // its classic filter's output (already weighted), added to the others' weighted sum from 0,
    // and the mix divided by the norm goes on with a zero added.
    bool layered = false;
    // The sources in the order a layered mix's voices render their strips, which is the order
    // their sends are summed in (typed routes from a source's audio render it first).
    int sendOrder[kSources] = {0, 1, 2, 3};
    // Per sample and lane.
    alignas(32) float level[kMaxRun][kLanes];
    alignas(32) float gain[kMaxRun][kLanes];

    // Results: row j of the run's frames at frames + j * kRowWidth; per source, output sample and
    // voice, the meter.
    double* frames = nullptr;
    alignas(32) float meter[kSources][kMaxRun][kLanes / 2];
};

using HybridMixLanesFunction = void (*)(HybridMixLanes& lanes, std::uint32_t count);

// The build for the best target allowed now (SimdTargets.h); chosen when the owner is made.
HybridMixLanesFunction ChooseHybridMixLanes();

} // namespace kestrune::dsp
