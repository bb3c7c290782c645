#include "engine/voice/VoiceLaneGroup.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/VoiceLaneGroup.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/VoiceLaneSlices-inl.h"

// The group's oscillators, the slices without ladder lanes and the dispatch; the ladder slices
// (VoiceLaneGroupLadder.cpp) and the pairs' slices (VoiceLaneGroupPair.cpp,
// VoiceLaneGroupPlainPair.cpp, VoiceLaneGroupLadderPair.cpp) are units of their own, which keeps
// each unit's compile short.

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace {

// Each voice's float sample into its left and right lanes.
HWY_INLINE void StorePairs(lane::VF<DD> s, float* out)
{
    const DO df;
    if constexpr (hn::MaxLanes(df) == 1) {
        out[0] = out[1] = hn::GetLane(s);
    } else {
        hn::StoreInterleaved2(s, s, df, out);
    }
}

// The classic oscillators of a single unison voice (RenderClassicOscillators then Advance) for
// the voices first .. first + Lanes(DD) - 1, one sample at a time, their states in registers.
// Parts that no voice adds in (a zero weight) are left out where they could only add a zero; the
// pulse and its integrator always run, and so do both phases. Where no voice is near a wrap the
// step corrections are +0 and are left out with the divisions that make them.
template <Liveness L>
class OscillatorLanes {
public:
    HWY_INLINE OscillatorLanes(const VoiceLaneGroup& g, std::uint32_t first) : g_(g), first_(first)
    {
        const DD d;
        const DO df;
        const auto load = [&](const float* p) HWY_ATTR { return hn::Load(df, p + first); };
        const auto mask = [&](const std::int32_t* p) HWY_ATTR {
            return hn::RebindMask(df, hn::Ne(hn::Load(hn::RebindToSigned<DO>(), p + first), hn::Zero(hn::RebindToSigned<DO>())));
        };
        width1_ = hn::Load(d, g.pulseWidth1 + first);
        width2_ = hn::Load(d, g.pulseWidth2 + first);
        phase1_ = hn::Load(d, g.phase1 + first);
        phase2_ = hn::Load(d, g.phase2 + first);
        triangle1_ = load(g.triangle1);
        triangle2_ = load(g.triangle2);
        sawWeight_ = load(g.sawWeight), sineWeight_ = load(g.sineWeight);
        squareWeight_ = load(g.squareWeight), triangleWeight_ = load(g.triangleWeight);
        normaliser_ = load(g.normaliser), osc1Level_ = load(g.osc1Level);
        level2_ = load(g.level2), centreGain_ = load(g.centreGain);
        sawOn_ = mask(g.sawOn), sineOn_ = mask(g.sineOn);
        osc2SawMask_ = mask(g.osc2Saw), osc2PulseMask_ = mask(g.osc2Pulse);
        osc2TriangleMask_ = mask(g.osc2Triangle), osc2SineMask_ = mask(g.osc2Sine);
        // Whether any lane needs a part at all: the rest of the lanes discard it anyway. The sum
        // starts at +0 and so is never -0: adding a zero product of a finite wave (all of them
        // are) to it changes nothing.
        saw_ = !hn::AllFalse(df, sawOn_), sine_ = !hn::AllFalse(df, sineOn_);
        square_ = !hn::AllTrue(df, hn::Eq(squareWeight_, hn::Zero(df)));
        triangle_ = !hn::AllTrue(df, hn::Eq(triangleWeight_, hn::Zero(df)));
        osc2Saw_ = !hn::AllFalse(df, osc2SawMask_), osc2Pulse_ = !hn::AllFalse(df, osc2PulseMask_);
        osc2Triangle_ = !hn::AllFalse(df, osc2TriangleMask_), osc2Sine_ = !hn::AllFalse(df, osc2SineMask_);
        osc2_ = osc2Saw_ || osc2Pulse_ || osc2Triangle_ || osc2Sine_;
        HWY_ALIGN double voiceEnd[4];
        HWY_ALIGN float voiceEndF[4];
        for (int v = 0; v < 4; ++v) {
            voiceEnd[v] = static_cast<double>(g.voiceEnd[v]);
            voiceEndF[v] = static_cast<float>(g.voiceEnd[v]);
        }
        end_ = hn::Load(d, voiceEnd + first);
        endF_ = hn::Load(df, voiceEndF + first);
        live_ = hn::Lt(hn::Zero(d), end_);
        alive_ = hn::Lt(hn::Zero(df), endF_);
    }

    // The voices' sample j; the states of the live ones move on.
    HWY_INLINE lane::VF<DD> Next(std::uint32_t j)
    {
        const DD d;
        const auto increment1 = hn::Load(d, g_.increment1[j] + first_);
        const auto increment2 = hn::Load(d, g_.increment2[j] + first_);
        if constexpr (L == Liveness::kMoving) {
            live_ = hn::Lt(hn::Set(d, static_cast<double>(j)), end_);
            alive_ = hn::Lt(hn::Set(DO(), static_cast<float>(j)), endF_);
        }
        const auto past1 = lane::PulsePast(d, phase1_, width1_);
        auto s = lane::AnyNearWrap(d, phase1_, past1, increment1) ? First<true>(increment1, past1)
                                                                   : First<false>(increment1, past1);
        s = hn::Mul(hn::Mul(s, normaliser_), osc1Level_);
        if (osc2_) {
            const auto past2 = lane::PulsePast(d, phase2_, width2_);
            s = lane::AnyNearWrap(d, phase2_, past2, increment2) ? Second<true>(s, increment2, past2)
                                                                  : Second<false>(s, increment2, past2);
        }
        s = hn::Mul(s, centreGain_);
        phase1_ = Keep<L>(live_, lane::Advance(d, phase1_, increment1), phase1_);
        phase2_ = Keep<L>(live_, lane::Advance(d, phase2_, increment2), phase2_); // at any level
        return s;
    }

    HWY_INLINE void Store(VoiceLaneGroup& g) const
    {
        hn::Store(phase1_, DD(), g.phase1 + first_);
        hn::Store(phase2_, DD(), g.phase2 + first_);
        hn::Store(triangle1_, DO(), g.triangle1 + first_);
        hn::Store(triangle2_, DO(), g.triangle2 + first_);
    }

private:
    using V = hn::Vec<DD>;
    using VO = lane::VF<DD>;
    using MO = hn::Mask<DO>;

    // The first oscillator's waves, summed from +0, with its triangle's state moved on.
    template <bool Near>
    HWY_INLINE VO First(V increment, V past)
    {
        const DD d;
        VO blep = hn::Zero(DO()), pastBlep = blep;
        if constexpr (Near) {
            blep = lane::PolyBlep(d, phase1_, increment);
            pastBlep = lane::PolyBlep(d, past, increment);
        }
        auto s = hn::Zero(DO());
        // A voice without the saw or the sine has a zero weight for it: no mask needed.
        if (saw_) {
            const VO saw = Near ? lane::Saw(d, phase1_, blep) : lane::SawAway(d, phase1_);
            s = hn::Add(s, hn::Mul(saw, sawWeight_));
        }
        if (sine_)
            s = hn::Add(s, hn::Mul(lane::Sine(d, phase1_), sineWeight_));
        const VO pulse = Near ? lane::PulseOf(d, phase1_, width1_, blep, pastBlep) : lane::PulseLevel(d, phase1_, width1_);
        if (square_)
            s = hn::Add(s, hn::Mul(pulse, squareWeight_));
        auto moved = triangle1_;
        const auto t = lane::TriangleFrom(d, increment, pulse, moved);
        if (triangle_)
            s = hn::Add(s, hn::Mul(t, triangleWeight_));
        triangle1_ = Keep<L>(alive_, moved, triangle1_);
        return s;
    }

    // The second oscillator's one wave added to s, on the voices that play it.
    template <bool Near>
    HWY_INLINE VO Second(VO s, V increment, V past)
    {
        const DD d;
        VO blep = hn::Zero(DO()), pastBlep = blep;
        if constexpr (Near) {
            blep = lane::PolyBlep(d, phase2_, increment);
            pastBlep = lane::PolyBlep(d, past, increment);
        }
        if (osc2Saw_) {
            const VO saw = Near ? lane::Saw(d, phase2_, blep) : lane::SawAway(d, phase2_);
            s = hn::IfThenElse(osc2SawMask_, hn::Add(s, hn::Mul(saw, level2_)), s);
        }
        if (osc2Pulse_ || osc2Triangle_) {
            const VO pulse =
                Near ? lane::PulseOf(d, phase2_, width2_, blep, pastBlep) : lane::PulseLevel(d, phase2_, width2_);
            s = hn::IfThenElse(osc2PulseMask_, hn::Add(s, hn::Mul(pulse, level2_)), s);
            if (osc2Triangle_) {
                auto moved = triangle2_;
                const auto t = lane::TriangleFrom(d, increment, pulse, moved);
                triangle2_ = hn::IfThenElse(osc2TriangleMask_, Keep<L>(alive_, moved, triangle2_), triangle2_);
                s = hn::IfThenElse(osc2TriangleMask_, hn::Add(s, hn::Mul(t, level2_)), s);
            }
        }
        if (osc2Sine_)
            s = hn::IfThenElse(osc2SineMask_, hn::Add(s, hn::Mul(lane::Sine(d, phase2_), level2_)), s);
        return s;
    }

    const VoiceLaneGroup& g_;
    std::uint32_t first_;
    V width1_, width2_, phase1_, phase2_, end_;
    VO triangle1_, triangle2_, sawWeight_, sineWeight_, squareWeight_, triangleWeight_;
    VO normaliser_, osc1Level_, level2_, centreGain_, endF_;
    MO sawOn_, sineOn_, osc2SawMask_, osc2PulseMask_, osc2TriangleMask_, osc2SineMask_, alive_;
    hn::Mask<DD> live_;
    bool saw_, sine_, square_, triangle_, osc2Saw_, osc2Pulse_, osc2Triangle_, osc2Sine_, osc2_;
};

// The oscillators of all four voices for samples 0 .. count-1, each voice's sample into its two
// lanes of `out`.
template <Liveness L>
void Oscillators(VoiceLaneGroup& g, std::uint32_t count, float (*out)[kLanes])
{
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(DD()));
    for (std::uint32_t first = 0; first < 4; first += n) {
        OscillatorLanes<L> oscillators(g, first);
        for (std::uint32_t j = 0; j < count; ++j)
            StorePairs(oscillators.Next(j), out[j] + 2 * first);
        oscillators.Store(g);
    }
}

// The oscillators of two groups in one sample loop, their phases' recursions side by side.
template <Liveness L>
void OscillatorPair(VoiceLaneGroup& a, VoiceLaneGroup& b, std::uint32_t count, float (*outA)[kLanes],
                    float (*outB)[kLanes])
{
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(DD()));
    for (std::uint32_t first = 0; first < 4; first += n) {
        OscillatorLanes<L> oscillatorsA(a, first);
        OscillatorLanes<L> oscillatorsB(b, first);
        for (std::uint32_t j = 0; j < count; ++j) {
            StorePairs(oscillatorsA.Next(j), outA[j] + 2 * first);
            StorePairs(oscillatorsB.Next(j), outB[j] + 2 * first);
        }
        oscillatorsA.Store(a);
        oscillatorsB.Store(b);
    }
}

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

// Two groups' oscillators into their samples, in one loop where both run them.
void PairOscillators(VoiceLaneGroup& a, VoiceLaneGroup& b, std::uint32_t count, const GroupKind& kindA,
                     const GroupKind& kindB, float (*samplesA)[kLanes], float (*samplesB)[kLanes])
{
    if (kindA.oscillators && kindB.oscillators) {
        switch (Wider(kindA.oscillatorLiveness, kindB.oscillatorLiveness)) {
        case Liveness::kAll: OscillatorPair<Liveness::kAll>(a, b, count, samplesA, samplesB); break;
        case Liveness::kFixed: OscillatorPair<Liveness::kFixed>(a, b, count, samplesA, samplesB); break;
        case Liveness::kMoving: OscillatorPair<Liveness::kMoving>(a, b, count, samplesA, samplesB); break;
        }
    } else {
        if (kindA.oscillators)
            RunOscillators(a, count, kindA.oscillatorLiveness, samplesA);
        if (kindB.oscillators)
            RunOscillators(b, count, kindB.oscillatorLiveness, samplesB);
    }
}

// Whether a group's slice at lane0 has a build of its own, which runs it alone: a layer filter
// switched off, or a strip run first.
HWY_INLINE bool RunsAlone(const VoiceLaneGroup& g, std::size_t lane0)
{
    return g.stripFirst || AnyLayerFilterOff(g, lane0);
}

// The slices at lane0 of two groups, as a pair where they can be one. A plain slice beside one that
// is not runs alone (the plain kind is no wider kind's special case for lanes that render nothing),
// and so do slices with a build of their own (RunsAlone) and groups of which one only runs the
// classic stage (a pair runs it in both or in neither: Slice::Run).
void PairSlices(const SliceInput& inputA, const SliceInput& inputB, const GroupKind& kindA, const GroupKind& kindB,
                std::uint32_t count, std::size_t lane0)
{
    VoiceLaneGroup& a = inputA.g;
    VoiceLaneGroup& b = inputB.g;
    const bool ladders = kindA.ladders || kindB.ladders, tones = kindA.tones || kindB.tones;
    const bool plainA = !kindA.ladders && PlainSlice(a, lane0, kindA.oscillators);
    const bool plainB = !kindB.ladders && PlainSlice(b, lane0, kindB.oscillators);
    const Liveness live = Wider(SliceLiveness(a.end + lane0, count), SliceLiveness(b.end + lane0, count));
    if (plainA != plainB || a.classicStage != b.classicStage || RunsAlone(a, lane0) || RunsAlone(b, lane0)) {
        RunSliceOfKind(a, count, lane0, kindA, inputA.oscillators);
        RunSliceOfKind(b, count, lane0, kindB, inputB.oscillators);
    } else if (ladders) {
        RunLadderSlicePair(inputA, inputB, count, lane0, tones, static_cast<int>(live));
    } else if (plainA) {
        RunPlainSlicePair(inputA, inputB, count, lane0, tones, static_cast<int>(live));
    } else {
        RunSvfSlicePair(inputA, inputB, count, lane0, tones, static_cast<int>(live));
    }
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
    PairOscillators(a, b, count, kindA, kindB, samplesA, samplesB);
    const SliceInput inputA{a, kindA.oscillators, samplesA}, inputB{b, kindB.oscillators, samplesB};
    for (std::size_t lane0 = 0; lane0 < static_cast<std::size_t>(kLanes); lane0 += hn::Lanes(DF()))
        PairSlices(inputA, inputB, kindA, kindB, count, lane0);
}

void RunVoiceLaneGroupQuadImpl(VoiceLaneGroup* const* groups, std::uint32_t count)
{
    GroupKind kinds[4];
    for (int k = 0; k < 4; ++k)
        kinds[k] = KindOf(*groups[k], count);
    HWY_ALIGN float samples[4][kMaxRun][kLanes];
    PairOscillators(*groups[0], *groups[1], count, kinds[0], kinds[1], samples[0], samples[1]);
    PairOscillators(*groups[2], *groups[3], count, kinds[2], kinds[3], samples[2], samples[3]);
    const SliceInput inputs[4] = {{*groups[0], kinds[0].oscillators, samples[0]},
                                  {*groups[1], kinds[1].oscillators, samples[1]},
                                  {*groups[2], kinds[2].oscillators, samples[2]},
                                  {*groups[3], kinds[3].oscillators, samples[3]}};
    const SliceInput* const in[4] = {&inputs[0], &inputs[1], &inputs[2], &inputs[3]};
    // Four side by side where every group runs the classic stage with ladder lanes, its layer
    // filters none: else as two pairs.
    bool four = true, tones = false;
    for (int k = 0; k < 4; ++k) {
        const VoiceLaneGroup& g = *groups[k];
        four = four && kinds[k].ladders && g.classicStage &&
               !AnyLane<true>(g.layerOutput, VoiceLaneGroup::kLadderOutput);
        tones = tones || kinds[k].tones;
    }
    for (std::size_t lane0 = 0; lane0 < static_cast<std::size_t>(kLanes); lane0 += hn::Lanes(DF())) {
        bool together = four;
        Liveness live = Liveness::kAll;
        for (int k = 0; k < 4 && together; ++k) {
            together = !RunsAlone(*groups[k], lane0);
            live = Wider(live, SliceLiveness(groups[k]->end + lane0, count));
        }
        if (together) {
            RunLadderSliceQuad(in, count, lane0, tones, static_cast<int>(live));
        } else {
            PairSlices(inputs[0], inputs[1], kinds[0], kinds[1], count, lane0);
            PairSlices(inputs[2], inputs[3], kinds[2], kinds[3], count, lane0);
        }
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RunVoiceLaneGroupImpl);
HWY_EXPORT(RunVoiceLaneGroupPairImpl);
HWY_EXPORT(RunVoiceLaneGroupQuadImpl);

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

void RunVoiceLaneGroupQuad(VoiceLaneGroup* const* groups, std::uint32_t count)
{
    for (int k = 0; k < 4; ++k)
        if (!groups[k]->svfBatch.Empty())
            groups[k]->svfBatch.Solve();
    HWY_DYNAMIC_DISPATCH(RunVoiceLaneGroupQuadImpl)(groups, count);
}

} // namespace kestrune::dsp
#endif
