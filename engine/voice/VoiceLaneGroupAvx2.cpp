/*
 * Renders a run of samples for a group of four voices in AVX2 registers, with each voice's left
 * and right channel in two neighbouring float lanes. The entry function scans the group once and
 * picks one of four builds of the run, with or without ladder filters and tone tilts. The run
 * copies states from the group into registers, then takes each sample through oscillators, classic
 * drive, main filter, layer filter, tone tilt, layer drive and level. Sources other than the
 * classic one join at the layer filter. Lanes past their end keep their states, and the states
 * return to the group after the last sample.
 */
#include "engine/voice/VoiceLaneGroup.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/VoiceFilter.h"

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>

namespace kestrune::dsp {

namespace {

// Each helper is the scalar expression of its namesake with every operation in the same order
// (no fused multiply-adds), so every lane rounds exactly as the scalar code does.

KESTRUNE_TARGET_AVX2 inline __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Splat(float x) { return _mm256_set1_ps(x); }
// The blend looks at the top bit of each mask lane only and takes its operands in the order no,
// yes. Compare results and integers of -1 select `yes`, whereas an integer 1 would select `no`.
KESTRUNE_TARGET_AVX2 inline __m256 Select(__m256 mask, __m256 yes, __m256 no)
{
    return _mm256_blendv_ps(no, yes, mask);
}
KESTRUNE_TARGET_AVX2 inline __m256 Abs(__m256 x)
{
    return _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
}

// FlushTiny: |v| < 1e-20 becomes 0 (a NaN stays).
KESTRUNE_TARGET_AVX2 inline __m256 FlushTiny(__m256 v)
{
    // The ordered compare is false for a NaN, so its mask is zero and the and-not leaves the bits
    // alone. Filter states pass through here so that a decaying tail ends at zero instead of
    // lingering in denormals, which are slow to compute with.
    return _mm256_andnot_ps(_mm256_cmp_ps(Abs(v), Splat(1e-20f), _CMP_LT_OQ), v);
}

// FastTanh: the rational form, exactly +-1 from the saturation point on.
KESTRUNE_TARGET_AVX2 inline __m256 FastTanh(__m256 x)
{
    const __m256 x2 = Mul(x, x);
    const __m256 x4 = Mul(x2, x2);
    const __m256 x8 = Mul(x4, x4);
    // The polynomials in x2 are summed in pairs that x4 and x8 then join, which shortens the
    // dependency chain. Regrouping the terms would change the rounding.
    const __m256 p01 = Add(Splat(4.89352455891786e-03f), Mul(Splat(6.37261928875436e-04f), x2));
    const __m256 p23 = Add(Splat(1.48572235717979e-05f), Mul(Splat(5.12229709037114e-08f), x2));
    const __m256 p45 = Add(Splat(-8.60467152213735e-11f), Mul(Splat(2.00018790482477e-13f), x2));
    const __m256 p6 = Splat(-2.76076847742355e-16f);
    const __m256 p = Add(Add(p01, Mul(p23, x4)), Mul(Add(p45, Mul(p6, x4)), x8));
    const __m256 q = Add(Add(Splat(4.89352518554385e-03f), Mul(Splat(2.26843463243900e-03f), x2)),
                         Mul(Add(Splat(1.18534705686654e-04f), Mul(Splat(1.19825839466702e-06f), x2)), x4));
    const __m256 r = Mul(p, _mm256_div_ps(x, q));
    // Saturated lanes take the sign bit of x joined to 1.0, so 8 gives 1 and -8 gives -1. This
    // also covers infinities, for which the rational form yields NaN. A NaN input fails the
    // ordered compare and stays NaN.
    const __m256 saturated = _mm256_cmp_ps(Abs(x), Splat(7.90531110763549805f), _CMP_GE_OQ);
    const __m256 sign = _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u))));
    return Select(saturated, _mm256_or_ps(sign, Splat(1.0f)), r);
}

// SoftDrive::Process on the lanes whose mask is set.
KESTRUNE_TARGET_AVX2 inline __m256 Drive(__m256 x, __m256 on, __m256 gain, __m256 tanhGain)
{
    // The division runs in every lane, but lanes that are off get x back untouched, so whatever
    // their gain and divisor produce is dropped.
    return Select(on, _mm256_div_ps(FastTanh(Mul(gain, x)), tanhGain), x);
}

// Masks worked out once per run from the output codes. A state-variable lane with none of band,
// high and notch set gives the low pass. The two flags let a filter skip a whole kernel that no
// lane needs.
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
        const __m256 a1 = c[0];
        const __m256 a2 = c[1];
        const __m256 a3 = c[2];
        const __m256 k = c[3];
        const __m256 e = Sub(x, s2);
        // One implicit step: band and low are solved from the old states, and each state then
        // becomes twice its output minus its old value. With x = 1, zero states, a1 = 0.5, a2 =
        // 0.25, a3 = 0.125 and k = 1.5, bp is 0.25 and lp 0.125, the states become 0.5 and 0.25,
        // hp is 0.5 and the notch 0.625.
        const __m256 bp = Add(Mul(a1, s1), Mul(a2, e));
        const __m256 lp = Add(Add(s2, Mul(a2, s1)), Mul(a3, e));
        const __m256 n1 = FlushTiny(Sub(Mul(Splat(2.0f), bp), s1));
        const __m256 n2 = FlushTiny(Sub(Mul(Splat(2.0f), lp), s2));
        // Both kinds of filter keep states in s1 and s2, so ladder lanes are masked out here.
        // Otherwise this step would overwrite their first two stages with state-variable values.
        const __m256 svfLive = Ladders ? _mm256_andnot_ps(f.ladder, live) : live;
        const __m256 hp = Sub(Sub(x, Mul(k, bp)), lp);
        y = Select(f.band, bp, lp);
        y = Select(f.high, hp, y);
        y = Select(f.notch, Add(hp, lp), y);
        s1 = Select(svfLive, n1, s1);
        s2 = Select(svfLive, n2, s2);
    }
    if (Ladders && f.anyLadder) {
        // The coefficient rows mean different things by lane kind: row 0 is a1 on a state-variable
        // lane and the drive gain on a ladder lane. Values computed here for the other kind are
        // meaningless and are dropped by the ladder mask below.
        const __m256 driveGain = c[0];
        const __m256 bias = c[1];
        const __m256 tanhBias = c[2];
        const __m256 h = c[3];
        const __m256 feedback = c[4];
        const __m256 compensation = c[5];
        const __m256 s3 = state[2];
        const __m256 s4 = state[3];
        const __m256 l1 = state[0];
        const __m256 l2 = state[1];
        // The bias shifts the curve off centre and makes it asymmetric. When tanhBias equals
        // FastTanh(bias), an input of 0 still gives 0.
        const auto stage = [&](__m256 u) KESTRUNE_TARGET_AVX2 { return Sub(FastTanh(Add(u, bias)), tanhBias); };
        const __m256 t1 = stage(l1), t2 = stage(l2), t3 = stage(s3), t4 = stage(s4);
        const __m256 drive = Mul(x, driveGain);
        const __m256 feedbackFloor = Mul(Splat(0.055f), s3);
        __m256 y4 = s4, y1{}, y2{}, y3{}, d1{}, d2{}, d3{}, d4{};
        // The last stage's output feeds back into the input of the same sample, so it is
        // approximated by iteration: the first pass uses the old state s4 as its guess, the second
        // the y4 just found. The pass count is part of the sound, and t1 to t4 and the feedback
        // floor stay fixed across both passes.
        for (int pass = 0; pass < 2; ++pass) {
            const __m256 in = stage(stage(Sub(drive, Mul(Sub(y4, feedbackFloor), feedback))));
            d1 = Mul(Sub(in, t1), h);
            y1 = Add(t1, d1);
            d2 = Mul(Sub(stage(y1), t2), h);
            y2 = Add(t2, d2);
            d3 = Mul(Sub(stage(y2), t3), h);
            y3 = Add(t3, d3);
            d4 = Mul(Sub(stage(y3), t4), h);
            y4 = Add(t4, d4);
        }
        const __m256 ladderLive = _mm256_and_ps(f.ladder, live);
        // Each stage's output is t + d and its next state y + d, so the state moves twice the
        // step. With t1 = 0, in = 1 and h = 0.25, d1 is 0.25, y1 is 0.25 and the stored state 0.5.
        s1 = Select(ladderLive, FlushTiny(Add(y1, d1)), s1);
        s2 = Select(ladderLive, FlushTiny(Add(y2, d2)), s2);
        state[2] = Select(ladderLive, FlushTiny(Add(y3, d3)), s3);
        state[3] = Select(ladderLive, FlushTiny(Add(y4, d4)), s4);
        y = Select(f.ladder, Mul(y4, compensation), y);
    }
    state[0] = s1;
    state[1] = s2;
    return y;
}

// Reinterprets the integers without comparing them, so a set lane must hold -1 (or at least its
// top bit). The aligned load needs `lanes` on a 32-byte boundary, or it faults.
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
    // A movemask of 0xff means that all eight lanes are ladders, the one case in which the
    // state-variable step can be skipped. With ladders on lanes 0 and 1 only, the mask is 0x03 and
    // both flags are set.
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

// A mask of four double lanes as a mask of four float lanes.
KESTRUNE_TARGET_AVX2 inline __m128 Narrow(__m256d mask)
{
    // Both 32-bit halves of a double's compare mask are equal, so taking the even ones loses
    // nothing. The permute crosses the 128-bit halves, which puts the four results together in the
    // low half.
    const __m256i packed =
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return _mm_castsi128_ps(_mm256_castsi256_si128(packed));
}

// PolyBlep(t, dt) rounded to float; the one division takes the numerator of the branch taken.
KESTRUNE_TARGET_AVX2 inline __m128 PolyBlep(__m256d t, __m256d dt)
{
    const __m256d low = _mm256_cmp_pd(t, dt, _CMP_LT_OQ);
    const __m256d high = _mm256_cmp_pd(t, Sub(D(1.0), dt), _CMP_GT_OQ);
    // The correction is non-zero only within one increment of the wrap. With dt = 0.01, t = 0.005
    // gives x = 0.5 and -0.25, while t = 0.995 gives x = -0.5 and +0.25. Where both compares hold,
    // the low branch wins because it is blended in last. A zero dt makes this division infinite or
    // NaN, and the final mask clears it.
    const __m256d x = _mm256_div_pd(_mm256_blendv_pd(Sub(t, D(1.0)), t, low), dt);
    const __m256d xx = Mul(x, x);
    const __m256d twice = Mul(D(2.0), x);
    const __m256d rLow = Sub(Sub(twice, xx), D(1.0));
    const __m256d rHigh = Add(Add(xx, twice), D(1.0));
    __m256d r = _mm256_and_pd(rHigh, high);
    r = _mm256_blendv_pd(r, rLow, low);
    r = _mm256_and_pd(r, _mm256_cmp_pd(dt, _mm256_setzero_pd(), _CMP_GT_OQ)); // dt <= 0 gives 0
    return _mm256_cvtpd_ps(r);
}

// Saw and Pulse take the correction at the phase itself, `blep`, which both share.
KESTRUNE_TARGET_AVX2 inline __m128 Saw(__m256d phase, __m128 blep)
{
    return _mm256_cvtpd_ps(Sub(Sub(Mul(D(2.0), phase), D(1.0)), _mm256_cvtps_pd(blep)));
}

KESTRUNE_TARGET_AVX2 inline __m128 Pulse(__m256d phase, __m256d increment, __m256d width, __m128 blep)
{
    // Distance past the falling edge, wrapped into the cycle: phase 0.25 with width 0.5 gives
    // -0.25, then 0.75. The rising edge at phase 0 adds its correction and the falling edge at
    // `width` subtracts one.
    __m256d d = Sub(phase, width);
    d = _mm256_blendv_pd(d, Add(d, D(1.0)), _mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_LT_OQ));
    const __m128 below = Narrow(_mm256_cmp_pd(phase, width, _CMP_LT_OQ));
    const __m128 level = _mm_blendv_ps(_mm_set1_ps(-1.0f), _mm_set1_ps(1.0f), below);
    return _mm_sub_ps(Add(level, blep), PolyBlep(d, increment));
}

KESTRUNE_TARGET_AVX2 inline __m128 Sine(__m256d cycles)
{
    // Doubles of this size have no fraction bits, so adding and subtracting the constant rounds to
    // the nearest integer in the default rounding mode. The pair must not be simplified away. What
    // remains in q lies within -0.5 to 0.5.
    const __m256d whole = Sub(Add(cycles, D(6755399441055744.0)), D(6755399441055744.0));
    const __m256d q = Sub(cycles, whole);
    const __m256d signBit = D(-0.0);
    const __m256d sign = _mm256_and_pd(q, signBit);
    const __m256d a = _mm256_andnot_pd(signBit, q);
    const __m256d b = Sub(D(0.5), a);
    // Reflects the second quarter of the cycle onto the first, as sin(2πa) equals sin(2π(0.5 -
    // a)), so the polynomial only has to be accurate up to 0.25. For 0.4 cycles, a = 0.4 becomes
    // 0.1; for 0.75, q = -0.25 stays and gives -1.
    const __m256d folded = _mm256_blendv_pd(a, b, _mm256_cmp_pd(b, a, _CMP_LT_OQ)); // std::min(a, b)
    const __m256d x = _mm256_or_pd(folded, sign);
    const __m256d u = Mul(x, x);
    const __m256d u2 = Mul(u, u);
    const __m256d u4 = Mul(u2, u2);
    const __m256d p01 = Add(D(6.283185307179585), Mul(D(-41.341702240398284), u));
    const __m256d p23 = Add(D(81.60524927557977), Mul(D(-76.70585968962867), u));
    const __m256d p45 = Add(D(42.05868995395094), Mul(D(-15.09450614073429), u));
    const __m256d p67 = Add(D(3.817365633469135), Mul(D(-0.6925067010720717), u));
    return _mm256_cvtpd_ps(Mul(x, Add(Add(p01, Mul(p23, u2)), Mul(Add(p45, Mul(p67, u2)), u4))));
}

// BlepOscillator::TriangleFrom: the state moves only where `move` is set.
KESTRUNE_TARGET_AVX2 inline __m128 Triangle(__m256d increment, __m128 pulse, __m128& state, __m128 move)
{
    const __m128 y = Add(Mul(_mm256_cvtpd_ps(Mul(D(4.0), increment)), pulse), Mul(state, _mm_set1_ps(0.9995f)));
    // A leaky sum of the pulse: increment 0.01, pulse 1 and state 0.5 give 0.04 + 0.49975 =
    // 0.53975. The state keeps the unclamped value, and the limits of ±1.1 touch only what is
    // returned.
    state = Select(move, y, state);
    const __m128 lo = _mm_set1_ps(-1.1f);
    const __m128 hi = _mm_set1_ps(1.1f);
    return Select(_mm_cmplt_ps(y, lo), lo, Select(_mm_cmplt_ps(hi, y), hi, y)); // std::clamp
}

// Register copies of the group's oscillator data for one run. Only the phases and triangle states
// change during it. Values are one lane per voice, except unisonLevel, which is already doubled to
// left and right. voiceEnd is 64 bits wide so that its compare masks fit the double lanes of the
// phases.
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
    // The first oscillator's pulse runs whatever its weight, because the triangle sums it:
    // triangle1 moves on in every live voice even while its weight is 0.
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
                // Unlike triangle1, this state moves only in live voices whose second oscillator
                // is a triangle; the others keep the value they had.
                const __m128 move = _mm_and_ps(alive, o.osc2TriangleMask);
                const __m128 triangle2 = Triangle(increment2, pulse2, o.triangle2, move);
                s = Select(o.osc2TriangleMask, Add(s, Mul(triangle2, o.level2)), s);
            }
        }
        if (o.osc2Sine)
            s = Select(o.osc2SineMask, Add(s, Mul(Sine(o.phase2), o.level2)), s);
    }
    s = Mul(s, o.centreGain);

    const __m256d p1 = Add(o.phase1, increment1);
    const __m256d p2 = Add(o.phase2, increment2);
    // Phases advance after the sample is made, so the first sample uses the stored phase. The
    // floor wraps them: 0.98 + 0.05 = 1.03 becomes 0.03. phase2 advances in live voices even when
    // no second oscillator sounds.
    o.phase1 = _mm256_blendv_pd(o.phase1, Sub(p1, _mm256_floor_pd(p1)), live64);
    o.phase2 = _mm256_blendv_pd(o.phase2, Sub(p2, _mm256_floor_pd(p2)), live64);

    // Each voice's sample into its left and right lanes, panned, with its noise.
    const __m256 pairs = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(s), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    // Adding to zero is not idle: it turns a product of -0.0 into +0.0, so dropping it could
    // change the result's bits.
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
    // Sample 0 fills the registers for every voice, whatever its `set` bits say, since nothing
    // earlier can be kept. Calls must then follow in sample order, because each one builds on the
    // registers the last one left.
    if (j == 0) {
        for (int k = 0; k < kRows; ++k)
            c[k] = _mm256_load_ps(rows[k]);
        return;
    }
    if (set == 0)
        return;
    // Bit v of `set` governs lanes 2v and 2v + 1. A `set` of 5 leaves 1, 1, 0, 0, 4, 4, 0, 0 here,
    // so voices 0 and 2 take the new row and voices 1 and 3 keep theirs.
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
        // A lane is live while j is below its end: an end of 3 renders samples 0, 1 and 2, and an
        // end of 0 none. Only states obey this mask; `signal` and `wet` are written on all lanes
        // for every sample of the run.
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
            // The low band moves only where the tilt is on and the lane live. With toneLow 0, x =
            // 1, coefficient 0.1 and gain 2, low is 0.1 and the output 0.1 + 2 * 0.9 = 1.9.
            toneLow = Select(_mm256_and_ps(toneOn, live), low, toneLow);
            x = Select(toneOn, Add(low, Mul(toneGain, Sub(x, low))), x);
        }
        if (anyLayerDrive)
            x = Drive(x, layerOn, layerGain, layerTanh);
        const __m256 scaled = Mul(x, level);
        const __m256 wet = Mul(scaled, _mm256_load_ps(g.layerEnvelope[j]));
        _mm256_store_ps(g.wet[j], wet);
        // Held lanes pass on their level times a constant in place of the envelope, while `wet`
        // has the envelope on every lane. `signal` is input and output at once, so it is read at
        // the top of the loop before this store.
        _mm256_store_ps(g.signal[j], Select(holdOn, Mul(scaled, hold), wet));
    }
    _mm256_store_ps(g.toneLow, toneLow);
    for (int k = 0; k < 4; ++k) {
        _mm256_store_ps(g.mainState[k], mainState[k]);
        _mm256_store_ps(g.layerState[k], layerState[k]);
    }
    // Stored only if they were loaded: otherwise `o` is still all zeros and would wipe the group's
    // phases and triangle states.
    if (anyOscillators) {
        _mm256_store_pd(g.phase1, o.phase1);
        _mm256_store_pd(g.phase2, o.phase2);
        _mm_store_ps(g.triangle1, o.triangle1);
        _mm_store_ps(g.triangle2, o.triangle2);
    }
}

} // namespace

// Built for AVX2 whatever the rest of the program targets, so the caller must have made sure that
// the processor supports it.
KESTRUNE_TARGET_AVX2 void RunVoiceLaneGroupAvx2(VoiceLaneGroup& g, std::uint32_t count)
{
    bool ladders = false;
    bool tones = false;
    for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane) {
        // One ladder lane in either filter puts the whole group on the ladder build. Missing one
        // would be wrong, not just slow: the plain build loads only four coefficient rows and
        // treats every lane as state-variable. The enum's ladder value must agree with the code 4
        // that Outputs tests.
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
