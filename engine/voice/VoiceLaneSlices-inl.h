// The per-target pieces of a voice lane group's run (VoiceLaneGroup.h) that more than one of its
// dispatch units compiles: the slice of lanes through the filters, the tone tilt, the drive and
// the level. Each unit instantiates only its own kinds of slice, so no single unit compiles them
// all. Re-included once per target (Highway's foreach_target pattern), after hwy/highway.h.

#if defined(KESTRUNE_VOICE_LANE_SLICES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KESTRUNE_VOICE_LANE_SLICES_INL_H_
#undef KESTRUNE_VOICE_LANE_SLICES_INL_H_
#else
#define KESTRUNE_VOICE_LANE_SLICES_INL_H_
#endif

#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/VoiceLaneGroup.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {

// Samples 0 .. count-1 of the lanes lane0 .. lane0 + Lanes(DF) - 1 of a group with ladder lanes
// (VoiceLaneGroupLadder.cpp). `oscillators` holds the oscillators' samples when anyOscillators.
void RunLadderSlice(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool tones, bool anyOscillators,
                    const float (*oscillators)[VoiceLaneGroup::kLanes]);

namespace {
namespace hn = hwy::HWY_NAMESPACE;

constexpr int kLanes = VoiceLaneGroup::kLanes;
constexpr std::uint32_t kMaxRun = VoiceLaneGroup::kMaxRun;

// The group's lanes are run as slices of as many float lanes as the target's vectors hold (at
// most the eight of a group); lanes are independent, so a slice runs its whole run alone. The
// oscillators, one per voice and in double, run first for the whole run, as many voices to a
// vector as four doubles allow. Every block is a lane block (LaneBlocks-inl.h).
using DF = hn::CappedTag<float, kLanes>;
using VF = hn::Vec<DF>;
using DI = hn::RebindToSigned<DF>;
using MF = hn::Mask<DF>;
using DD = hn::CappedTag<double, 4>;
using DO = lane::FloatOf<DD>; // the oscillators' float values, one lane per voice

// Which lanes move on at a sample of the run: all of them; the same ones throughout, when every
// lane renders the whole run or none of it (the mask is then worked out once); or each lane up to
// its own end. Lanes that do not move keep their states.
enum class Liveness { kAll, kFixed, kMoving };

template <Liveness L, class M, class V>
HWY_INLINE V Keep(M live, V moved, V kept)
{
    if constexpr (L == Liveness::kAll)
        return moved;
    else
        return hn::IfThenElse(live, moved, kept);
}

// The liveness of a run from each lane's end (or each voice's).
template <class T>
Liveness LivenessOf(const T* end, int n, std::uint32_t count)
{
    bool all = true, fixed = true;
    for (int i = 0; i < n; ++i) {
        all = all && end[i] >= static_cast<T>(count);
        fixed = fixed && (end[i] <= 0 || end[i] >= static_cast<T>(count));
    }
    return all ? Liveness::kAll : fixed ? Liveness::kFixed : Liveness::kMoving;
}

// The same for a slice of lanes, in one vector comparison of their ends.
HWY_INLINE Liveness SliceLiveness(const std::int32_t* end, std::uint32_t count)
{
    const DI di;
    const auto e = hn::Load(di, end);
    const auto whole = hn::Gt(e, hn::Set(di, static_cast<std::int32_t>(count) - 1)); // end >= count
    if (hn::AllTrue(di, whole))
        return Liveness::kAll;
    return hn::AllTrue(di, hn::Or(whole, hn::Lt(e, hn::Set(di, 1)))) ? Liveness::kFixed : Liveness::kMoving;
}

// Whether any of the group's lanes of `row` equals `value` (Equal) or differs from it.
template <bool Equal>
HWY_INLINE bool AnyLane(const std::int32_t* row, std::int32_t value)
{
    const DI di;
    auto any = hn::Zero(di);
    for (std::size_t lane0 = 0; lane0 < static_cast<std::size_t>(kLanes); lane0 += hn::Lanes(di)) {
        const auto same = hn::Eq(hn::Load(di, row + lane0), hn::Set(di, value));
        any = hn::Or(any, hn::VecFromMask(di, Equal ? same : hn::Not(same)));
    }
    return !hn::AllFalse(di, hn::MaskFromVec(any));
}

struct FilterLanes {
    MF band, high, notch; // state-variable output selections by lane
    MF ladder, svf;       // ladder lanes and state-variable lanes
    MF off;               // lanes whose filter is switched off
    bool anySvf, anyLadder, anyOff, allOff;
    bool lowOnly; // every lane a state-variable low pass
};

// The lanes of each response; only a layer filter may be switched off (MayBeOff).
template <bool MayBeOff>
HWY_INLINE FilterLanes Outputs(const std::int32_t* output)
{
    const DF df;
    const DI di;
    const auto o = hn::Load(di, output);
    const auto is = [&](int response) HWY_ATTR { return hn::RebindMask(df, hn::Eq(o, hn::Set(di, response))); };
    const MF ladder = is(VoiceLaneGroup::kLadderOutput);
    FilterLanes f{is(1), is(2), is(3), ladder, hn::Not(ladder), hn::FirstN(df, 0), false, false, false, false, false};
    f.anyLadder = !hn::AllFalse(df, f.ladder);
    f.anySvf = !hn::AllTrue(df, f.ladder);
    f.lowOnly = hn::AllTrue(df, is(0));
    if constexpr (MayBeOff) {
        f.off = is(VoiceLaneGroup::kNoFilterOutput);
        f.anyOff = !hn::AllFalse(df, f.off);
        if (f.anyOff) {
            f.allOff = hn::AllTrue(df, f.off);
            f.svf = hn::AndNot(f.off, f.svf);
            f.anySvf = !hn::AllFalse(df, f.svf);
        }
    }
    return f;
}

// `lanes` where they are live.
template <Liveness L>
HWY_INLINE MF Within(MF lanes, MF live)
{
    if constexpr (L == Liveness::kAll)
        return lanes;
    else
        return hn::And(lanes, live);
}

// VoiceFilter::ProcessPair of steady filters: the state-variable step on the state-variable
// lanes, the ladder on the ladder lanes; states move only on live lanes. Without Ladders every
// lane is a state-variable one.
template <bool Ladders, Liveness L, bool LowOnly = false>
HWY_INLINE VF Filter(VF x, const VF (&c)[VoiceLaneGroup::kCoefficients], VF (&state)[4], const FilterLanes& f,
                     MF live)
{
    const DF df;
    VF s1 = state[0];
    VF s2 = state[1];
    VF y = x;
    if (!Ladders || f.anySvf) {
        const lane::SvfStep<DF> step = lane::SvfTick(df, x, s1, s2, c[0], c[1], c[2]);
        if (LowOnly || f.lowOnly) {
            y = step.low;
        } else {
            const VF hp = lane::SvfHigh(x, c[3], step);
            y = hn::IfThenElse(f.band, step.band, step.low);
            y = hn::IfThenElse(f.high, hp, y);
            y = hn::IfThenElse(f.notch, hn::Add(hp, step.low), y);
        }
        if constexpr (Ladders) {
            const MF svfLive = Within<L>(f.svf, live);
            s1 = hn::IfThenElse(svfLive, step.next1, s1);
            s2 = hn::IfThenElse(svfLive, step.next2, s2);
        } else {
            s1 = Keep<L>(live, step.next1, s1);
            s2 = Keep<L>(live, step.next2, s2);
        }
    }
    if (Ladders && f.anyLadder) {
        lane::LadderLanes<DF> v{x, c[0], c[1], c[2], c[3], c[4], c[5], state[0], state[1], state[2], state[3]};
        lane::LadderRun(df, v);
        const MF ladderLive = Within<L>(f.ladder, live);
        s1 = hn::IfThenElse(ladderLive, v.s1, s1);
        s2 = hn::IfThenElse(ladderLive, v.s2, s2);
        state[2] = hn::IfThenElse(ladderLive, v.s3, state[2]);
        state[3] = hn::IfThenElse(ladderLive, v.s4, state[3]);
        y = hn::IfThenElse(f.ladder, v.x, y);
    }
    state[0] = s1;
    state[1] = s2;
    return y;
}

// The layer filter: Filter, but a lane whose filter is off passes its input and keeps its state,
// as the voice skips the filter.
template <bool Ladders, Liveness L>
HWY_INLINE VF LayerFilter(VF x, const VF (&c)[VoiceLaneGroup::kCoefficients], VF (&state)[4], const FilterLanes& f,
                          MF live)
{
    if (f.allOff)
        return x;
    if (!f.anyOff)
        return Filter<Ladders, L>(x, c, state, f, live);
    const VF kept[4] = {state[0], state[1], state[2], state[3]};
    const VF y = Filter<Ladders, L>(x, c, state, f, live);
    for (int k = 0; k < 4; ++k)
        state[k] = hn::IfThenElse(f.off, kept[k], state[k]);
    return hn::IfThenElse(f.off, x, y);
}

constexpr int RowsOf(bool ladders) { return ladders ? VoiceLaneGroup::kCoefficients : 4; }

// Lane masks by a set of voice bits: lanes 2v and 2v+1 are all ones where bit v is set.
struct VoiceMasks {
    std::int32_t lanes[16][kLanes];
};

constexpr VoiceMasks MakeVoiceMasks()
{
    VoiceMasks m{};
    for (int set = 0; set < 16; ++set)
        for (int lane = 0; lane < kLanes; ++lane)
            m.lanes[set][lane] = (set >> (lane / 2)) & 1 ? -1 : 0;
    return m;
}

alignas(64) constexpr VoiceMasks kVoiceMasks = MakeVoiceMasks();

// Coefficient rows into the registers the filters read: row 0 whole before the run, a later row
// only for the voices whose bit is set (the others keep theirs). Reading row 0 again for the
// voices set there changes nothing.
template <bool Ladders>
HWY_INLINE void FirstCoefficients(const float (*rows)[kLanes], std::size_t lane0,
                                  VF (&c)[VoiceLaneGroup::kCoefficients])
{
    const DF df;
    for (int k = 0; k < VoiceLaneGroup::kCoefficients; ++k)
        c[k] = k < RowsOf(Ladders) ? hn::Load(df, rows[k] + lane0) : hn::Zero(df);
}

template <bool Ladders>
HWY_INLINE void LoadCoefficients(const float (*rows)[kLanes], std::size_t lane0, std::uint8_t set,
                                 VF (&c)[VoiceLaneGroup::kCoefficients])
{
    const DF df;
    const DI di;
    if (set == 0)
        return;
    const MF mask = hn::RebindMask(df, hn::MaskFromVec(hn::Load(di, kVoiceMasks.lanes[set & 0xf] + lane0)));
    for (int k = 0; k < RowsOf(Ladders); ++k)
        c[k] = hn::IfThenElse(mask, hn::Load(df, rows[k] + lane0), c[k]);
}

// Lanes lane0 .. lane0 + Lanes(DF) - 1 of the run, compiled apart for groups with and without
// ladder lanes and tone tilts, and by liveness, so that the common group pays for none of them.
// Groups of other sources than the classic one skip its stages. `oscillators` holds the
// oscillators' samples when anyOscillators. Plain slices (PlainSlice) are the common classic
// ones, compiled apart again; so are slices with a layer filter switched off (Offs).
template <bool Ladders, bool Tones, Liveness L, bool Plain = false, bool Offs = false>
void RunSlice(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool anyOscillators,
              const float (*oscillators)[kLanes])
{
    const DF df;
    const DI di;
    const auto load = [&](const float* p) HWY_ATTR { return hn::Load(df, p + lane0); };
    const auto mask = [&](const std::int32_t* p) HWY_ATTR {
        return hn::RebindMask(df, hn::Ne(hn::Load(di, p + lane0), hn::Zero(di)));
    };
    const MF classicOn = mask(g.classicDriveOn);
    const VF classicGain = load(g.classicDriveGain);
    const VF classicTanh = load(g.classicDriveTanh);
    const MF layerOn = mask(g.layerDriveOn);
    const VF layerGain = load(g.layerDriveGain);
    const VF layerTanh = load(g.layerDriveTanh);
    const bool anyClassicDrive = !hn::AllFalse(df, classicOn);
    const bool anyLayerDrive = !hn::AllFalse(df, layerOn);
    const MF toneOn = mask(g.toneOn);
    const VF toneCoefficient = load(g.toneCoefficient);
    const VF toneGain = load(g.toneGain);
    VF toneLow = load(g.toneLow);
    const FilterLanes mainOut = Outputs<false>(g.mainOutput + lane0);
    const FilterLanes layerOut = Outputs<Offs>(g.layerOutput + lane0);
    const VF level = load(g.level);
    const VF hold = load(g.hold);
    const MF holdOn = mask(g.holdOn);
    const auto end = hn::Load(di, g.end + lane0);
    VF mainState[4], layerState[4];
    for (int k = 0; k < 4; ++k) {
        mainState[k] = load(g.mainState[k]);
        layerState[k] = load(g.layerState[k]);
    }
    const bool classic = Plain || g.classicStage;
    const MF oscillatorsHere = mask(g.oscillatorsHere);
    const bool oscillatorLanes = anyOscillators && !hn::AllFalse(df, oscillatorsHere);
    const bool allOscillators = Plain || (oscillatorLanes && hn::AllTrue(df, oscillatorsHere));
    const bool anyHold = !hn::AllFalse(df, holdOn);
    // Each lane's voice's unison level.
    HWY_ALIGN float unisonLevels[kLanes];
    for (int lane = 0; lane < kLanes; ++lane)
        unisonLevels[lane] = g.unisonLevel[lane / 2];
    const VF unisonLevel = hn::Load(df, unisonLevels + lane0);
    VF mainCoefficients[VoiceLaneGroup::kCoefficients];
    VF layerCoefficients[VoiceLaneGroup::kCoefficients];
    FirstCoefficients<Ladders>(g.mainCoefficients[0], lane0, mainCoefficients);
    FirstCoefficients<Ladders>(g.layerCoefficients[0], lane0, layerCoefficients);
    // The classic stage's input at sample j.
    const auto input = [&](std::uint32_t j) HWY_ATTR {
        VF x;
        if (allOscillators) {
            // Each voice's sample into its left and right lanes, panned, with its noise.
            const VF panned = hn::Add(hn::Zero(df), hn::Mul(load(oscillators[j]), load(g.panGain[j])));
            x = hn::Mul(hn::Add(panned, load(g.noise[j])), unisonLevel);
        } else {
            x = load(g.signal[j]);
            if (oscillatorLanes) {
                const VF panned = hn::Add(hn::Zero(df), hn::Mul(load(oscillators[j]), load(g.panGain[j])));
                x = hn::IfThenElse(oscillatorsHere, hn::Mul(hn::Add(panned, load(g.noise[j])), unisonLevel), x);
            }
        }
        return x;
    };
    // A classic drive runs over the whole run ahead of the filters: its divisions lie on no
    // recursion, and apart from the filters' loop the processor overlaps many samples of them.
    constexpr std::size_t kSlice = hn::MaxLanes(DF());
    HWY_ALIGN float driven[kMaxRun * kSlice];
    const bool driveAhead = classic && anyClassicDrive;
    if (driveAhead)
        for (std::uint32_t j = 0; j < count; ++j) {
            const VF x = input(j);
            hn::Store(hn::IfThenElse(classicOn, lane::DriveShape(df, x, classicGain, classicTanh), x), df,
                      driven + j * kSlice);
        }
    MF live = hn::RebindMask(df, hn::Lt(hn::Zero(di), end));
    for (std::uint32_t j = 0; j < count; ++j) {
        if constexpr (L == Liveness::kMoving)
            live = hn::RebindMask(df, hn::Lt(hn::Set(di, static_cast<std::int32_t>(j)), end));
        VF x;
        if (classic) {
            x = driveAhead ? hn::Load(df, driven + j * kSlice) : input(j);
            LoadCoefficients<Ladders>(g.mainCoefficients[j], lane0, g.mainSet[j], mainCoefficients);
            x = Filter<Ladders, L, Plain>(x, mainCoefficients, mainState, mainOut, live);
        } else {
            x = load(g.signal[j]);
        }
        LoadCoefficients<Ladders>(g.layerCoefficients[j], lane0, g.layerSet[j], layerCoefficients);
        if constexpr (Offs)
            x = LayerFilter<Ladders, L>(x, layerCoefficients, layerState, layerOut, live);
        else
            x = Filter<Ladders, L, Plain>(x, layerCoefficients, layerState, layerOut, live);
        if constexpr (Tones) {
            // The tone tilt: a one-pole low band, the rest tilted around it.
            const VF low = hn::Add(toneLow, hn::Mul(hn::Sub(x, toneLow), toneCoefficient));
            toneLow = hn::IfThenElse(Within<L>(toneOn, live), low, toneLow);
            x = hn::IfThenElse(toneOn, hn::Add(low, hn::Mul(toneGain, hn::Sub(x, low))), x);
        }
        if (anyLayerDrive)
            x = hn::IfThenElse(layerOn, lane::DriveShape(df, x, layerGain, layerTanh), x);
        const VF scaled = hn::Mul(x, level);
        const VF wet = hn::Mul(scaled, load(g.layerEnvelope[j]));
        hn::Store(wet, df, g.wet[j] + lane0);
        hn::Store(anyHold ? hn::IfThenElse(holdOn, hn::Mul(scaled, hold), wet) : wet, df, g.signal[j] + lane0);
    }
    hn::Store(toneLow, df, g.toneLow + lane0);
    for (int k = 0; k < 4; ++k) {
        hn::Store(mainState[k], df, g.mainState[k] + lane0);
        hn::Store(layerState[k], df, g.layerState[k] + lane0);
    }
}

// A classic slice whose lanes all play their oscillators here through two low-pass filters. A
// lane that renders nothing of the run counts as one: its states stay, and nothing reads its output.
bool PlainSlice(const VoiceLaneGroup& g, std::size_t lane0, bool anyOscillators)
{
    const DI di;
    const auto zero = [&](const std::int32_t* p) HWY_ATTR { return hn::Eq(hn::Load(di, p + lane0), hn::Zero(di)); };
    const auto silent = hn::Lt(hn::Load(di, g.end + lane0), hn::Set(di, 1));
    return g.classicStage && anyOscillators && hn::AllFalse(di, hn::AndNot(silent, zero(g.oscillatorsHere))) &&
           hn::AllTrue(di, zero(g.mainOutput)) && hn::AllTrue(di, zero(g.layerOutput));
}

template <bool Ladders, bool Tones, bool Plain>
void RunSliceLive(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool anyOscillators,
                  const float (*oscillators)[kLanes])
{
    constexpr auto kAll = Liveness::kAll, kFixed = Liveness::kFixed, kMoving = Liveness::kMoving;
    switch (SliceLiveness(g.end + lane0, count)) {
    case kAll: RunSlice<Ladders, Tones, kAll, Plain>(g, count, lane0, anyOscillators, oscillators); break;
    case kFixed: RunSlice<Ladders, Tones, kFixed, Plain>(g, count, lane0, anyOscillators, oscillators); break;
    case kMoving: RunSlice<Ladders, Tones, kMoving, Plain>(g, count, lane0, anyOscillators, oscillators); break;
    }
}

// Whether some lane of the slice has its layer filter switched off.
HWY_INLINE bool AnyLayerFilterOff(const VoiceLaneGroup& g, std::size_t lane0)
{
    const DI di;
    const auto off = hn::Eq(hn::Load(di, g.layerOutput + lane0), hn::Set(di, VoiceLaneGroup::kNoFilterOutput));
    return !hn::AllFalse(di, off);
}

// A slice with a layer filter switched off takes one build that serves every liveness, which
// keeps the units' compile short.
template <bool Ladders, bool Tones>
void RunSliceOf(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool anyOscillators,
                const float (*oscillators)[kLanes])
{
    if (!Ladders && PlainSlice(g, lane0, anyOscillators))
        RunSliceLive<false, Tones, true>(g, count, lane0, anyOscillators, oscillators);
    else if (AnyLayerFilterOff(g, lane0))
        RunSlice<Ladders, Tones, Liveness::kMoving, false, true>(g, count, lane0, anyOscillators, oscillators);
    else
        RunSliceLive<Ladders, Tones, false>(g, count, lane0, anyOscillators, oscillators);
}
} // namespace
} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif // KESTRUNE_VOICE_LANE_SLICES_INL_H_
