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
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {

// Samples 0 .. count-1 of the lanes lane0 .. lane0 + Lanes(DF) - 1 of a group with ladder lanes
// (VoiceLaneGroupLadder.cpp). `oscillators` holds the oscillators' samples when anyOscillators.
void RunLadderSlice(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool tones, bool anyOscillators,
                    const float (*oscillators)[VoiceLaneGroup::kLanes]);

// A group's slice at lane0 and what it reads: the group and its oscillators' samples (when any).
struct SliceInput {
    VoiceLaneGroup& g;
    bool anyOscillators;
    const float (*oscillators)[VoiceLaneGroup::kLanes];
};

// The same slice of two groups, at least one with ladder lanes, in one sample loop
// (VoiceLaneGroupLadder.cpp); `liveness` is a Liveness, the wider of the two.
void RunLadderSlicePair(const SliceInput& a, const SliceInput& b, std::uint32_t count, std::size_t lane0, bool tones,
                        int liveness);

// The same for two groups without ladder lanes (VoiceLaneGroupPair.cpp), and for two plain
// slices (PlainSlice, VoiceLaneGroupPlainPair.cpp).
void RunSvfSlicePair(const SliceInput& a, const SliceInput& b, std::uint32_t count, std::size_t lane0, bool tones,
                     int liveness);
void RunPlainSlicePair(const SliceInput& a, const SliceInput& b, std::uint32_t count, std::size_t lane0, bool tones,
                       int liveness);

// The same slice of four groups whose ladder lanes are all the classic filter's (no layer filter
// runs a ladder), in one sample loop (VoiceLaneGroupLadderQuad.cpp): a pair's classic ladders
// alone are one chain a sample, which the processor cannot overlap with anything, and four
// groups' are two.
void RunLadderSliceQuad(const SliceInput* const* inputs, std::uint32_t count, std::size_t lane0, bool tones,
                        int liveness);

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

// A filter of a slice: its coefficients, states, lanes and live lanes.
struct FilterOf {
    const VF* c;
    VF* state;
    const FilterLanes* f;
    MF live;
};

// The state-variable step of a filter on its state-variable lanes: its output, the states s1
// and s2 moved on where live.
template <bool Ladders, Liveness L, bool LowOnly>
HWY_INLINE VF SvfOf(VF x, const FilterOf& o, VF& s1, VF& s2)
{
    const DF df;
    const lane::SvfStep<DF> step = lane::SvfTick(df, x, s1, s2, o.c[0], o.c[1], o.c[2]);
    VF y;
    if (LowOnly || o.f->lowOnly) {
        y = step.low;
    } else {
        const VF hp = lane::SvfHigh(x, o.c[3], step);
        y = hn::IfThenElse(o.f->band, step.band, step.low);
        y = hn::IfThenElse(o.f->high, hp, y);
        y = hn::IfThenElse(o.f->notch, hn::Add(hp, step.low), y);
    }
    if constexpr (Ladders) {
        const MF svfLive = Within<L>(o.f->svf, o.live);
        s1 = hn::IfThenElse(svfLive, step.next1, s1);
        s2 = hn::IfThenElse(svfLive, step.next2, s2);
    } else {
        s1 = Keep<L>(o.live, step.next1, s1);
        s2 = Keep<L>(o.live, step.next2, s2);
    }
    return y;
}

// A filter's ladder lanes before their run (LadderRuns), from its input and states.
HWY_INLINE void LadderOf(VF x, const FilterOf& o, lane::LadderLanes<DF>& v)
{
    v.x = x;
    v.driveGain = o.c[0];
    v.bias = o.c[1];
    v.tanhBias = o.c[2];
    v.h = o.c[3];
    v.feedback = o.c[4];
    v.outputCompensation = o.c[5];
    v.s1 = o.state[0];
    v.s2 = o.state[1];
    v.s3 = o.state[2];
    v.s4 = o.state[3];
}

// N filters' ladder lanes run (LadderRuns). Where the target's vectors hold two filters' lanes,
// each two filters run in one vector: every lane takes the same operations, in half the
// instructions.
template <int N>
KESTRUNE_BLOCK_INLINE void RunLadders(lane::LadderLanes<DF>* v)
{
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    if constexpr (N % 2 == 0) {
        using DW = hn::Twice<DF>;
        static_assert(hn::MaxLanes(DW()) == 2 * kLanes);
        const DW dw;
        const DF df;
        lane::LadderLanes<DW> w[N / 2];
        for (int k = 0; k < N / 2; ++k) {
            const lane::LadderLanes<DF>& lo = v[2 * k];
            const lane::LadderLanes<DF>& hi = v[2 * k + 1];
            const auto both = [&](VF lo, VF hi) HWY_ATTR { return hn::Combine(dw, hi, lo); };
            w[k].x = both(lo.x, hi.x);
            w[k].driveGain = both(lo.driveGain, hi.driveGain);
            w[k].bias = both(lo.bias, hi.bias);
            w[k].tanhBias = both(lo.tanhBias, hi.tanhBias);
            w[k].h = both(lo.h, hi.h);
            w[k].feedback = both(lo.feedback, hi.feedback);
            w[k].outputCompensation = both(lo.outputCompensation, hi.outputCompensation);
            w[k].s1 = both(lo.s1, hi.s1);
            w[k].s2 = both(lo.s2, hi.s2);
            w[k].s3 = both(lo.s3, hi.s3);
            w[k].s4 = both(lo.s4, hi.s4);
        }
        lane::LadderRuns<N / 2>(dw, w);
        // What LadderDone reads: the output and the states.
        for (int k = 0; k < N / 2; ++k) {
            const auto split = [&](hn::Vec<DW> wide, VF& lo, VF& hi) HWY_ATTR {
                lo = hn::LowerHalf(df, wide);
                hi = hn::UpperHalf(df, wide);
            };
            split(w[k].x, v[2 * k].x, v[2 * k + 1].x);
            split(w[k].s1, v[2 * k].s1, v[2 * k + 1].s1);
            split(w[k].s2, v[2 * k].s2, v[2 * k + 1].s2);
            split(w[k].s3, v[2 * k].s3, v[2 * k + 1].s3);
            split(w[k].s4, v[2 * k].s4, v[2 * k + 1].s4);
        }
        return;
    }
#endif
    lane::LadderRuns<N>(DF(), v);
}

// The ladder lanes' results after their run: states where live, output y on the ladder lanes.
template <Liveness L>
HWY_INLINE VF LadderDone(const FilterOf& o, const lane::LadderLanes<DF>& v, VF& s1, VF& s2, VF y)
{
    const MF ladderLive = Within<L>(o.f->ladder, o.live);
    s1 = hn::IfThenElse(ladderLive, v.s1, s1);
    s2 = hn::IfThenElse(ladderLive, v.s2, s2);
    o.state[2] = hn::IfThenElse(ladderLive, v.s3, o.state[2]);
    o.state[3] = hn::IfThenElse(ladderLive, v.s4, o.state[3]);
    return hn::IfThenElse(o.f->ladder, v.x, y);
}

// VoiceFilter::ProcessPair of steady filters: the state-variable step on the state-variable
// lanes, the ladder on the ladder lanes; states move only on live lanes. Without Ladders every
// lane is a state-variable one. One filter's values stay out of arrays, whose stores the compiler
// keeps (Filters runs several).
template <bool Ladders, Liveness L, bool LowOnly>
KESTRUNE_BLOCK_INLINE VF Filter(VF x, const FilterOf& o)
{
    VF s1 = o.state[0];
    VF s2 = o.state[1];
    VF y = x;
    if (!Ladders || o.f->anySvf)
        y = SvfOf<Ladders, L, LowOnly>(x, o, s1, s2);
    if constexpr (Ladders) {
        if (o.f->anyLadder) {
            lane::LadderLanes<DF> v;
            LadderOf(x, o, v);
            lane::LadderRuns<1>(DF(), &v);
            y = LadderDone<L>(o, v, s1, s2, y);
        }
    }
    o.state[0] = s1;
    o.state[1] = s2;
    return y;
}

// N independent filters (Filter) side by side, their ladders stage by stage (LadderRuns), each
// filter's results those it has alone.
template <bool Ladders, Liveness L, bool LowOnly, int N>
KESTRUNE_BLOCK_INLINE void Filters(VF* x, const FilterOf* of)
{
    if constexpr (N == 1) {
        x[0] = Filter<Ladders, L, LowOnly>(x[0], of[0]);
    } else {
        VF y[N], s1[N], s2[N];
        for (int i = 0; i < N; ++i) {
            s1[i] = of[i].state[0];
            s2[i] = of[i].state[1];
            y[i] = x[i];
            if (!Ladders || of[i].f->anySvf)
                y[i] = SvfOf<Ladders, L, LowOnly>(x[i], of[i], s1[i], s2[i]);
        }
        if constexpr (Ladders) {
            // Every filter's ladder lanes side by side, those of a filter without any as well:
            // lanes are independent, and their results are dropped. One build of the ladder
            // serves every mix of filters.
            bool anyLadder = false;
            for (int i = 0; i < N; ++i)
                anyLadder = anyLadder || of[i].f->anyLadder;
            if (anyLadder) {
                lane::LadderLanes<DF> v[N];
                for (int i = 0; i < N; ++i)
                    LadderOf(x[i], of[i], v[i]);
                RunLadders<N>(v);
                for (int i = 0; i < N; ++i)
                    if (of[i].f->anyLadder)
                        y[i] = LadderDone<L>(of[i], v[i], s1[i], s2[i], y[i]);
            }
        }
        for (int i = 0; i < N; ++i) {
            of[i].state[0] = s1[i];
            of[i].state[1] = s2[i];
            x[i] = y[i];
        }
    }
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
// ones, compiled apart again; so are slices with a layer filter switched off (Offs). The slice
// moves on one sample at a time (Step), so that two slices' recursions can share one sample loop
// (RunSlicePair); its states live in registers.
template <bool Ladders, bool Tones, Liveness L, bool Plain = false, bool Offs = false>
class Slice {
public:
    static constexpr std::size_t kWidth = hn::MaxLanes(DF());
    // `driven` holds kMaxRun * kWidth floats for the classic drive run ahead.
    HWY_INLINE Slice(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool anyOscillators,
                     const float (*oscillators)[kLanes], float* driven)
        : g_(g), lane0_(lane0), oscillators_(oscillators), driven_(driven)
    {
        const DF df;
        const DI di;
        classicOn_ = Mask(g.classicDriveOn);
        classicGain_ = Load(g.classicDriveGain);
        classicTanh_ = Load(g.classicDriveTanh);
        preFilterGain_ = Load(g.preFilterGain);
        layerOn_ = Mask(g.layerDriveOn);
        layerGain_ = Load(g.layerDriveGain);
        layerTanh_ = Load(g.layerDriveTanh);
        anyClassicDrive_ = !hn::AllFalse(df, classicOn_);
        anyLayerDrive_ = !hn::AllFalse(df, layerOn_);
        toneOn_ = Mask(g.toneOn);
        toneCoefficient_ = Load(g.toneCoefficient);
        toneGain_ = Load(g.toneGain);
        toneLow_ = Load(g.toneLow);
        mainOut_ = Outputs<false>(g.mainOutput + lane0);
        layerOut_ = Outputs<Offs>(g.layerOutput + lane0);
        level_ = Load(g.level);
        hold_ = Load(g.hold);
        holdOn_ = Mask(g.holdOn);
        end_ = hn::Load(di, g.end + lane0);
        MoveStates<true>(std::make_index_sequence<4>{});
        classic_ = Plain || g.classicStage;
        stripFirst_ = Offs && classic_ && g.stripFirst;
        oscillatorsHere_ = Mask(g.oscillatorsHere);
        oscillatorLanes_ = anyOscillators && !hn::AllFalse(df, oscillatorsHere_);
        allOscillators_ = Plain || (oscillatorLanes_ && hn::AllTrue(df, oscillatorsHere_));
        anyHold_ = !hn::AllFalse(df, holdOn_);
        // Each lane's voice's unison level.
        HWY_ALIGN float unisonLevels[kLanes];
        for (int lane = 0; lane < kLanes; ++lane)
            unisonLevels[lane] = g.unisonLevel[lane / 2];
        unisonLevel_ = hn::Load(df, unisonLevels + lane0);
        FirstCoefficients<Ladders>(g.mainCoefficients[0], lane0, mainCoefficients_);
        FirstCoefficients<Ladders>(g.layerCoefficients[0], lane0, layerCoefficients_);
        // A classic drive runs over the whole run ahead of the filters: its divisions lie on no
        // recursion, and apart from the filters' loop the processor overlaps many samples of them.
        driveAhead_ = classic_ && anyClassicDrive_ && !stripFirst_;
        if (driveAhead_)
            for (std::uint32_t j = 0; j < count; ++j)
                hn::Store(ClassicDrive(Input(j)), df, driven_ + j * kWidth);
        live_ = hn::RebindMask(df, hn::Lt(hn::Zero(di), end_));
    }

    // Samples 0 .. count-1 of several slices in one sample loop, their filters side by side
    // (Filters), into `signal` and `wet`; the states of the live lanes move on and go back into
    // the groups. The slices are named one by one, not through an array of them, and their values
    // are indexed by constants: either would keep them out of registers. The slices all run the
    // classic stage or none does (a pair's groups run the same slot), which is chosen once,
    // outside the loop; a build for slices that differ would add its own copies of the filters.
    template <bool Stagger = true, class... S>
    static HWY_INLINE void Run(std::uint32_t count, S&... slices)
    {
        const auto seq = std::index_sequence_for<S...>{};
        if constexpr (Offs) {
            // The groups of a pair run their strips first both or neither (the dispatch's rule).
            if ((slices.stripFirst_ && ...)) {
                for (std::uint32_t j = 0; j < count; ++j)
                    (slices.StepStripFirst(j), ...);
                (slices.Finish(), ...);
                return;
            }
        }
        if (Plain || (slices.classic_ && ...)) {
            // Staggered where both filters run ladder lanes: the ladders of a sample's filters
            // all run side by side (Filters), so one filter's alone would run them for both.
            bool staggered = false;
            if constexpr (Ladders && !Offs && Stagger) {
                staggered = (slices.mainOut_.anyLadder || ...) && (slices.layerOut_.anyLadder || ...);
                if (staggered)
                    Staggered(seq, count, slices...);
            }
            if (!staggered)
                for (std::uint32_t j = 0; j < count; ++j)
                    StepsOf<true>(seq, j, slices...);
        } else {
            for (std::uint32_t j = 0; j < count; ++j)
                StepsOf<false>(seq, j, slices...);
        }
        (slices.Finish(), ...);
    }

private:
    // The classic stage's filters of sample j + 1 beside the layer filters of sample j: a
    // ladder's sample is too long a chain for the processor to overlap it with the next one's
    // by itself, and the classic filter's next sample does not wait for the layer's.
    template <std::size_t... I, class... S>
    static HWY_INLINE void Staggered(std::index_sequence<I...>, std::uint32_t count, S&... slices)
    {
        constexpr int kN = static_cast<int>(sizeof...(S));
        if (count == 0)
            return;
        VF x[kN] = {slices.template Begin<true>(0)...};
        {
            const FilterOf main[kN] = {slices.MainFilter(0)...};
            Filters<Ladders, L, Plain, kN>(x, main);
        }
        for (std::uint32_t j = 0; j + 1 < count; ++j) {
            // Sample j's layer filters and liveness, taken before Begin moves the liveness on.
            const MF live[kN] = {slices.live_...};
            FilterOf both[2 * kN] = {slices.LayerFilter(j)...};
            VF in[2 * kN] = {x[I]..., slices.template Begin<true>(j + 1)...};
            ((both[kN + I] = slices.MainFilter(j + 1)), ...);
            Filters<Ladders, L, Plain, 2 * kN>(in, both);
            (slices.End(j, in[I], live[I]), ...);
            ((x[I] = in[kN + I]), ...);
        }
        const FilterOf layer[kN] = {slices.LayerFilter(count - 1)...};
        Filters<Ladders, L, Plain, kN>(x, layer);
        (slices.End(count - 1, x[I], slices.live_), ...);
    }

    // Sample j of the slices, with the classic stage or without.
    template <bool Classic, std::size_t... I, class... S>
    static HWY_INLINE void StepsOf(std::index_sequence<I...>, std::uint32_t j, S&... slices)
    {
        constexpr int kN = static_cast<int>(sizeof...(S));
        if constexpr (kN == 1) {
            (slices.template StepAlone<Classic>(j), ...);
            return;
        }
        VF x[kN] = {slices.template Begin<Classic>(j)...};
        if constexpr (Classic) {
            const FilterOf main[kN] = {slices.MainFilter(j)...};
            Filters<Ladders, L, Plain, kN>(x, main);
        }
        if constexpr (Offs) {
            ((x[I] = slices.LayerAlone(j, x[I])), ...);
        } else {
            const FilterOf layer[kN] = {slices.LayerFilter(j)...};
            Filters<Ladders, L, Plain, kN>(x, layer);
        }
        (slices.End(j, x[I], slices.live_), ...);
    }

    // The liveness at sample j and the classic stage's input (`signal` without the stage).
    template <bool Classic>
    HWY_INLINE VF Begin(std::uint32_t j)
    {
        MoveLiveness(j);
        if constexpr (!Classic)
            return Load(g_.signal[j]);
        return driveAhead_ ? hn::Load(DF(), driven_ + j * kWidth) : Input(j);
    }

    HWY_INLINE void MoveLiveness(std::uint32_t j)
    {
        if constexpr (L == Liveness::kMoving)
            live_ = hn::RebindMask(DF(), hn::Lt(hn::Set(DI(), static_cast<std::int32_t>(j)), end_));
    }

    // Sample j of a slice alone, its value held in no array: the compiler keeps the stores of
    // the one the slices share (a store and a register move more a filter step).
    template <bool Classic>
    HWY_INLINE void StepAlone(std::uint32_t j)
    {
        VF x = Begin<Classic>(j);
        if constexpr (Classic)
            x = MainAlone(j, x);
        End(j, LayerAlone(j, x), live_);
    }

    // Sample j of a slice whose strip runs before the classic stage: the strip's output times
    // the pre-filter gain, plus zero, through the classic drive and filter.
    HWY_INLINE void StepStripFirst(std::uint32_t j)
    {
        const DF df;
        MoveLiveness(j);
        VF x = Strip(j, LayerAlone(j, Input(j)), live_);
        hn::Store(x, df, g_.strip[j] + lane0_);
        x = hn::Add(hn::Mul(x, preFilterGain_), hn::Zero(df));
        if (anyClassicDrive_)
            x = ClassicDrive(x);
        hn::Store(MainAlone(j, x), df, g_.signal[j] + lane0_);
    }

    HWY_INLINE VF ClassicDrive(VF x) const
    {
        return hn::IfThenElse(classicOn_, lane::DriveShape(DF(), x, classicGain_, classicTanh_), x);
    }

    // The filters' states from the group (In) or back into it, one by one: a loop over them is
    // taken for a copy of the block, through the stack, where the states are in registers.
    template <bool In, std::size_t... K>
    HWY_INLINE void MoveStates(std::index_sequence<K...>)
    {
        if constexpr (In)
            ((mainState_[K] = Load(g_.mainState[K]), layerState_[K] = Load(g_.layerState[K])), ...);
        else
            ((hn::Store(mainState_[K], DF(), g_.mainState[K] + lane0_),
              hn::Store(layerState_[K], DF(), g_.layerState[K] + lane0_)),
             ...);
    }

    // The states back into the group.
    HWY_INLINE void Finish()
    {
        const DF df;
        hn::Store(toneLow_, df, g_.toneLow + lane0_);
        MoveStates<false>(std::make_index_sequence<4>{});
    }

    // The classic and the layer filter at sample j, with their coefficients of that sample.
    HWY_INLINE FilterOf MainFilter(std::uint32_t j)
    {
        LoadCoefficients<Ladders>(g_.mainCoefficients[j], lane0_, g_.mainSet[j], mainCoefficients_);
        return {mainCoefficients_, mainState_, &mainOut_, live_};
    }
    static HWY_INLINE VF FilterAlone(VF x, const FilterOf& of) { return Filter<Ladders, L, Plain>(x, of); }
    HWY_INLINE VF MainAlone(std::uint32_t j, VF x) { return FilterAlone(x, MainFilter(j)); }
    HWY_INLINE FilterOf LayerFilter(std::uint32_t j)
    {
        LoadCoefficients<Ladders>(g_.layerCoefficients[j], lane0_, g_.layerSet[j], layerCoefficients_);
        return {layerCoefficients_, layerState_, &layerOut_, live_};
    }
    // The layer filter of a slice alone; where some lanes have it switched off (Offs), those pass
    // their input and keep their states, as the voice skips the filter.
    HWY_INLINE VF LayerAlone(std::uint32_t j, VF x)
    {
        const FilterOf layer = LayerFilter(j);
        if constexpr (!Offs) {
            return FilterAlone(x, layer);
        } else {
            if (layerOut_.allOff)
                return x;
            if (!layerOut_.anyOff)
                return FilterAlone(x, layer);
            const VF kept[4] = {layerState_[0], layerState_[1], layerState_[2], layerState_[3]};
            const VF y = FilterAlone(x, layer);
            for (int k = 0; k < 4; ++k)
                layerState_[k] = hn::IfThenElse(layerOut_.off, kept[k], layerState_[k]);
            return hn::IfThenElse(layerOut_.off, x, y);
        }
    }

    // The tone tilt, the layer drive and the level of the filters' output x at sample j, whose
    // live lanes are `live`, into `signal`.
    HWY_INLINE void End(std::uint32_t j, VF x, MF live) { hn::Store(Strip(j, x, live), DF(), g_.signal[j] + lane0_); }

    // The strip after the layer filter: its wet output stored, its output (held level or wet) returned.
    HWY_INLINE VF Strip(std::uint32_t j, VF x, MF live)
    {
        const DF df;
        if constexpr (Tones) {
            // The tone tilt: a one-pole low band, the rest tilted around it.
            const VF low = hn::Add(toneLow_, hn::Mul(hn::Sub(x, toneLow_), toneCoefficient_));
            toneLow_ = hn::IfThenElse(Within<L>(toneOn_, live), low, toneLow_);
            x = hn::IfThenElse(toneOn_, hn::Add(low, hn::Mul(toneGain_, hn::Sub(x, low))), x);
        }
        if (anyLayerDrive_)
            x = hn::IfThenElse(layerOn_, lane::DriveShape(df, x, layerGain_, layerTanh_), x);
        const VF scaled = hn::Mul(x, level_);
        const VF wet = hn::Mul(scaled, Load(g_.layerEnvelope[j]));
        hn::Store(wet, df, g_.wet[j] + lane0_);
        return anyHold_ ? hn::IfThenElse(holdOn_, hn::Mul(scaled, hold_), wet) : wet;
    }

    HWY_INLINE VF Load(const float* p) const { return hn::Load(DF(), p + lane0_); }
    HWY_INLINE MF Mask(const std::int32_t* p) const
    {
        const DI di;
        return hn::RebindMask(DF(), hn::Ne(hn::Load(di, p + lane0_), hn::Zero(di)));
    }

    // The classic stage's input at sample j.
    HWY_INLINE VF Input(std::uint32_t j) const
    {
        const DF df;
        VF x;
        if (allOscillators_) {
            // Each voice's sample into its left and right lanes, panned, with its noise.
            const VF panned = hn::Add(hn::Zero(df), hn::Mul(Load(oscillators_[j]), Load(g_.panGain[j])));
            x = hn::Mul(hn::Add(panned, Load(g_.noise[j])), unisonLevel_);
        } else {
            x = Load(g_.signal[j]);
            if (oscillatorLanes_) {
                const VF panned = hn::Add(hn::Zero(df), hn::Mul(Load(oscillators_[j]), Load(g_.panGain[j])));
                x = hn::IfThenElse(oscillatorsHere_, hn::Mul(hn::Add(panned, Load(g_.noise[j])), unisonLevel_), x);
            }
        }
        return x;
    }

    VoiceLaneGroup& g_;
    std::size_t lane0_;
    const float (*oscillators_)[kLanes];
    float* driven_;
    MF classicOn_, layerOn_, toneOn_, holdOn_, oscillatorsHere_, live_;
    VF layerGain_, layerTanh_, toneCoefficient_, toneGain_, toneLow_, level_, hold_, unisonLevel_;
    VF classicGain_, classicTanh_, preFilterGain_;
    hn::Vec<DI> end_;
    FilterLanes mainOut_, layerOut_;
    VF mainState_[4], layerState_[4];
    VF mainCoefficients_[VoiceLaneGroup::kCoefficients];
    VF layerCoefficients_[VoiceLaneGroup::kCoefficients];
    bool anyLayerDrive_, anyClassicDrive_, classic_, stripFirst_, oscillatorLanes_, allOscillators_, anyHold_,
        driveAhead_;
};

template <bool Ladders, bool Tones, Liveness L, bool Plain = false, bool Offs = false>
void RunSlice(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool anyOscillators,
              const float (*oscillators)[kLanes])
{
    using S = Slice<Ladders, Tones, L, Plain, Offs>;
    HWY_ALIGN float driven[kMaxRun * S::kWidth];
    S slice(g, count, lane0, anyOscillators, oscillators, driven);
    S::Run(count, slice);
}

// A classic slice whose lanes all play their oscillators here through two low-pass filters. A
// lane that renders nothing of the run counts as one: its states stay, and nothing reads its output.
HWY_INLINE bool PlainSlice(const VoiceLaneGroup& g, std::size_t lane0, bool anyOscillators)
{
    const DI di;
    const auto zero = [&](const std::int32_t* p) HWY_ATTR { return hn::Eq(hn::Load(di, p + lane0), hn::Zero(di)); };
    const auto silent = hn::Lt(hn::Load(di, g.end + lane0), hn::Set(di, 1));
    return g.classicStage && !g.stripFirst && anyOscillators &&
           hn::AllFalse(di, hn::AndNot(silent, zero(g.oscillatorsHere))) && hn::AllTrue(di, zero(g.mainOutput)) &&
           hn::AllTrue(di, zero(g.layerOutput));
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

// A slice with a layer filter switched off, or whose strip runs first, takes one build that
// serves every liveness, which keeps the units' compile short.
template <bool Ladders, bool Tones>
void RunSliceOf(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool anyOscillators,
                const float (*oscillators)[kLanes])
{
    if (!Ladders && PlainSlice(g, lane0, anyOscillators))
        RunSliceLive<false, Tones, true>(g, count, lane0, anyOscillators, oscillators);
    else if (g.stripFirst || AnyLayerFilterOff(g, lane0))
        RunSlice<Ladders, Tones, Liveness::kMoving, false, true>(g, count, lane0, anyOscillators, oscillators);
    else
        RunSliceLive<Ladders, Tones, false>(g, count, lane0, anyOscillators, oscillators);
}

// The liveness that covers both: a wider one gives a lane the same results as its own.
HWY_INLINE Liveness Wider(Liveness a, Liveness b) { return a > b ? a : b; }

// Two groups' slices at lane0 in one sample loop: their recursions are independent, and the
// processor overlaps the two chains of a sample where it cannot overlap two runs one after the
// other. The slice kind is the wider of the two (ladders and tone tilts on, the wider liveness),
// which gives each lane the results of its own kind.
template <bool Ladders, bool Tones, Liveness L, bool Plain>
void RunSlicePair(const SliceInput& a, const SliceInput& b, std::uint32_t count, std::size_t lane0)
{
    using S = Slice<Ladders, Tones, L, Plain>;
    HWY_ALIGN float drivenA[kMaxRun * S::kWidth];
    HWY_ALIGN float drivenB[kMaxRun * S::kWidth];
    S first(a.g, count, lane0, a.anyOscillators, a.oscillators, drivenA);
    S second(b.g, count, lane0, b.anyOscillators, b.oscillators, drivenB);
    S::Run(count, first, second);
}

// Four groups' slices at lane0 in one sample loop, as RunSlicePair's two: for groups whose ladder
// lanes are the classic filter's only, so the layer filters need no staggering.
template <bool Tones, Liveness L>
void RunLadderSlices4(const SliceInput* const* in, std::uint32_t count, std::size_t lane0)
{
    using S = Slice<true, Tones, L>;
    HWY_ALIGN float driven[4][kMaxRun * S::kWidth];
    S a(in[0]->g, count, lane0, in[0]->anyOscillators, in[0]->oscillators, driven[0]);
    S b(in[1]->g, count, lane0, in[1]->anyOscillators, in[1]->oscillators, driven[1]);
    S c(in[2]->g, count, lane0, in[2]->anyOscillators, in[2]->oscillators, driven[2]);
    S d(in[3]->g, count, lane0, in[3]->anyOscillators, in[3]->oscillators, driven[3]);
    S::template Run<false>(count, a, b, c, d);
}

template <bool Ladders, bool Tones, bool Plain>
void RunSlicePairLive(const SliceInput& a, const SliceInput& b, std::uint32_t count, std::size_t lane0,
                      Liveness liveness)
{
    constexpr auto kAll = Liveness::kAll, kFixed = Liveness::kFixed, kMoving = Liveness::kMoving;
    switch (liveness) {
    case kAll: RunSlicePair<Ladders, Tones, kAll, Plain>(a, b, count, lane0); break;
    case kFixed: RunSlicePair<Ladders, Tones, kFixed, Plain>(a, b, count, lane0); break;
    case kMoving: RunSlicePair<Ladders, Tones, kMoving, Plain>(a, b, count, lane0); break;
    }
}
} // namespace
} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif // KESTRUNE_VOICE_LANE_SLICES_INL_H_
