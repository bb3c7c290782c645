// The engine's per-sample DSP blocks written once over Highway's vectors: the lane flush, the fast
// tanh and the drive's shape, the cycle sine, the band-limited oscillator's readers, the
// state-variable filter step and the ladder. Each block takes a descriptor and vectors; lane by
// lane it performs the scalar operations in the scalar order (no fused multiply-adds, no Min/Max
// whose NaN rules differ between targets), so every width gives the width-1 result bit for bit.
//
// Re-included once per target (Highway's foreach_target pattern): each target's blocks live in
// its own namespace, compiled with that target's attributes, so no wide instruction reaches code
// an older processor runs and no two targets share a mangled name. The plain headers use the
// blocks of the static (baseline) target through LaneBlocks.h, which includes this file before
// any foreach_target pass; that is why the static target keeps a guard of its own below.

#include <hwy/highway.h>

#include "engine/dsp/LaneBlocksConstants.h"

#include <cmath>
#include <cstddef>

// The kernels' longest blocks (the ladder, a slice's filters) are inlined into every sample loop
// that runs them, so that their states stay in registers. The checked builds (sanitizers, fuzzing:
// KESTRUNE_LIGHT_KERNELS) compile each of them once per target and call it: the same code, which
// their instrumentation would otherwise copy into every loop, taking minutes per unit.
#ifndef KESTRUNE_BLOCK_INLINE
#ifdef KESTRUNE_LIGHT_KERNELS
#define KESTRUNE_BLOCK_INLINE HWY_NOINLINE
#else
#define KESTRUNE_BLOCK_INLINE HWY_INLINE
#endif
#endif

#if HWY_TARGET == HWY_STATIC_TARGET
#ifndef KESTRUNE_LANE_BLOCKS_STATIC
#define KESTRUNE_LANE_BLOCKS_STATIC
#define KESTRUNE_LANE_BLOCKS_ENTER
#endif
#elif defined(KESTRUNE_LANE_BLOCKS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KESTRUNE_LANE_BLOCKS_INL_H_
#undef KESTRUNE_LANE_BLOCKS_INL_H_
#else
#define KESTRUNE_LANE_BLOCKS_INL_H_
#endif
#define KESTRUNE_LANE_BLOCKS_ENTER
#endif

#ifdef KESTRUNE_LANE_BLOCKS_ENTER
#undef KESTRUNE_LANE_BLOCKS_ENTER

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE::lane {
namespace hn = hwy::HWY_NAMESPACE;

template <class D>
using V = hn::Vec<D>;
// The float lanes that go with double lanes DD (the oscillators' phases are double, their
// waveform values float).
template <class DD>
using FloatOf = hn::Rebind<float, DD>;
template <class DD>
using VF = hn::Vec<FloatOf<DD>>;

// Comparisons, selection, magnitude and sign: Highway's operations, except on the one-lane
// scalar target, where plain comparisons and selections let the compiler keep the values in
// float registers and pick branch-free min, max and blend forms (same results, bit for bit).
#if HWY_TARGET == HWY_SCALAR
struct Truth {
    bool value;
};
template <class V>
HWY_INLINE Truth Less(V a, V b) { return {a.raw < b.raw}; }
template <class V>
HWY_INLINE Truth Greater(V a, V b) { return {a.raw > b.raw}; }
template <class V>
HWY_INLINE Truth AtLeast(V a, V b) { return {a.raw >= b.raw}; }
template <class V>
HWY_INLINE Truth AtMost(V a, V b) { return {a.raw <= b.raw}; }
template <class D>
HWY_INLINE bool AnyOf(D, Truth a, Truth b) { return a.value || b.value; }
HWY_INLINE Truth Either(Truth a, Truth b) { return {a.value || b.value}; }
template <class V>
HWY_INLINE V Select(Truth mask, V yes, V no) { return V(mask.value ? yes.raw : no.raw); }
#else
template <class V>
HWY_INLINE auto Less(V a, V b) { return hn::Lt(a, b); }
template <class V>
HWY_INLINE auto Greater(V a, V b) { return hn::Gt(a, b); }
template <class V>
HWY_INLINE auto AtLeast(V a, V b) { return hn::Ge(a, b); }
template <class V>
HWY_INLINE auto AtMost(V a, V b) { return hn::Le(a, b); }
template <class D, class M>
HWY_INLINE bool AnyOf(D d, M a, M b) { return !hn::AllFalse(d, hn::Or(a, b)); }
template <class M>
HWY_INLINE M Either(M a, M b) { return hn::Or(a, b); }
template <class M, class V>
HWY_INLINE V Select(M mask, V yes, V no) { return hn::IfThenElse(mask, yes, no); }
#endif

// Magnitude and sign, named apart from Highway's so that argument-dependent lookup cannot pick
// those for the scalar target.
template <class V>
HWY_INLINE V Magnitude(V v)
{
#if HWY_TARGET == HWY_SCALAR
    return V(std::fabs(v.raw));
#else
    return hn::Abs(v);
#endif
}

template <class V>
HWY_INLINE V WithSignOf(V magnitude, V sign)
{
#if HWY_TARGET == HWY_SCALAR
    return V(std::copysign(magnitude.raw, sign.raw));
#else
    return hn::CopySign(magnitude, sign);
#endif
}

// b < a ? b : a and b > a ? b : a, as std::min(a, b) and std::max(a, b) give them (NaN
// included): the processor's min and max instructions order their operands exactly so.
template <class V>
HWY_INLINE V Smaller(V a, V b)
{
#if HWY_TARGET == HWY_SCALAR
    return V(b.raw < a.raw ? b.raw : a.raw);
#elif HWY_ARCH_X86
    return hn::Min(b, a);
#else
    return Select(Less(b, a), b, a);
#endif
}

template <class V>
HWY_INLINE V Larger(V a, V b)
{
#if HWY_TARGET == HWY_SCALAR
    return V(b.raw > a.raw ? b.raw : a.raw);
#elif HWY_ARCH_X86
    return hn::Max(b, a);
#else
    return Select(Greater(b, a), b, a);
#endif
}

// Recursive states are flushed to 0 below 1e-20 in magnitude, lane by lane (a NaN stays).
template <class D>
HWY_INLINE V<D> FlushTiny(D d, V<D> v)
{
    const auto tiny = Less(Magnitude(v), hn::Set(d, 1e-20f));
#if HWY_TARGET == HWY_SCALAR
    return Select(tiny, hn::Zero(d), v);
#else
    return hn::IfThenZeroElse(tiny, v); // one and-not of the mask, where a blend would widen it first
#endif
}

// A constant of LaneBlocksConstants.h as a vector: its row loaded whole where the target's vectors
// fit the row (every x86 and NEON target), the value itself on one-lane builds (folded and kept
// across loops by the compiler) and on wider targets.
template <class D, class T, std::size_t N>
HWY_INLINE V<D> Constant(D d, const T (&row)[N], T value)
{
    if constexpr (hn::MaxLanes(D()) > 1 && hn::MaxLanes(D()) <= N)
        return hn::Load(d, row);
    else
        return hn::Set(d, value);
}

// ---- Fast tanh

inline constexpr float kTanhSaturation = 7.90531110763549805f;
inline constexpr float kTanhSaturationSquare = kTanhSaturation * kTanhSaturation;

// Single-precision tanh as a rational minimax approximation (odd degree 13 over even degree 6,
// the coefficients of Eigen's fast float tanh), exactly +-1 from |x| = 7.9053 on. Within 4e-7 of
// std::tanh over the whole float range, exactly 0 at 0, odd, NaN stays NaN. x * P(x^2) / Q(x^2)
// is arranged for latency: Estrin's scheme, the division overlapping the numerator.
template <class D>
HWY_INLINE V<D> FastTanh(D d, V<D> x)
{
    namespace k = lane_constants;
    const auto c = [d](k::Tanh i) HWY_ATTR { return Constant(d, k::kTanh[i].lanes, k::kTanhValues[i]); };
    const V<D> x2 = hn::Mul(x, x);
    const V<D> x4 = hn::Mul(x2, x2);
    const V<D> x8 = hn::Mul(x4, x4);
    const V<D> p01 = hn::Add(c(k::kP0), hn::Mul(c(k::kP1), x2));
    const V<D> p23 = hn::Add(c(k::kP2), hn::Mul(c(k::kP3), x2));
    const V<D> p45 = hn::Add(c(k::kP4), hn::Mul(c(k::kP5), x2));
    const V<D> p6 = c(k::kP6);
    const V<D> p = hn::Add(hn::Add(p01, hn::Mul(p23, x4)), hn::Mul(hn::Add(p45, hn::Mul(p6, x4)), x8));
    const V<D> q = hn::Add(hn::Add(c(k::kQ0), hn::Mul(c(k::kQ1), x2)),
                           hn::Mul(hn::Add(c(k::kQ2), hn::Mul(c(k::kQ3), x2)), x4));
    const V<D> r = hn::Mul(p, hn::Div(x, q));
    // +-1 from the saturation point on (a NaN compares false and stays NaN): one selection after
    // the division, which lies on the ladder's recursion. The rounded square grows with |x| and
    // takes distinct values at the saturation point and the float below it, so x^2 >= the
    // saturation's square holds exactly where |x| >= the saturation does.
    return Select(AtLeast(x2, c(k::kTanhSaturationSquare)), WithSignOf(c(k::kTanhOne), x), r);
}

// The drive's shape: tanh(g x) / tanh(g), with tanh(g) computed ahead.
template <class D>
HWY_INLINE V<D> DriveShape(D d, V<D> x, V<D> gain, V<D> tanhGain)
{
    return hn::Div(FastTanh(d, hn::Mul(gain, x)), tanhGain);
}

// ---- Cycle sine

// 1.5 * 2^52: (x + M) - M rounds x to the nearest integer for |x| < 2^51 in IEEE double.
inline constexpr double kRoundMagic = 6755399441055744.0;

// sin(2 pi x) of an angle x in cycles, valid for |x| below 2^51 (NaN gives NaN): the library
// sine's result to within 5e-16. The angle is folded onto |x| <= 1/4, where sin(2 pi x) =
// x P(x^2) with P a Chebyshev fit of degree 7 (max error 4.5e-16).
template <class DD>
HWY_INLINE V<DD> SineOfCycles(DD d, V<DD> cycles)
{
    namespace k = lane_constants;
    const auto c = [d](k::Sine i) HWY_ATTR { return Constant(d, k::kSine[i].lanes, k::kSineValues[i]); };
    const V<DD> round = c(k::kRound);
    const V<DD> whole = hn::Sub(hn::Add(cycles, round), round);
    const V<DD> q = hn::Sub(cycles, whole); // -1/2..1/2, exact
    const V<DD> a = Magnitude(q);
    // sin(2 pi q) = sin(2 pi (1/2 - q)): fold the outer quarters onto the inner ones.
    const V<DD> b = hn::Sub(c(k::kHalf), a);
    const V<DD> x = WithSignOf(Smaller(a, b), q);
    const V<DD> u = hn::Mul(x, x);
    const V<DD> u2 = hn::Mul(u, u);
    const V<DD> u4 = hn::Mul(u2, u2);
    const V<DD> p01 = hn::Add(c(k::kS0), hn::Mul(c(k::kS1), u));
    const V<DD> p23 = hn::Add(c(k::kS2), hn::Mul(c(k::kS3), u));
    const V<DD> p45 = hn::Add(c(k::kS4), hn::Mul(c(k::kS5), u));
    const V<DD> p67 = hn::Add(c(k::kS6), hn::Mul(c(k::kS7), u));
    return hn::Mul(x, hn::Add(hn::Add(p01, hn::Mul(p23, u2)), hn::Mul(hn::Add(p45, hn::Mul(p67, u2)), u4)));
}

// ---- Band-limited oscillator

// floor(x) for |x| below 2^51, exactly: the processor's instruction where the target has one.
template <class DD>
HWY_INLINE V<DD> Floor(DD d, V<DD> x)
{
#if HWY_TARGET == HWY_SCALAR
    (void)d;
    return V<DD>(std::floor(x.raw));
#elif HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4
    (void)d;
    return hn::Floor(x);
#else
    const V<DD> rounded = hn::Sub(hn::Add(x, hn::Set(d, kRoundMagic)), hn::Set(d, kRoundMagic));
    return Select(Greater(rounded, x), hn::Sub(rounded, hn::Set(d, 1.0)), rounded);
#endif
}

// The phase moved on by one sample: the fractional part of phase + increment.
template <class DD>
HWY_INLINE V<DD> Advance(DD d, V<DD> phase, V<DD> increment)
{
    const V<DD> p = hn::Add(phase, increment);
    return hn::Sub(p, Floor(d, p));
}

// Two-sample polynomial band-limited step correction at position t in the cycle for a phase
// increment dt, rounded to float: non-zero only within one increment of the wrap (and 0 for an
// increment that is not positive). The one division takes the numerator of the side taken; a
// single lane skips it away from the wrap, wider vectors always run it.
template <class DD>
HWY_INLINE VF<DD> PolyBlep(DD d, V<DD> t, V<DD> dt)
{
    const FloatOf<DD> df;
    const V<DD> one = hn::Set(d, 1.0);
    const auto early = Less(t, dt);
    const auto late = Greater(t, hn::Sub(one, dt));
    if constexpr (hn::MaxLanes(DD()) == 1)
        if (!AnyOf(d, early, late))
            return hn::Zero(df);
    const V<DD> x = hn::Div(Select(early, t, hn::Sub(t, one)), dt);
    const V<DD> twice = hn::Mul(hn::Set(d, 2.0), x);
    const V<DD> xx = hn::Mul(x, x);
    const V<DD> rising = hn::Sub(hn::Sub(twice, xx), one);
    const V<DD> falling = Select(late, hn::Add(hn::Add(xx, twice), one), hn::Zero(d));
    const V<DD> r = Select(early, rising, falling);
    return hn::DemoteTo(df, Select(Greater(dt, hn::Zero(d)), r, hn::Zero(d)));
}

// The saw before its correction.
template <class DD>
HWY_INLINE V<DD> Ramp(DD d, V<DD> phase)
{
    return hn::Sub(hn::Mul(hn::Set(d, 2.0), phase), hn::Set(d, 1.0));
}

// The saw and the pulse take the correction at the phase itself, `blep`, which both share.
template <class DD>
HWY_INLINE VF<DD> Saw(DD d, V<DD> phase, VF<DD> blep)
{
    return hn::DemoteTo(FloatOf<DD>(), hn::Sub(Ramp(d, phase), hn::PromoteTo(d, blep)));
}

// The saw where its correction is +0 on every lane (no lane near the wrap): subtracting +0
// changes no value, -0 and NaN included.
template <class DD>
HWY_INLINE VF<DD> SawAway(DD d, V<DD> phase)
{
    return hn::DemoteTo(FloatOf<DD>(), Ramp(d, phase));
}

// Whether any lane's t lies within one increment dt of the wrap: where none does, PolyBlep is 0 on
// every lane. Vectors whose lanes are mostly away from the wrap test this first and take 0 for the
// steps without dividing.
template <class DD>
HWY_INLINE bool AnyNearWrap(DD d, V<DD> t, V<DD> dt)
{
    return AnyOf(d, Less(t, dt), Greater(t, hn::Sub(hn::Set(d, 1.0), dt)));
}

// AnyNearWrap of t or u, in one test.
template <class DD>
HWY_INLINE bool AnyNearWrap(DD d, V<DD> t, V<DD> u, V<DD> dt)
{
    const V<DD> top = hn::Sub(hn::Set(d, 1.0), dt);
    return AnyOf(d, Either(Less(t, dt), Greater(t, top)), Either(Less(u, dt), Greater(u, top)));
}

// The pulse's falling edge sits at its width: the phase measured from there, in [0, 1).
template <class DD>
HWY_INLINE V<DD> PulsePast(DD d, V<DD> phase, V<DD> width)
{
    const V<DD> past = hn::Sub(phase, width);
    return Select(Less(past, hn::Zero(d)), hn::Add(past, hn::Set(d, 1.0)), past);
}

// The pulse's level before its corrections, +1 or -1. Where both corrections are +0 on every
// lane it is the pulse itself: adding and subtracting +0 leave +-1 as they are.
template <class DD>
HWY_INLINE VF<DD> PulseLevel(DD d, V<DD> phase, V<DD> width)
{
    return hn::DemoteTo(FloatOf<DD>(), Select(Less(phase, width), hn::Set(d, 1.0), hn::Set(d, -1.0)));
}

// The pulse from its two step corrections: `blep` at the phase, `pastBlep` at PulsePast.
template <class DD>
HWY_INLINE VF<DD> PulseOf(DD d, V<DD> phase, V<DD> width, VF<DD> blep, VF<DD> pastBlep)
{
    return hn::Sub(hn::Add(PulseLevel(d, phase, width), blep), pastBlep);
}

// `width` is the float pulse width, widened.
template <class DD>
HWY_INLINE VF<DD> Pulse(DD d, V<DD> phase, V<DD> increment, V<DD> width, VF<DD> blep)
{
    return PulseOf(d, phase, width, blep, PolyBlep(d, PulsePast(d, phase, width), increment));
}

// What the leaky integral of a pulse adds each sample: 4 increments times the pulse.
template <class DD>
HWY_INLINE VF<DD> TriangleDrive(DD d, V<DD> increment, VF<DD> pulse)
{
    return hn::Mul(hn::DemoteTo(FloatOf<DD>(), hn::Mul(hn::Set(d, 4.0), increment)), pulse);
}

// The leaky integral from its drive: `state` moves on; returns the value clamped as std::clamp
// does.
template <class DF>
HWY_INLINE V<DF> TriangleStep(DF df, V<DF> drive, V<DF>& state)
{
    const V<DF> y = hn::Add(drive, hn::Mul(state, hn::Set(df, 0.9995f)));
    state = y;
    const V<DF> lo = hn::Set(df, -1.1f);
    const V<DF> hi = hn::Set(df, 1.1f);
    return Larger(Smaller(y, hi), lo); // std::clamp(y, lo, hi), NaN included
}

// The leaky integral of a pulse: `state` moves on; returns the value clamped as std::clamp does.
// TriangleStep of TriangleDrive, written out whole: so written, the compiler schedules the scalar
// renderer's loops that inline it better than it does the two calls.
template <class DD>
HWY_INLINE VF<DD> TriangleFrom(DD d, V<DD> increment, VF<DD> pulse, VF<DD>& state)
{
    const FloatOf<DD> df;
    const VF<DD> y = hn::Add(hn::Mul(hn::DemoteTo(df, hn::Mul(hn::Set(d, 4.0), increment)), pulse),
                             hn::Mul(state, hn::Set(df, 0.9995f)));
    state = y;
    const VF<DD> lo = hn::Set(df, -1.1f);
    const VF<DD> hi = hn::Set(df, 1.1f);
    return Larger(Smaller(y, hi), lo); // std::clamp(y, lo, hi), NaN included
}

template <class DD>
HWY_INLINE VF<DD> Sine(DD d, V<DD> phase)
{
    return hn::DemoteTo(FloatOf<DD>(), SineOfCycles(d, phase));
}

// ---- State-variable filter

// One step of the trapezoidal (zero-delay feedback) state-variable filter with integrator
// states s1, s2 and coefficients a1, a2, a3: the band and low outputs and the next states.
template <class D>
struct SvfStep {
    V<D> band, low, next1, next2;
};

template <class D>
HWY_INLINE SvfStep<D> SvfTick(D d, V<D> x, V<D> s1, V<D> s2, V<D> a1, V<D> a2, V<D> a3)
{
    const V<D> e = hn::Sub(x, s2);
    const V<D> bp = hn::Add(hn::Mul(a1, s1), hn::Mul(a2, e));
    const V<D> lp = hn::Add(hn::Add(s2, hn::Mul(a2, s1)), hn::Mul(a3, e));
    const V<D> two = hn::Set(d, 2.0f);
    return {bp, lp, FlushTiny(d, hn::Sub(hn::Mul(two, bp), s1)), FlushTiny(d, hn::Sub(hn::Mul(two, lp), s2))};
}

// The high output of a step, with damping k.
template <class D>
HWY_INLINE V<D> SvfHigh(V<D> x, V<D> k, const SvfStep<D>& step)
{
    return hn::Sub(hn::Sub(x, hn::Mul(k, step.band)), step.low);
}

// ---- Ladder

// One sample of four-stage transistor ladders, one filter per lane: input and output x, the
// coefficients, and the four stage states.
template <class D>
struct LadderLanes {
    V<D> x, driveGain, bias, tanhBias, h, feedback, outputCompensation;
    V<D> s1, s2, s3, s4;
};

// One ladder stage: tanh(u + J) - tanh(J), biased, yet 0 still maps to exactly 0.
template <class D>
HWY_INLINE V<D> LadderStage(D d, const LadderLanes<D>& v, V<D> u)
{
    return hn::Sub(FastTanh(d, hn::Add(u, v.bias)), v.tanhBias);
}

// The stages' outputs y and steps d of one pass, from the fed-back output y4 going in.
template <class D>
struct LadderPass {
    V<D> y1, y2, y3, y4, d1, d2, d3, d4;
};

// One pass of N independent ladders, stage by stage across the ladders, so that the processor
// overlaps their chains (one ladder's pass is too long a chain for its out-of-order window).
template <int N, class D>
HWY_INLINE void RunLadderPasses(D d, const LadderLanes<D>* v, const V<D> (*t)[4], const V<D>* drive,
                                const V<D>* feedbackFloor, const V<D>* y4, LadderPass<D>* p)
{
    V<D> u[N];
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i)
        u[i] = hn::Sub(drive[i], hn::Mul(hn::Sub(y4[i], feedbackFloor[i]), v[i].feedback));
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i)
        u[i] = LadderStage(d, v[i], u[i]);
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i) {
        p[i].d1 = hn::Mul(hn::Sub(LadderStage(d, v[i], u[i]), t[i][0]), v[i].h);
        p[i].y1 = hn::Add(t[i][0], p[i].d1);
    }
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i) {
        p[i].d2 = hn::Mul(hn::Sub(LadderStage(d, v[i], p[i].y1), t[i][1]), v[i].h);
        p[i].y2 = hn::Add(t[i][1], p[i].d2);
    }
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i) {
        p[i].d3 = hn::Mul(hn::Sub(LadderStage(d, v[i], p[i].y2), t[i][2]), v[i].h);
        p[i].y3 = hn::Add(t[i][2], p[i].d3);
    }
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i) {
        p[i].d4 = hn::Mul(hn::Sub(LadderStage(d, v[i], p[i].y3), t[i][3]), v[i].h);
        p[i].y4 = hn::Add(t[i][3], p[i].d4);
    }
}

// The zero-delay feedback loop is estimated in two passes: the first predicts the output, the
// second uses that prediction as feedback and stores the stage states. The passes are written out
// (a loop of two left the constants of the tanh steps to be loaded again on every sample). N
// ladders run side by side, each one's results those it has alone.
template <int N, class D>
KESTRUNE_BLOCK_INLINE void LadderRuns(D d, LadderLanes<D>* v)
{
    // Stage responses of the stored states are the same in both passes.
    V<D> t[N][4], drive[N], feedbackFloor[N], y4[N];
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i) {
        t[i][0] = LadderStage(d, v[i], v[i].s1), t[i][1] = LadderStage(d, v[i], v[i].s2);
        t[i][2] = LadderStage(d, v[i], v[i].s3), t[i][3] = LadderStage(d, v[i], v[i].s4);
        drive[i] = hn::Mul(v[i].x, v[i].driveGain);
        feedbackFloor[i] = hn::Mul(hn::Set(d, 0.055f), v[i].s3);
        y4[i] = v[i].s4;
    }
    LadderPass<D> first[N], p[N];
    RunLadderPasses<N>(d, v, t, drive, feedbackFloor, y4, first);
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i)
        y4[i] = first[i].y4;
    RunLadderPasses<N>(d, v, t, drive, feedbackFloor, y4, p);
    HWY_UNROLL(4)
    for (int i = 0; i < N; ++i) {
        v[i].s1 = FlushTiny(d, hn::Add(p[i].y1, p[i].d1));
        v[i].s2 = FlushTiny(d, hn::Add(p[i].y2, p[i].d2));
        v[i].s3 = FlushTiny(d, hn::Add(p[i].y3, p[i].d3));
        v[i].s4 = FlushTiny(d, hn::Add(p[i].y4, p[i].d4));
        v[i].x = hn::Mul(p[i].y4, v[i].outputCompensation);
    }
}

template <class D>
HWY_INLINE void LadderRun(D d, LadderLanes<D>& v)
{
    LadderRuns<1>(d, &v);
}

} // namespace kestrune::dsp::HWY_NAMESPACE::lane
HWY_AFTER_NAMESPACE();

#endif // KESTRUNE_LANE_BLOCKS_ENTER
