#include "engine/voice/VoiceLaneGroup.h"

#include "engine/dsp/BlepLanes.h"
#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/SoftDrive.h"
#include "engine/dsp/VoiceFilter.h"

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>

namespace kestrune::dsp {

namespace {

using Float8 = float __attribute__((vector_size(32))); // __m256 as a lane type

// Each helper is the scalar expression of its namesake with every operation in the same order
// (no fused multiply-adds), so every lane rounds exactly as the scalar code does.

KESTRUNE_TARGET_AVX2 inline __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Select(__m256 mask, __m256 yes, __m256 no)
{
    return _mm256_blendv_ps(no, yes, mask);
}

// SoftDrive::Process on the lanes whose mask is set.
KESTRUNE_TARGET_AVX2 inline __m256 Drive(__m256 x, __m256 on, __m256 gain, __m256 tanhGain)
{
    return Select(on, DriveShape<Float8>(x, gain, tanhGain), x);
}

struct FilterLanes {
    __m256 band, high, notch; // state-variable output selections by lane
    __m256 ladder;            // ladder lanes
    bool anySvf, anyLadder;
};

// VoiceFilter::ProcessPair of steady filters: StateVariableFilter::ProcessOutput on the
// state-variable lanes, LadderFilter::Process on the ladder lanes; states move only on live lanes.
// Without Ladders every lane is a state-variable one.
template <bool Ladders>
KESTRUNE_TARGET_AVX2 inline __m256 Filter(__m256 x, const __m256 (&c)[VoiceLaneGroup::kCoefficients],
                                          __m256 (&state)[4], const FilterLanes& f, __m256 live)
{
    __m256 s1 = state[0];
    __m256 s2 = state[1];
    __m256 y = x;
    if (!Ladders || f.anySvf) {
        const auto step = svf::Tick(x, s1, s2, c[0], c[1], c[2]);
        const __m256 svfLive = Ladders ? _mm256_andnot_ps(f.ladder, live) : live;
        const __m256 hp = svf::High(x, c[3], step);
        y = Select(f.band, step.band, step.low);
        y = Select(f.high, hp, y);
        y = Select(f.notch, Add(hp, step.low), y);
        s1 = Select(svfLive, step.next1, s1);
        s2 = Select(svfLive, step.next2, s2);
    }
    if (Ladders && f.anyLadder) {
        ladder::Lanes<Float8> v{x, c[0], c[1], c[2], c[3], c[4], c[5], state[0], state[1], state[2], state[3]};
        ladder::Run(v);
        const __m256 ladderLive = _mm256_and_ps(f.ladder, live);
        s1 = Select(ladderLive, v.s1, s1);
        s2 = Select(ladderLive, v.s2, s2);
        state[2] = Select(ladderLive, v.s3, state[2]);
        state[3] = Select(ladderLive, v.s4, state[3]);
        y = Select(f.ladder, v.x, y);
    }
    state[0] = s1;
    state[1] = s2;
    return y;
}

KESTRUNE_TARGET_AVX2 inline __m256 Mask(const std::int32_t* lanes)
{
    return _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(lanes)));
}

KESTRUNE_TARGET_AVX2 inline FilterLanes Outputs(const std::int32_t* output)
{
    const __m256i o = _mm256_load_si256(reinterpret_cast<const __m256i*>(output));
    const auto is = [o](int response) KESTRUNE_TARGET_AVX2 {
        return _mm256_castsi256_ps(_mm256_cmpeq_epi32(o, _mm256_set1_epi32(response)));
    };
    FilterLanes f{is(1), is(2), is(3), is(4), false, false};
    f.anyLadder = _mm256_movemask_ps(f.ladder) != 0;
    f.anySvf = _mm256_movemask_ps(f.ladder) != 0xff;
    return f;
}

// Four voices' oscillators, one double lane each (BlepOscillator, PolyBlep, SineOfCycles).
KESTRUNE_TARGET_AVX2 inline __m256d D(double x) { return _mm256_set1_pd(x); }
KESTRUNE_TARGET_AVX2 inline __m256d Mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256d Add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256d Sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
KESTRUNE_TARGET_AVX2 inline __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_blendv_ps(no, yes, mask); }
KESTRUNE_TARGET_AVX2 inline __m128 Mask4(const std::int32_t* lanes)
{
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes)));
}

// The oscillator arithmetic of BlepLanes.h on four double lanes.
KESTRUNE_TARGET_AVX2 inline __m128 PolyBlep(__m256d t, __m256d dt) { return blep::PolyBlep(t, dt); }

KESTRUNE_TARGET_AVX2 inline __m128 Saw(__m256d phase, __m128 blep) { return blep::Saw(phase, blep); }

KESTRUNE_TARGET_AVX2 inline __m128 Pulse(__m256d phase, __m256d increment, __m256d width, __m128 blep)
{
    return blep::Pulse(phase, increment, width, blep);
}

KESTRUNE_TARGET_AVX2 inline __m128 Sine(__m256d cycles) { return blep::Sine(cycles); }

// The triangle's state moves only where `move` is set.
KESTRUNE_TARGET_AVX2 inline __m128 Triangle(__m256d increment, __m128 pulse, __m128& state, __m128 move)
{
    __m128 moved = state;
    const __m128 y = blep::TriangleFrom(increment, pulse, moved);
    state = Select(move, moved, state);
    return y;
}

// A mask of four double lanes as a mask of four float lanes.
KESTRUNE_TARGET_AVX2 inline __m128 Narrow(__m256d mask)
{
    const __m256i packed =
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return _mm_castsi128_ps(_mm256_castsi256_si128(packed));
}

struct OscillatorLanes {
    __m256d width1, width2, phase1, phase2;
    __m128 triangle1, triangle2;
    __m128 sawWeight, sineWeight, squareWeight, triangleWeight, sawOn, sineOn;
    __m128 normaliser, osc1Level, level2, centreGain;
    __m128 osc2SawMask, osc2PulseMask, osc2TriangleMask, osc2SineMask;
    __m256 unisonLevel;
    __m256i voiceEnd;
    // Whether any lane needs the part at all: the rest of the lanes discard it anyway.
    bool saw, sine, osc2, osc2Saw, osc2Pulse, osc2Triangle, osc2Sine;
};

// RenderClassicOscillators of one oversampled sample for a single unison voice, then Advance.
KESTRUNE_TARGET_AVX2 inline __m256 Oscillators(OscillatorLanes& o, const VoiceLaneGroup& g, std::uint32_t j)
{
    const __m256d increment1 = _mm256_load_pd(g.increment1[j]);
    const __m256d increment2 = _mm256_load_pd(g.increment2[j]);
    const __m256d live64 =
        _mm256_castsi256_pd(_mm256_cmpgt_epi64(o.voiceEnd, _mm256_set1_epi64x(static_cast<long long>(j))));
    const __m128 alive = Narrow(live64);

    __m128 s = _mm_setzero_ps();
    const __m128 blep1 = PolyBlep(o.phase1, increment1);
    if (o.saw)
        s = Select(o.sawOn, Add(s, Mul(Saw(o.phase1, blep1), o.sawWeight)), s);
    if (o.sine)
        s = Select(o.sineOn, Add(s, Mul(Sine(o.phase1), o.sineWeight)), s);
    const __m128 pulse1 = Pulse(o.phase1, increment1, o.width1, blep1);
    s = Add(s, Mul(pulse1, o.squareWeight));
    s = Add(s, Mul(Triangle(increment1, pulse1, o.triangle1, alive), o.triangleWeight));
    s = Mul(Mul(s, o.normaliser), o.osc1Level);

    if (o.osc2) {
        const __m128 blep2 = PolyBlep(o.phase2, increment2);
        if (o.osc2Saw)
            s = Select(o.osc2SawMask, Add(s, Mul(Saw(o.phase2, blep2), o.level2)), s);
        if (o.osc2Pulse || o.osc2Triangle) {
            const __m128 pulse2 = Pulse(o.phase2, increment2, o.width2, blep2);
            s = Select(o.osc2PulseMask, Add(s, Mul(pulse2, o.level2)), s);
            if (o.osc2Triangle) {
                const __m128 move = _mm_and_ps(alive, o.osc2TriangleMask);
                const __m128 triangle2 = Triangle(increment2, pulse2, o.triangle2, move);
                s = Select(o.osc2TriangleMask, Add(s, Mul(triangle2, o.level2)), s);
            }
        }
        if (o.osc2Sine)
            s = Select(o.osc2SineMask, Add(s, Mul(Sine(o.phase2), o.level2)), s);
    }
    s = Mul(s, o.centreGain);

    // blep::Advance with the processor's floor (one instruction in place of the portable three).
    const __m256d p1 = Add(o.phase1, increment1);
    const __m256d p2 = Add(o.phase2, increment2);
    o.phase1 = _mm256_blendv_pd(o.phase1, Sub(p1, _mm256_floor_pd(p1)), live64);
    o.phase2 = _mm256_blendv_pd(o.phase2, Sub(p2, _mm256_floor_pd(p2)), live64);

    // Each voice's sample into its left and right lanes, panned, with its noise.
    const __m256 pairs = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(s), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    const __m256 panned = Add(_mm256_setzero_ps(), Mul(pairs, _mm256_load_ps(g.panGain[j])));
    return Mul(Add(panned, _mm256_load_ps(g.noise[j])), o.unisonLevel);
}

// Coefficient rows into the registers the filters read: row 0 whole, a later row only for the
// voices whose bit is set (the others keep theirs).
template <bool Ladders>
KESTRUNE_TARGET_AVX2 inline void LoadCoefficients(const float (*rows)[VoiceLaneGroup::kLanes], std::uint32_t j,
                                                  std::uint8_t set, __m256 (&c)[VoiceLaneGroup::kCoefficients])
{
    constexpr int kRows = Ladders ? VoiceLaneGroup::kCoefficients : 4;
    if (j == 0) {
        for (int k = 0; k < kRows; ++k)
            c[k] = _mm256_load_ps(rows[k]);
        return;
    }
    if (set == 0)
        return;
    const __m256i bits = _mm256_and_si256(_mm256_set1_epi32(set), _mm256_setr_epi32(1, 1, 2, 2, 4, 4, 8, 8));
    const __m256 mask = _mm256_castsi256_ps(_mm256_cmpgt_epi32(bits, _mm256_setzero_si256()));
    for (int k = 0; k < kRows; ++k)
        c[k] = _mm256_blendv_ps(c[k], _mm256_load_ps(rows[k]), mask);
}

// The run, compiled apart for groups with and without ladder lanes and tone tilts so that the
// common group pays for neither. Groups of other sources than the classic one skip its stages.
template <bool Ladders, bool Tones>
KESTRUNE_TARGET_AVX2 inline void Run(VoiceLaneGroup& g, std::uint32_t count)
{
    const __m256 classicOn = Mask(g.classicDriveOn);
    const __m256 classicGain = _mm256_load_ps(g.classicDriveGain);
    const __m256 classicTanh = _mm256_load_ps(g.classicDriveTanh);
    const __m256 layerOn = Mask(g.layerDriveOn);
    const __m256 layerGain = _mm256_load_ps(g.layerDriveGain);
    const __m256 layerTanh = _mm256_load_ps(g.layerDriveTanh);
    const bool anyClassicDrive = _mm256_movemask_ps(classicOn) != 0;
    const bool anyLayerDrive = _mm256_movemask_ps(layerOn) != 0;
    const __m256 toneOn = Mask(g.toneOn);
    const __m256 toneCoefficient = _mm256_load_ps(g.toneCoefficient);
    const __m256 toneGain = _mm256_load_ps(g.toneGain);
    __m256 toneLow = _mm256_load_ps(g.toneLow);
    const FilterLanes mainOut = Outputs(g.mainOutput);
    const FilterLanes layerOut = Outputs(g.layerOutput);
    const __m256 level = _mm256_load_ps(g.level);
    const __m256 hold = _mm256_load_ps(g.hold);
    const __m256 holdOn = Mask(g.holdOn);
    const __m256i end = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.end));
    __m256 mainState[4], layerState[4];
    for (int k = 0; k < 4; ++k) {
        mainState[k] = _mm256_load_ps(g.mainState[k]);
        layerState[k] = _mm256_load_ps(g.layerState[k]);
    }
    const bool classic = g.classicStage;
    const __m256 oscillatorsHere = Mask(g.oscillatorsHere);
    const bool anyOscillators = classic && _mm256_movemask_ps(oscillatorsHere) != 0;
    OscillatorLanes o{};
    if (anyOscillators) {
        o.width1 = _mm256_load_pd(g.pulseWidth1);
        o.width2 = _mm256_load_pd(g.pulseWidth2);
        o.phase1 = _mm256_load_pd(g.phase1);
        o.phase2 = _mm256_load_pd(g.phase2);
        o.triangle1 = _mm_load_ps(g.triangle1);
        o.triangle2 = _mm_load_ps(g.triangle2);
        o.sawWeight = _mm_load_ps(g.sawWeight);
        o.sineWeight = _mm_load_ps(g.sineWeight);
        o.squareWeight = _mm_load_ps(g.squareWeight);
        o.triangleWeight = _mm_load_ps(g.triangleWeight);
        o.sawOn = Mask4(g.sawOn);
        o.sineOn = Mask4(g.sineOn);
        o.normaliser = _mm_load_ps(g.normaliser);
        o.osc1Level = _mm_load_ps(g.osc1Level);
        o.level2 = _mm_load_ps(g.level2);
        o.centreGain = _mm_load_ps(g.centreGain);
        o.osc2SawMask = Mask4(g.osc2Saw);
        o.osc2PulseMask = Mask4(g.osc2Pulse);
        o.osc2TriangleMask = Mask4(g.osc2Triangle);
        o.osc2SineMask = Mask4(g.osc2Sine);
        o.saw = _mm_movemask_ps(o.sawOn) != 0;
        o.sine = _mm_movemask_ps(o.sineOn) != 0;
        o.osc2Saw = _mm_movemask_ps(o.osc2SawMask) != 0;
        o.osc2Pulse = _mm_movemask_ps(o.osc2PulseMask) != 0;
        o.osc2Triangle = _mm_movemask_ps(o.osc2TriangleMask) != 0;
        o.osc2Sine = _mm_movemask_ps(o.osc2SineMask) != 0;
        o.osc2 = o.osc2Saw || o.osc2Pulse || o.osc2Triangle || o.osc2Sine;
        o.unisonLevel = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_load_ps(g.unisonLevel)),
                                                 _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
        o.voiceEnd = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.voiceEnd));
    }
    __m256 mainCoefficients[VoiceLaneGroup::kCoefficients] = {};
    __m256 layerCoefficients[VoiceLaneGroup::kCoefficients] = {};
    for (std::uint32_t j = 0; j < count; ++j) {
        const __m256 live = _mm256_castsi256_ps(_mm256_cmpgt_epi32(end, _mm256_set1_epi32(static_cast<int>(j))));
        __m256 x = _mm256_load_ps(g.signal[j]);
        if (classic) {
            if (anyOscillators)
                x = Select(oscillatorsHere, Oscillators(o, g, j), x);
            if (anyClassicDrive)
                x = Drive(x, classicOn, classicGain, classicTanh);
            LoadCoefficients<Ladders>(g.mainCoefficients[j], j, g.mainSet[j], mainCoefficients);
            x = Filter<Ladders>(x, mainCoefficients, mainState, mainOut, live);
        }
        LoadCoefficients<Ladders>(g.layerCoefficients[j], j, g.layerSet[j], layerCoefficients);
        x = Filter<Ladders>(x, layerCoefficients, layerState, layerOut, live);
        if constexpr (Tones) {
            // The tone tilt: a one-pole low band, the rest tilted around it.
            const __m256 low = Add(toneLow, Mul(Sub(x, toneLow), toneCoefficient));
            toneLow = Select(_mm256_and_ps(toneOn, live), low, toneLow);
            x = Select(toneOn, Add(low, Mul(toneGain, Sub(x, low))), x);
        }
        if (anyLayerDrive)
            x = Drive(x, layerOn, layerGain, layerTanh);
        const __m256 scaled = Mul(x, level);
        const __m256 wet = Mul(scaled, _mm256_load_ps(g.layerEnvelope[j]));
        _mm256_store_ps(g.wet[j], wet);
        _mm256_store_ps(g.signal[j], Select(holdOn, Mul(scaled, hold), wet));
    }
    _mm256_store_ps(g.toneLow, toneLow);
    for (int k = 0; k < 4; ++k) {
        _mm256_store_ps(g.mainState[k], mainState[k]);
        _mm256_store_ps(g.layerState[k], layerState[k]);
    }
    if (anyOscillators) {
        _mm256_store_pd(g.phase1, o.phase1);
        _mm256_store_pd(g.phase2, o.phase2);
        _mm_store_ps(g.triangle1, o.triangle1);
        _mm_store_ps(g.triangle2, o.triangle2);
    }
}

} // namespace

KESTRUNE_TARGET_AVX2 void RunVoiceLaneGroupAvx2(VoiceLaneGroup& g, std::uint32_t count)
{
    bool ladders = false;
    bool tones = false;
    for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane) {
        ladders = ladders || g.mainOutput[lane] == static_cast<std::int32_t>(FilterResponse::Ladder) ||
                  g.layerOutput[lane] == static_cast<std::int32_t>(FilterResponse::Ladder);
        tones = tones || g.toneOn[lane] != 0;
    }
    if (ladders)
        tones ? Run<true, true>(g, count) : Run<true, false>(g, count);
    else
        tones ? Run<false, true>(g, count) : Run<false, false>(g, count);
}

} // namespace kestrune::dsp

#endif
