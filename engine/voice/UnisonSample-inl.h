// One sample of the unison voices of a vector, shared by the unison run (UnisonWaves.cpp) and
// the stacks across voices (UnisonStacks.cpp): the oscillators' readers, their states kept in
// registers, and the waves a patch weighs. Re-included once per target (Highway's
// foreach_target pattern), after LaneBlocks-inl.h.

#include "model/PatchEnums.h"

#include <cstdint>
#include <type_traits>

#if defined(KESTRUNE_UNISON_SAMPLE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KESTRUNE_UNISON_SAMPLE_INL_H_
#undef KESTRUNE_UNISON_SAMPLE_INL_H_
#else
#define KESTRUNE_UNISON_SAMPLE_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// An oscillator's readers at one sample, as lane::Saw and lane::Pulse give them. A step
// correction is worked out only when some lane lies within an increment of its wrap: elsewhere
// PolyBlep is +0 on every lane, which leaves the saw's ramp (never -0) and the pulse's level as
// they are, so those are taken without it.
template <class DD>
struct Readers {
    hn::Vec<DD> phase, increment, width;

    HWY_INLINE bool NearWrap(hn::Vec<DD> t) const { return lane::AnyNearWrap(DD(), t, increment); }
    HWY_INLINE lane::VF<DD> Step(hn::Vec<DD> t, bool near) const
    {
        return near ? lane::PolyBlep(DD(), t, increment) : hn::Zero(lane::FloatOf<DD>());
    }
    HWY_INLINE lane::VF<DD> Ramp() const
    {
        const DD d;
        return hn::DemoteTo(lane::FloatOf<DD>(), hn::Sub(hn::Mul(hn::Set(d, 2.0), phase), hn::Set(d, 1.0)));
    }
    // kClear: no lane is near an edge on this sample (Clearance), so the test is not made.
    template <bool kClear>
    HWY_INLINE lane::VF<DD> Saw() const
    {
        if (kClear || !NearWrap(phase))
            return Ramp();
        return lane::Saw(DD(), phase, lane::PolyBlep(DD(), phase, increment));
    }
    // The saw (when `saw`) and the pulse, which share the correction at the phase, on a sample
    // that may be near an edge.
    HWY_INLINE void SawAndPulse(bool saw, lane::VF<DD>& sawOut, lane::VF<DD>& pulseOut) const
    {
        const DD d;
        const hn::Vec<DD> past = lane::PulsePast(d, phase, width);
        // Both edges in one test; which one is near is asked only when one is.
        if (!lane::AnyNearWrap(d, phase, past, increment)) {
            if (saw)
                sawOut = Ramp();
            pulseOut = lane::PulseLevel(d, phase, width);
            return;
        }
        const bool near = NearWrap(phase), nearPast = NearWrap(past);
        const lane::VF<DD> blep = Step(phase, near);
        if (saw)
            sawOut = near ? lane::Saw(d, phase, blep) : Ramp();
        pulseOut = lane::PulseOf(d, phase, width, blep, Step(past, nearPast));
    }

    // Per lane, how many samples from this one on surely keep clear of the wrap (with `edge`,
    // of the pulse's edge too), so that no step correction there is anything but +0; 0 where
    // the lane is near one now, for a NaN, or a negative increment. The room before the nearer
    // edge, measured as AnyNearWrap measures it, is divided by the increment; the margins
    // cover the rounding of the phase's sums (below 2^-54 a sample while it stays under 1),
    // of the pulse's distance and of the room, and the count stops a sample short of the
    // quotient, which covers the division's own rounding. Within that many samples the phase
    // does not wrap, so it only grows.
    HWY_INLINE hn::Vec<DD> Clearance(bool edge) const
    {
        const DD d;
        const hn::Vec<DD> zero = hn::Zero(d), one = hn::Set(d, 1.0);
        const hn::Vec<DD> top = hn::Sub(one, increment);
        hn::Vec<DD> room = hn::Sub(top, phase), past = phase;
        if (edge) {
            past = lane::PulsePast(d, phase, width);
            room = lane::Smaller(room, hn::Sub(top, past)); // a NaN past is caught below
        }
        hn::Vec<DD> steps = hn::Div(hn::Sub(room, hn::Set(d, 0x1p-50)), hn::Add(increment, hn::Set(d, 0x1p-52)));
        steps = lane::Select(lane::AtLeast(steps, one), steps, zero);
        steps = lane::Select(lane::AtLeast(increment, zero), steps, zero);
        steps = lane::Select(lane::AtLeast(phase, increment), steps, zero);
        return edge ? lane::Select(lane::AtLeast(past, increment), steps, zero) : steps;
    }
};

// The parts of the classic oscillators that add in, as bits tested in the loop.
enum UnisonPart : unsigned {
    kSaw = 1,
    kSine = 2,
    kSquare = 4,
    kTriangle = 8,
    kSaw2 = 16,
    kPulse2 = 32,
    kTriangle2 = 64,
    kSine2 = 128
};

// The waveform weights and levels as vectors: one value across the vector, or one per lane.
template <class DD>
struct Weights {
    lane::VF<DD> saw, sine, square, triangle, normaliser, level1, level2;
};

// The oscillators' states of one vector of unison voices, kept in registers over a run.
template <class DD>
struct States {
    hn::Vec<DD> phase1, phase2, increment1, increment2, width1, width2;
    lane::VF<DD> triangle1, triangle2;
};

// The pulses' levels and the integrators' drives over a stretch that ClearSamples counts clear:
// no lane comes near a pulse edge there and the phases do not wrap, so each lane's level, +1 or
// -1, holds over the stretch, and with it the drive its integrator adds on every sample. The
// second pulse only where `parts` read it (ClearSamples then measures its edge too).
template <class DD>
struct HeldPulses {
    lane::VF<DD> pulse1, drive1, pulse2, drive2;
};

template <class DD, class Parts>
HWY_INLINE HeldPulses<DD> HoldPulses(DD d, Parts parts, const States<DD>& o)
{
    HeldPulses<DD> h;
    h.pulse1 = lane::PulseLevel(d, o.phase1, o.width1);
    h.drive1 = lane::TriangleDrive(d, o.increment1, h.pulse1);
    h.pulse2 = h.drive2 = hn::Zero(lane::FloatOf<DD>());
    if ((parts & (kPulse2 | kTriangle2)) != 0) {
        h.pulse2 = lane::PulseLevel(d, o.phase2, o.width2);
        h.drive2 = lane::TriangleDrive(d, o.increment2, h.pulse2);
    }
    return h;
}

// One sample of RenderUnisonWavesImpl for the voices of a vector, before the centre gain, the
// phases left for the caller to move on, equal to it but for the sign of a zero: every caller adds
// the samples, times their gains and pans, into sums that start at +0, which a zero of either
// sign leaves as they are (and a sum from +0 never becomes -0). So the sum starts from the saw
// rather than from +0 plus the saw, and a wave of zero weight, which adds a zero, is skipped; the
// first integrator always runs. The step corrections are worked out only on samples where some
// voice of the vector is near a wrap (Readers).
// `parts` is an unsigned or a std::integral_constant of one, which folds the tests away.
// kClear: no lane of the oscillators read is near an edge (ClearSamples), and `held` holds the
// pulses of the stretch (HoldPulses); elsewhere `held` is not read.
template <bool kClear, class DD, class Parts>
HWY_INLINE lane::VF<DD> UnisonSample(DD d, Parts parts, const Weights<DD>& w, States<DD>& o,
                                     const HeldPulses<DD>& held)
{
    const lane::FloatOf<DD> df;
    auto s = hn::Zero(df);
    const Readers<DD> osc1{o.phase1, o.increment1, o.width1};
    lane::VF<DD> saw1 = hn::Zero(df), pulse = kClear ? held.pulse1 : saw1;
    if (kClear) {
        if ((parts & kSaw) != 0)
            saw1 = osc1.Ramp();
    } else {
        osc1.SawAndPulse((parts & kSaw) != 0, saw1, pulse);
    }
    if ((parts & kSaw) != 0)
        s = hn::Mul(saw1, w.saw);
    if ((parts & kSine) != 0)
        s = hn::Add(s, hn::Mul(lane::Sine(d, o.phase1), w.sine));
    if ((parts & kSquare) != 0)
        s = hn::Add(s, hn::Mul(pulse, w.square));
    const auto tri = kClear ? lane::TriangleStep(df, held.drive1, o.triangle1)
                            : lane::TriangleFrom(d, o.increment1, pulse, o.triangle1);
    if ((parts & kTriangle) != 0)
        s = hn::Add(s, hn::Mul(tri, w.triangle));
    s = hn::Mul(hn::Mul(s, w.normaliser), w.level1);
    const Readers<DD> osc2{o.phase2, o.increment2, o.width2};
    if ((parts & kSaw2) != 0)
        s = hn::Add(s, hn::Mul(osc2.template Saw<kClear>(), w.level2));
    if ((parts & (kPulse2 | kTriangle2)) != 0) {
        lane::VF<DD> unused = hn::Zero(df), pulse2 = kClear ? held.pulse2 : unused;
        if (!kClear)
            osc2.SawAndPulse(false, unused, pulse2);
        if ((parts & kPulse2) != 0)
            s = hn::Add(s, hn::Mul(pulse2, w.level2));
        else
            s = hn::Add(s, hn::Mul(kClear ? lane::TriangleStep(df, held.drive2, o.triangle2)
                                          : lane::TriangleFrom(d, o.increment2, pulse2, o.triangle2),
                                   w.level2));
    }
    if ((parts & kSine2) != 0)
        s = hn::Add(s, hn::Mul(lane::Sine(d, o.phase2), w.level2));
    return s;
}

// How many samples from this one on, up to `limit`, no lane of the oscillators that `parts`
// read comes near an edge: the first oscillator's wrap and pulse edge (its pulse always runs),
// the second's wrap and, for its pulse or triangle, its edge.
template <class DD, class Parts>
HWY_INLINE std::uint32_t ClearSamples(DD d, Parts parts, const States<DD>& o, std::uint32_t limit)
{
    hn::Vec<DD> steps = Readers<DD>{o.phase1, o.increment1, o.width1}.Clearance(true);
    if ((parts & (kSaw2 | kPulse2 | kTriangle2)) != 0)
        steps = lane::Smaller(steps, Readers<DD>{o.phase2, o.increment2, o.width2}.Clearance(
                                         (parts & (kPulse2 | kTriangle2)) != 0));
    const double least = hn::GetLane(hn::MinOfLanes(d, steps));
    return least < static_cast<double>(limit) ? static_cast<std::uint32_t>(least) : limit;
}

// `step(clear, j, held)` for samples j = 0 .. samples - 1 in order, where `clear` is a
// std::bool_constant: true over the stretches ClearSamples finds, with `held` their pulses
// (HoldPulses), false on the samples between, where the edges are tested. An edge that ends a
// stretch is passed over the next few samples (the one ClearSamples leaves short, the one before
// the edge and the one after it), so those are tested without counting again. `step` moves the
// states on.
template <class DD, class Parts, class Step>
HWY_INLINE void EachSample(DD d, Parts parts, const States<DD>& o, std::uint32_t samples, const Step& step)
{
    constexpr std::uint32_t kTested = 3;
    const lane::VF<DD> zero = hn::Zero(lane::FloatOf<DD>());
    HeldPulses<DD> held{zero, zero, zero, zero};
    for (std::uint32_t j = 0; j < samples;) {
        const std::uint32_t clear = j + ClearSamples(d, parts, o, samples - j);
        if (j < clear)
            held = HoldPulses(d, parts, o);
        for (; j < clear; ++j)
            step(std::true_type(), j, held);
        for (const std::uint32_t end = samples - j < kTested ? samples : j + kTested; j < end; ++j)
            step(std::false_type(), j, held);
    }
}

// The states of the voices of one vector of d from lane u of arrays laid out as UnisonRun's.
template <class DD, class Arrays>
HWY_INLINE States<DD> LoadStates(DD d, const Arrays& a, std::uint32_t u)
{
    const lane::FloatOf<DD> df;
    return {hn::Load(d, a.phase1 + u),     hn::Load(d, a.phase2 + u),     hn::Load(d, a.increment1 + u),
            hn::Load(d, a.increment2 + u), hn::Load(d, a.width1 + u),     hn::Load(d, a.width2 + u),
            hn::Load(df, a.triangle1 + u), hn::Load(df, a.triangle2 + u)};
}

template <class DD, class Arrays>
HWY_INLINE void StoreStates(DD d, const States<DD>& o, Arrays& a, std::uint32_t u)
{
    const lane::FloatOf<DD> df;
    hn::Store(o.phase1, d, a.phase1 + u);
    hn::Store(o.phase2, d, a.phase2 + u);
    hn::Store(o.triangle1, df, a.triangle1 + u);
    hn::Store(o.triangle2, df, a.triangle2 + u);
}

// The phases moved on by one sample, as lane::Advance does. On a sample ClearSamples counted
// clear (kClear) no oscillator it measured wraps: the room it counts keeps phase + increment
// below 1 by its margins, so the floor is +0 and the fractional part is the sum itself. The
// second oscillator is measured only where `parts` read its edges.
template <bool kClear, class DD, class Parts>
HWY_INLINE void Advance(DD d, Parts parts, States<DD>& o)
{
    if (kClear) {
        o.phase1 = hn::Add(o.phase1, o.increment1);
        if ((parts & (kSaw2 | kPulse2 | kTriangle2)) != 0)
            o.phase2 = hn::Add(o.phase2, o.increment2);
        else
            o.phase2 = lane::Advance(d, o.phase2, o.increment2);
        return;
    }
    o.phase1 = lane::Advance(d, o.phase1, o.increment1);
    o.phase2 = lane::Advance(d, o.phase2, o.increment2);
}

// The parts that add in for weights and a second wave (the union of the members' for stacks).
HWY_INLINE unsigned PartsOf(bool saw, bool sine, bool square, bool triangle, bool level2On, ClassicWave wave2)
{
    return (saw ? kSaw : 0u) | (sine ? kSine : 0u) | (square ? kSquare : 0u) | (triangle ? kTriangle : 0u) |
           (level2On && wave2 == ClassicWave::Saw ? kSaw2 : 0u) |
           (level2On && wave2 == ClassicWave::Pulse ? kPulse2 : 0u) |
           (wave2 == ClassicWave::Triangle ? kTriangle2 : 0u) | // its integrator runs at any level
           (level2On && wave2 == ClassicWave::Sine ? kSine2 : 0u);
}

// RenderUnisonWavesImpl sample after sample for the voices one vector of d holds from voice u, the
// states kept in registers (UnisonSample).
// Panned: each voice's sample times its pans into voiceLeft and voiceRight; else only times its
} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif // KESTRUNE_UNISON_SAMPLE_INL_H_
