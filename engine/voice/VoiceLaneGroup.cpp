#include "engine/voice/VoiceLaneGroup.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/VoiceLaneGroup.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/VoiceLaneOscillators-inl.h"
#include "engine/voice/VoiceLaneSlices-inl.h"

// The group's oscillators, the slices without ladder lanes and the dispatch; the ladder slices
// (VoiceLaneGroupLadder.cpp), the pairs' slices (VoiceLaneGroupPair.cpp, VoiceLaneGroupPlainPair.cpp,
// VoiceLaneGroupLadderPair.cpp) and the pairs' oscillators (VoiceLaneOscillatorPair.cpp) are units
// of their own, which keeps each unit's compile short.

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace {

// What a group's run holds, across its lanes.
struct GroupKind {
    bool ladders, tones, oscillators;
    Liveness oscillatorLiveness;
};

HWY_INLINE GroupKind KindOf(const VoiceLaneGroup& g, std::uint32_t count)
{
    GroupKind k;
    k.ladders = AnyLane<true>(g.mainOutput, VoiceLaneGroup::kLadderOutput) ||
                AnyLane<true>(g.layerOutput, VoiceLaneGroup::kLadderOutput);
    k.tones = AnyLane<false>(g.toneOn, 0);
    k.oscillators = g.classicStage && AnyLane<false>(g.oscillatorsHere, 0);
    k.oscillatorLiveness = LivenessOf(g.voiceEnd, 4, count);
    return k;
}

void RunOscillators(VoiceLaneGroup& g, std::uint32_t count, Liveness liveness, float (*out)[kLanes])
{
    switch (liveness) {
    case Liveness::kAll: Oscillators<Liveness::kAll>(g, count, out); break;
    case Liveness::kFixed: Oscillators<Liveness::kFixed>(g, count, out); break;
    case Liveness::kMoving: Oscillators<Liveness::kMoving>(g, count, out); break;
    }
}

void RunSliceOfKind(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, const GroupKind& kind,
                    const float (*samples)[kLanes])
{
    if (kind.ladders)
        RunLadderSlice(g, count, lane0, kind.tones, kind.oscillators, samples);
    else
        kind.tones ? RunSliceOf<false, true>(g, count, lane0, kind.oscillators, samples)
                   : RunSliceOf<false, false>(g, count, lane0, kind.oscillators, samples);
}

} // namespace

void RunVoiceLaneGroupImpl(VoiceLaneGroup& g, std::uint32_t count)
{
    const GroupKind kind = KindOf(g, count);
    HWY_ALIGN float samples[kMaxRun][kLanes];
    if (kind.oscillators)
        RunOscillators(g, count, kind.oscillatorLiveness, samples);
    for (std::size_t lane0 = 0; lane0 < static_cast<std::size_t>(kLanes); lane0 += hn::Lanes(DF()))
        RunSliceOfKind(g, count, lane0, kind, samples);
}

void RunVoiceLaneGroupPairImpl(VoiceLaneGroup& a, VoiceLaneGroup& b, std::uint32_t count)
{
    const GroupKind kindA = KindOf(a, count), kindB = KindOf(b, count);
    HWY_ALIGN float samplesA[kMaxRun][kLanes];
    HWY_ALIGN float samplesB[kMaxRun][kLanes];
    if (kindA.oscillators && kindB.oscillators) {
        const Liveness live = Wider(kindA.oscillatorLiveness, kindB.oscillatorLiveness);
        RunOscillatorPair(a, b, count, static_cast<int>(live), samplesA, samplesB);
    } else {
        if (kindA.oscillators)
            RunOscillators(a, count, kindA.oscillatorLiveness, samplesA);
        if (kindB.oscillators)
            RunOscillators(b, count, kindB.oscillatorLiveness, samplesB);
    }
    const SliceInput inputA{a, kindA.oscillators, samplesA}, inputB{b, kindB.oscillators, samplesB};
    const bool ladders = kindA.ladders || kindB.ladders, tones = kindA.tones || kindB.tones;
    for (std::size_t lane0 = 0; lane0 < static_cast<std::size_t>(kLanes); lane0 += hn::Lanes(DF())) {
        // A plain slice beside one that is not runs alone: the plain kind is no wider kind's
        // special case for lanes that render nothing. So do slices with a layer filter switched
        // off, which have a build of their own, and groups of which one only runs the classic
        // stage (a pair runs it in both or in neither: Slice::Run).
        const bool plainA = !kindA.ladders && PlainSlice(a, lane0, kindA.oscillators);
        const bool plainB = !kindB.ladders && PlainSlice(b, lane0, kindB.oscillators);
        const Liveness live = Wider(SliceLiveness(a.end + lane0, count), SliceLiveness(b.end + lane0, count));
        if (plainA != plainB || a.classicStage != b.classicStage || AnyLayerFilterOff(a, lane0) ||
            AnyLayerFilterOff(b, lane0)) {
            RunSliceOfKind(a, count, lane0, kindA, samplesA);
            RunSliceOfKind(b, count, lane0, kindB, samplesB);
        } else if (ladders) {
            RunLadderSlicePair(inputA, inputB, count, lane0, tones, static_cast<int>(live));
        } else if (plainA) {
            RunPlainSlicePair(inputA, inputB, count, lane0, tones, static_cast<int>(live));
        } else {
            RunSvfSlicePair(inputA, inputB, count, lane0, tones, static_cast<int>(live));
        }
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RunVoiceLaneGroupImpl);
HWY_EXPORT(RunVoiceLaneGroupPairImpl);

void RunVoiceLaneGroup(VoiceLaneGroup& g, std::uint32_t count)
{
    if (!g.svfBatch.Empty())
        g.svfBatch.Solve();
    HWY_DYNAMIC_DISPATCH(RunVoiceLaneGroupImpl)(g, count);
}

void RunVoiceLaneGroupPair(VoiceLaneGroup& a, VoiceLaneGroup& b, std::uint32_t count)
{
    for (VoiceLaneGroup* g : {&a, &b})
        if (!g->svfBatch.Empty())
            g->svfBatch.Solve();
    HWY_DYNAMIC_DISPATCH(RunVoiceLaneGroupPairImpl)(a, b, count);
}

} // namespace kestrune::dsp
#endif
