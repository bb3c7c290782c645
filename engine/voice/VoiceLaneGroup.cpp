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

// The per-voice sample of the classic oscillators of a single unison voice (RenderClassicOscillators
// then Advance), for samples 0 .. count-1, into each voice's two lanes of `out`.
void Oscillators(VoiceLaneGroup& g, std::uint32_t count, float (*out)[kLanes])
{
    const DD d;
    const DO df;
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(d));
    for (std::uint32_t first = 0; first < 4; first += n) {
        const auto load = [&](const float* p) HWY_ATTR { return hn::Load(df, p + first); };
        const auto mask = [&](const std::int32_t* p) HWY_ATTR {
            return hn::RebindMask(df, hn::Ne(hn::Load(hn::RebindToSigned<DO>(), p + first), hn::Zero(hn::RebindToSigned<DO>())));
        };
        const auto width1 = hn::Load(d, g.pulseWidth1 + first);
        const auto width2 = hn::Load(d, g.pulseWidth2 + first);
        auto phase1 = hn::Load(d, g.phase1 + first);
        auto phase2 = hn::Load(d, g.phase2 + first);
        auto triangle1 = load(g.triangle1);
        auto triangle2 = load(g.triangle2);
        const auto sawWeight = load(g.sawWeight), sineWeight = load(g.sineWeight);
        const auto squareWeight = load(g.squareWeight), triangleWeight = load(g.triangleWeight);
        const auto normaliser = load(g.normaliser), osc1Level = load(g.osc1Level);
        const auto level2 = load(g.level2), centreGain = load(g.centreGain);
        const auto sawOn = mask(g.sawOn), sineOn = mask(g.sineOn);
        const auto osc2SawMask = mask(g.osc2Saw), osc2PulseMask = mask(g.osc2Pulse);
        const auto osc2TriangleMask = mask(g.osc2Triangle), osc2SineMask = mask(g.osc2Sine);
        // Whether any lane needs a part at all: the rest of the lanes discard it anyway.
        const bool saw = !hn::AllFalse(df, sawOn), sine = !hn::AllFalse(df, sineOn);
        const bool osc2Saw = !hn::AllFalse(df, osc2SawMask), osc2Pulse = !hn::AllFalse(df, osc2PulseMask);
        const bool osc2Triangle = !hn::AllFalse(df, osc2TriangleMask), osc2Sine = !hn::AllFalse(df, osc2SineMask);
        const bool osc2 = osc2Saw || osc2Pulse || osc2Triangle || osc2Sine;
        HWY_ALIGN double voiceEnd[4];
        HWY_ALIGN float voiceEndF[4];
        for (int v = 0; v < 4; ++v) {
            voiceEnd[v] = static_cast<double>(g.voiceEnd[v]);
            voiceEndF[v] = static_cast<float>(g.voiceEnd[v]);
        }
        const auto end = hn::Load(d, voiceEnd + first);
        const auto endF = hn::Load(df, voiceEndF + first);

        for (std::uint32_t j = 0; j < count; ++j) {
            const auto increment1 = hn::Load(d, g.increment1[j] + first);
            const auto increment2 = hn::Load(d, g.increment2[j] + first);
            const auto live = hn::Lt(hn::Set(d, static_cast<double>(j)), end);
            const auto alive = hn::Lt(hn::Set(df, static_cast<float>(j)), endF);

            auto s = hn::Zero(df);
            const auto blep1 = lane::PolyBlep(d, phase1, increment1);
            if (saw)
                s = hn::IfThenElse(sawOn, hn::Add(s, hn::Mul(lane::Saw(d, phase1, blep1), sawWeight)), s);
            if (sine)
                s = hn::IfThenElse(sineOn, hn::Add(s, hn::Mul(lane::Sine(d, phase1), sineWeight)), s);
            const auto pulse1 = lane::Pulse(d, phase1, increment1, width1, blep1);
            s = hn::Add(s, hn::Mul(pulse1, squareWeight));
            auto moved1 = triangle1;
            s = hn::Add(s, hn::Mul(lane::TriangleFrom(d, increment1, pulse1, moved1), triangleWeight));
            triangle1 = hn::IfThenElse(alive, moved1, triangle1);
            s = hn::Mul(hn::Mul(s, normaliser), osc1Level);

            if (osc2) {
                const auto blep2 = lane::PolyBlep(d, phase2, increment2);
                if (osc2Saw)
                    s = hn::IfThenElse(osc2SawMask, hn::Add(s, hn::Mul(lane::Saw(d, phase2, blep2), level2)), s);
                if (osc2Pulse || osc2Triangle) {
                    const auto pulse2 = lane::Pulse(d, phase2, increment2, width2, blep2);
                    s = hn::IfThenElse(osc2PulseMask, hn::Add(s, hn::Mul(pulse2, level2)), s);
                    if (osc2Triangle) {
                        auto moved2 = triangle2;
                        const auto t2 = lane::TriangleFrom(d, increment2, pulse2, moved2);
                        triangle2 = hn::IfThenElse(hn::And(alive, osc2TriangleMask), moved2, triangle2);
                        s = hn::IfThenElse(osc2TriangleMask, hn::Add(s, hn::Mul(t2, level2)), s);
                    }
                }
                if (osc2Sine)
                    s = hn::IfThenElse(osc2SineMask, hn::Add(s, hn::Mul(lane::Sine(d, phase2), level2)), s);
            }
            s = hn::Mul(s, centreGain);
            phase1 = hn::IfThenElse(live, lane::Advance(d, phase1, increment1), phase1);
            phase2 = hn::IfThenElse(live, lane::Advance(d, phase2, increment2), phase2);

            HWY_ALIGN float voices[4];
            hn::Store(s, df, voices);
            for (std::uint32_t v = 0; v < n; ++v)
                out[j][2 * (first + v)] = out[j][2 * (first + v) + 1] = voices[v];
        }
        hn::Store(phase1, d, g.phase1 + first);
        hn::Store(phase2, d, g.phase2 + first);
        hn::Store(triangle1, df, g.triangle1 + first);
        hn::Store(triangle2, df, g.triangle2 + first);
    }
}

struct FilterLanes {
    MF band, high, notch; // state-variable output selections by lane
    MF ladder;            // ladder lanes
    bool anySvf, anyLadder;
};

FilterLanes Outputs(const std::int32_t* output)
{
    const DF df;
    const DI di;
    const auto o = hn::Load(di, output);
    const auto is = [&](int response) HWY_ATTR { return hn::RebindMask(df, hn::Eq(o, hn::Set(di, response))); };
    FilterLanes f{is(1), is(2), is(3), is(VoiceLaneGroup::kLadderOutput), false, false};
    f.anyLadder = !hn::AllFalse(df, f.ladder);
    f.anySvf = !hn::AllTrue(df, f.ladder);
    return f;
}

// VoiceFilter::ProcessPair of steady filters: the state-variable step on the state-variable
// lanes, the ladder on the ladder lanes; states move only on live lanes. Without Ladders every
// lane is a state-variable one.
template <bool Ladders>
HWY_INLINE VF Filter(VF x, const VF (&c)[VoiceLaneGroup::kCoefficients], VF (&state)[4], const FilterLanes& f,
                     MF live)
{
    const DF df;
    VF s1 = state[0];
    VF s2 = state[1];
    VF y = x;
    if (!Ladders || f.anySvf) {
        const lane::SvfStep<DF> step = lane::SvfTick(df, x, s1, s2, c[0], c[1], c[2]);
        const MF svfLive = Ladders ? hn::AndNot(f.ladder, live) : live;
        const VF hp = lane::SvfHigh(x, c[3], step);
        y = hn::IfThenElse(f.band, step.band, step.low);
        y = hn::IfThenElse(f.high, hp, y);
        y = hn::IfThenElse(f.notch, hn::Add(hp, step.low), y);
        s1 = hn::IfThenElse(svfLive, step.next1, s1);
        s2 = hn::IfThenElse(svfLive, step.next2, s2);
    }
    if (Ladders && f.anyLadder) {
        lane::LadderLanes<DF> v{x, c[0], c[1], c[2], c[3], c[4], c[5], state[0], state[1], state[2], state[3]};
        lane::LadderRun(df, v);
        const MF ladderLive = hn::And(f.ladder, live);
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

// Coefficient rows into the registers the filters read: row 0 whole, a later row only for the
// voices whose bit is set (the others keep theirs). `voiceBits` holds each lane's voice bit.
template <bool Ladders>
HWY_INLINE void LoadCoefficients(const float (*rows)[kLanes], std::size_t lane0, std::uint32_t j, std::uint8_t set,
                                 hn::Vec<DI> voiceBits, VF (&c)[VoiceLaneGroup::kCoefficients])
{
    const DF df;
    const DI di;
    constexpr int kRows = Ladders ? VoiceLaneGroup::kCoefficients : 4;
    if (j == 0) {
        for (int k = 0; k < kRows; ++k)
            c[k] = hn::Load(df, rows[k] + lane0);
        return;
    }
    if (set == 0)
        return;
    const MF mask = hn::RebindMask(df, hn::Ne(hn::And(hn::Set(di, set), voiceBits), hn::Zero(di)));
    for (int k = 0; k < kRows; ++k)
        c[k] = hn::IfThenElse(mask, hn::Load(df, rows[k] + lane0), c[k]);
}

// Lanes lane0 .. lane0 + Lanes(DF) - 1 of the run, compiled apart for groups with and without
// ladder lanes and tone tilts so that the common group pays for neither. Groups of other sources
// than the classic one skip its stages. `oscillators` holds the oscillators' samples when
// anyOscillators.
template <bool Ladders, bool Tones>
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
    const bool classic = g.classicStage;
    const MF oscillatorsHere = mask(g.oscillatorsHere);
    const bool oscillatorLanes = anyOscillators && !hn::AllFalse(df, oscillatorsHere);
    // Each lane's voice bit, and its voice's unison level.
    HWY_ALIGN std::int32_t bits[kLanes];
    HWY_ALIGN float unisonLevels[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        bits[lane] = 1 << (lane / 2);
        unisonLevels[lane] = g.unisonLevel[lane / 2];
    }
    const auto voiceBits = hn::Load(di, bits + lane0);
    const VF unisonLevel = hn::Load(df, unisonLevels + lane0);
    VF mainCoefficients[VoiceLaneGroup::kCoefficients];
    VF layerCoefficients[VoiceLaneGroup::kCoefficients];
    for (int k = 0; k < VoiceLaneGroup::kCoefficients; ++k)
        mainCoefficients[k] = layerCoefficients[k] = hn::Zero(df);
    for (std::uint32_t j = 0; j < count; ++j) {
        const MF live = hn::RebindMask(df, hn::Lt(hn::Set(di, static_cast<std::int32_t>(j)), end));
        VF x = load(g.signal[j]);
        if (classic) {
            if (oscillatorLanes) {
                // Each voice's sample into its left and right lanes, panned, with its noise.
                const VF panned = hn::Add(hn::Zero(df), hn::Mul(load(oscillators[j]), load(g.panGain[j])));
                x = hn::IfThenElse(oscillatorsHere, hn::Mul(hn::Add(panned, load(g.noise[j])), unisonLevel), x);
            }
            if (anyClassicDrive)
                x = hn::IfThenElse(classicOn, lane::DriveShape(df, x, classicGain, classicTanh), x);
            LoadCoefficients<Ladders>(g.mainCoefficients[j], lane0, j, g.mainSet[j], voiceBits, mainCoefficients);
            x = Filter<Ladders>(x, mainCoefficients, mainState, mainOut, live);
        }
        LoadCoefficients<Ladders>(g.layerCoefficients[j], lane0, j, g.layerSet[j], voiceBits, layerCoefficients);
        x = Filter<Ladders>(x, layerCoefficients, layerState, layerOut, live);
        if constexpr (Tones) {
            // The tone tilt: a one-pole low band, the rest tilted around it.
            const VF low = hn::Add(toneLow, hn::Mul(hn::Sub(x, toneLow), toneCoefficient));
            toneLow = hn::IfThenElse(hn::And(toneOn, live), low, toneLow);
            x = hn::IfThenElse(toneOn, hn::Add(low, hn::Mul(toneGain, hn::Sub(x, low))), x);
        }
        if (anyLayerDrive)
            x = hn::IfThenElse(layerOn, lane::DriveShape(df, x, layerGain, layerTanh), x);
        const VF scaled = hn::Mul(x, level);
        const VF wet = hn::Mul(scaled, load(g.layerEnvelope[j]));
        hn::Store(wet, df, g.wet[j] + lane0);
        hn::Store(hn::IfThenElse(holdOn, hn::Mul(scaled, hold), wet), df, g.signal[j] + lane0);
    }
    hn::Store(toneLow, df, g.toneLow + lane0);
    for (int k = 0; k < 4; ++k) {
        hn::Store(mainState[k], df, g.mainState[k] + lane0);
        hn::Store(layerState[k], df, g.layerState[k] + lane0);
    }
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
    if (oscillators)
        Oscillators(g, count, samples);
    const std::size_t n = hn::Lanes(DF());
    for (std::size_t lane0 = 0; lane0 < static_cast<std::size_t>(kLanes); lane0 += n) {
        if (ladders)
            tones ? RunSlice<true, true>(g, count, lane0, oscillators, samples)
                  : RunSlice<true, false>(g, count, lane0, oscillators, samples);
        else
            tones ? RunSlice<false, true>(g, count, lane0, oscillators, samples)
                  : RunSlice<false, false>(g, count, lane0, oscillators, samples);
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
