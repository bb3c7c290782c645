#include "engine/voice/VoiceLaneGroup.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/VoiceLaneGroup.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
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

struct FilterLanes {
    MF band, high, notch; // state-variable output selections by lane
    MF ladder, svf;       // ladder lanes and state-variable lanes
    bool anySvf, anyLadder;
    bool lowOnly; // every lane a state-variable low pass
};

FilterLanes Outputs(const std::int32_t* output)
{
    const DF df;
    const DI di;
    const auto o = hn::Load(di, output);
    const auto is = [&](int response) HWY_ATTR { return hn::RebindMask(df, hn::Eq(o, hn::Set(di, response))); };
    FilterLanes f{is(1), is(2), is(3), is(VoiceLaneGroup::kLadderOutput), hn::Not(is(VoiceLaneGroup::kLadderOutput)),
                  false, false, false};
    f.anyLadder = !hn::AllFalse(df, f.ladder);
    f.anySvf = !hn::AllTrue(df, f.ladder);
    f.lowOnly = hn::AllTrue(df, is(0));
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
// ones, compiled apart again.
template <bool Ladders, bool Tones, Liveness L, bool Plain = false>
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
    const FilterLanes mainOut = Outputs(g.mainOutput + lane0);
    const FilterLanes layerOut = Outputs(g.layerOutput + lane0);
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
    switch (LivenessOf(g.end + lane0, static_cast<int>(hn::Lanes(DF())), count)) {
    case kAll: RunSlice<Ladders, Tones, kAll, Plain>(g, count, lane0, anyOscillators, oscillators); break;
    case kFixed: RunSlice<Ladders, Tones, kFixed, Plain>(g, count, lane0, anyOscillators, oscillators); break;
    case kMoving: RunSlice<Ladders, Tones, kMoving, Plain>(g, count, lane0, anyOscillators, oscillators); break;
    }
}

template <bool Ladders, bool Tones>
void RunSliceOf(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool anyOscillators,
                const float (*oscillators)[kLanes])
{
    if (!Ladders && PlainSlice(g, lane0, anyOscillators))
        RunSliceLive<false, Tones, true>(g, count, lane0, anyOscillators, oscillators);
    else
        RunSliceLive<Ladders, Tones, false>(g, count, lane0, anyOscillators, oscillators);
}

} // namespace

void RunVoiceLaneGroupImpl(VoiceLaneGroup& g, std::uint32_t count)
{
    bool ladders = false;
    bool tones = false;
    bool oscillators = false;
    for (int lane = 0; lane < kLanes; ++lane) {
        ladders = ladders || g.mainOutput[lane] == VoiceLaneGroup::kLadderOutput ||
                  g.layerOutput[lane] == VoiceLaneGroup::kLadderOutput;
        tones = tones || g.toneOn[lane] != 0;
        oscillators = oscillators || g.oscillatorsHere[lane] != 0;
    }
    oscillators = oscillators && g.classicStage;
    HWY_ALIGN float samples[kMaxRun][kLanes];
    if (oscillators) {
        switch (LivenessOf(g.voiceEnd, 4, count)) {
        case Liveness::kAll: Oscillators<Liveness::kAll>(g, count, samples); break;
        case Liveness::kFixed: Oscillators<Liveness::kFixed>(g, count, samples); break;
        case Liveness::kMoving: Oscillators<Liveness::kMoving>(g, count, samples); break;
        }
    }
    const std::size_t n = hn::Lanes(DF());
    for (std::size_t lane0 = 0; lane0 < static_cast<std::size_t>(kLanes); lane0 += n) {
        if (ladders)
            tones ? RunSliceOf<true, true>(g, count, lane0, oscillators, samples)
                  : RunSliceOf<true, false>(g, count, lane0, oscillators, samples);
        else
            tones ? RunSliceOf<false, true>(g, count, lane0, oscillators, samples)
                  : RunSliceOf<false, false>(g, count, lane0, oscillators, samples);
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RunVoiceLaneGroupImpl);

void RunVoiceLaneGroup(VoiceLaneGroup& g, std::uint32_t count)
{
    if (!g.svfBatch.Empty())
        g.svfBatch.Solve();
    HWY_DYNAMIC_DISPATCH(RunVoiceLaneGroupImpl)(g, count);
}

} // namespace kestrune::dsp
#endif
