#include "engine/voice/UnisonWaves.h"

#include "model/PatchEnums.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/UnisonWaves.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The per-voice arithmetic of RenderClassicOscillators for a single unison voice, as many voices
// to a vector as four doubles allow, in the scalar order (the sum starts at 0).
void RenderUnisonWavesImpl(UnisonWaves& w)
{
    const hn::CappedTag<double, 4> d;
    const lane::FloatOf<decltype(d)> df;
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(d));
    const auto wave2 = static_cast<ClassicWave>(w.wave2);
    for (std::uint32_t u = 0; u < w.count; u += n) {
        const auto phase1 = hn::Load(d, w.phase1 + u);
        const auto increment1 = hn::Load(d, w.increment1 + u);
        const auto phase2 = hn::Load(d, w.phase2 + u);
        const auto increment2 = hn::Load(d, w.increment2 + u);
        auto t1 = hn::Load(df, w.triangle1 + u);
        auto s = hn::Zero(df);
        const auto blep1 = lane::PolyBlep(d, phase1, increment1);
        if (w.saw != 0.0f)
            s = hn::Add(s, hn::Mul(lane::Saw(d, phase1, blep1), hn::Set(df, w.saw)));
        if (w.sine != 0.0f)
            s = hn::Add(s, hn::Mul(lane::Sine(d, phase1), hn::Set(df, w.sine)));
        const auto pulse = lane::Pulse(d, phase1, increment1, hn::Load(d, w.width1 + u), blep1);
        s = hn::Add(s, hn::Mul(pulse, hn::Set(df, w.square)));
        s = hn::Add(s, hn::Mul(lane::TriangleFrom(d, increment1, pulse, t1), hn::Set(df, w.triangle)));
        s = hn::Mul(hn::Mul(s, hn::Set(df, w.normaliser)), hn::Set(df, w.level1));
        const auto level2 = hn::Set(df, w.level2);
        const auto pulse2 = [&]() HWY_ATTR {
            return lane::Pulse(d, phase2, increment2, hn::Load(d, w.width2 + u), lane::PolyBlep(d, phase2, increment2));
        };
        switch (wave2) {
        case ClassicWave::Saw:
            if (w.level2 != 0.0f)
                s = hn::Add(s, hn::Mul(lane::Saw(d, phase2, lane::PolyBlep(d, phase2, increment2)), level2));
            break;
        case ClassicWave::Pulse:
            if (w.level2 != 0.0f)
                s = hn::Add(s, hn::Mul(pulse2(), level2));
            break;
        case ClassicWave::Triangle: {
            auto t2 = hn::Load(df, w.triangle2 + u);
            s = hn::Add(s, hn::Mul(lane::TriangleFrom(d, increment2, pulse2(), t2), level2));
            hn::Store(t2, df, w.triangle2 + u);
            break;
        }
        case ClassicWave::Sine:
            if (w.level2 != 0.0f)
                s = hn::Add(s, hn::Mul(lane::Sine(d, phase2), level2));
            break;
        default: break;
        }
        hn::Store(s, df, w.voice + u);
        hn::Store(t1, df, w.triangle1 + u);
        hn::Store(lane::Advance(d, phase1, increment1), d, w.next1 + u);
        hn::Store(lane::Advance(d, phase2, increment2), d, w.next2 + u);
    }
}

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
    HWY_INLINE lane::VF<DD> Saw() const
    {
        return NearWrap(phase) ? lane::Saw(DD(), phase, lane::PolyBlep(DD(), phase, increment)) : Ramp();
    }
    // The saw (when `saw`) and the pulse, which share the correction at the phase.
    HWY_INLINE void SawAndPulse(bool saw, lane::VF<DD>& sawOut, lane::VF<DD>& pulseOut) const
    {
        const DD d;
        const hn::Vec<DD> past = lane::PulsePast(d, phase, width);
        // Both edges in one test; which one is near is asked only when one is.
        if (!lane::AnyNearWrap(d, phase, past, increment)) {
            if (saw)
                sawOut = Ramp();
            pulseOut = hn::DemoteTo(lane::FloatOf<DD>(),
                                    lane::Select(lane::Less(phase, width), hn::Set(d, 1.0), hn::Set(d, -1.0)));
            return;
        }
        const bool near = NearWrap(phase), nearPast = NearWrap(past);
        const lane::VF<DD> blep = Step(phase, near);
        if (saw)
            sawOut = near ? lane::Saw(d, phase, blep) : Ramp();
        pulseOut = lane::PulseOf(d, phase, width, blep, Step(past, nearPast));
    }
};

using Voices = float[UnisonRun::kMaxSamples][UnisonRun::kMaxVoices];

#if HWY_TARGET != HWY_SCALAR
// The lower (upper) pairs of floats of a and b, one after the other, within each 128-bit block.
template <class DF>
HWY_INLINE hn::Vec<DF> PairsLower(DF df, hn::Vec<DF> a, hn::Vec<DF> b)
{
    const hn::Repartition<double, DF> d64;
    return hn::BitCast(df, hn::InterleaveLower(d64, hn::BitCast(d64, a), hn::BitCast(d64, b)));
}
template <class DF>
HWY_INLINE hn::Vec<DF> PairsUpper(DF df, hn::Vec<DF> a, hn::Vec<DF> b)
{
    const hn::Repartition<double, DF> d64;
    return hn::BitCast(df, hn::InterleaveUpper(d64, hn::BitCast(d64, a), hn::BitCast(d64, b)));
}

// Four rows of four floats turned: out[k] holds element k of each row, in row order.
template <class D4>
HWY_INLINE void TurnFour(D4 d4, const hn::Vec<D4>* rows, hn::Vec<D4>* out)
{
    const hn::Vec<D4> low01 = hn::InterleaveLower(d4, rows[0], rows[1]);
    const hn::Vec<D4> low23 = hn::InterleaveLower(d4, rows[2], rows[3]);
    const hn::Vec<D4> high01 = hn::InterleaveUpper(d4, rows[0], rows[1]);
    const hn::Vec<D4> high23 = hn::InterleaveUpper(d4, rows[2], rows[3]);
    out[0] = PairsLower(d4, low01, low23);
    out[1] = PairsUpper(d4, low01, low23);
    out[2] = PairsLower(d4, high01, high23);
    out[3] = PairsUpper(d4, high01, high23);
}
#endif

// Each sample's voices added one after another, in voice order, starting from zero, several
// samples at a time: a block of voices over as many samples is turned so that one vector holds
// one voice's samples, which the vectors then add up lane by lane. Eight voices of eight samples
// where the target has eight floats to a vector, else four of four; reads the voices up to
// count rounded up to four.
HWY_INLINE void SumVoices(const Voices& voices, std::uint32_t count, std::uint32_t samples, float* out)
{
    std::uint32_t j = 0;
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    if (count > 4) {
        const hn::FixedTag<float, 8> d8;
        using V8 = hn::Vec<decltype(d8)>;
        const auto lower = [&](V8 a, V8 b) HWY_ATTR { return PairsLower(d8, a, b); };
        const auto upper = [&](V8 a, V8 b) HWY_ATTR { return PairsUpper(d8, a, b); };
        for (; j + 8 <= samples; j += 8) {
            V8 row[8];
            for (int k = 0; k < 8; ++k)
                row[k] = hn::Load(d8, voices[j + k]);
            // Pairs of samples, then quads, within each half: voice v of samples 0-3 and v + 4 ...
            V8 pair[8], quad[8];
            for (int k = 0; k < 4; ++k) {
                pair[2 * k] = hn::InterleaveLower(d8, row[2 * k], row[2 * k + 1]);
                pair[2 * k + 1] = hn::InterleaveUpper(d8, row[2 * k], row[2 * k + 1]);
            }
            for (int h = 0; h < 2; ++h) {
                quad[4 * h] = lower(pair[4 * h], pair[4 * h + 2]);     // voices 0 and 4
                quad[4 * h + 1] = upper(pair[4 * h], pair[4 * h + 2]); // 1 and 5
                quad[4 * h + 2] = lower(pair[4 * h + 1], pair[4 * h + 3]);
                quad[4 * h + 3] = upper(pair[4 * h + 1], pair[4 * h + 3]);
            }
            // ... then samples 0-3 and 4-7 of one voice side by side (count is 5 to 8).
            V8 sum = hn::Zero(d8);
            for (int v = 0; v < 4; ++v)
                sum = hn::Add(sum, hn::ConcatLowerLower(d8, quad[4 + v], quad[v]));
            sum = hn::Add(sum, hn::ConcatUpperUpper(d8, quad[4], quad[0]));
            if (count > 5)
                sum = hn::Add(sum, hn::ConcatUpperUpper(d8, quad[5], quad[1]));
            if (count > 6)
                sum = hn::Add(sum, hn::ConcatUpperUpper(d8, quad[6], quad[2]));
            if (count > 7)
                sum = hn::Add(sum, hn::ConcatUpperUpper(d8, quad[7], quad[3]));
            hn::Store(sum, d8, out + j);
        }
    }
#endif
#if HWY_TARGET != HWY_SCALAR
    const hn::FixedTag<float, 4> d4;
    using V4 = hn::Vec<decltype(d4)>;
    for (; j + 4 <= samples; j += 4) {
        V4 sum = hn::Zero(d4);
        for (std::uint32_t u = 0; u < count; u += 4) {
            const V4 rows[4] = {hn::Load(d4, voices[j] + u), hn::Load(d4, voices[j + 1] + u),
                                hn::Load(d4, voices[j + 2] + u), hn::Load(d4, voices[j + 3] + u)};
            V4 turned[4];
            TurnFour(d4, rows, turned);
            for (std::uint32_t k = 0; k < 4 && u + k < count; ++k)
                sum = hn::Add(sum, turned[k]);
        }
        hn::Store(sum, d4, out + j);
    }
#endif
    for (; j < samples; ++j) {
        float sum = 0.0f;
        for (std::uint32_t u = 0; u < count; ++u)
            sum += voices[j][u];
        out[j] = sum;
    }
}

// Up to four voices, given their gains already (in voiceLeft): each sample's voices times their
// pans, added into left and right in voice order, starting from zero, four samples at a time from
// a turned block, so that one vector holds one voice's four samples and its pans are one value
// across it.
HWY_INLINE void PanAndSum(UnisonRun& r)
{
    const std::uint32_t count = r.count, samples = r.samples;
    std::uint32_t j = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::FixedTag<float, 4> d4;
    using V4 = hn::Vec<decltype(d4)>;
    V4 panLeft[4], panRight[4];
    for (std::uint32_t u = 0; u < 4; ++u) {
        panLeft[u] = hn::Set(d4, r.panLeft[u]);
        panRight[u] = hn::Set(d4, r.panRight[u]);
    }
    for (; j + 4 <= samples; j += 4) {
        const V4 voices[4] = {hn::Load(d4, r.voiceLeft[j]), hn::Load(d4, r.voiceLeft[j + 1]),
                              hn::Load(d4, r.voiceLeft[j + 2]), hn::Load(d4, r.voiceLeft[j + 3])};
        V4 turned[4];
        TurnFour(d4, voices, turned);
        V4 left = hn::Zero(d4), right = hn::Zero(d4);
        for (std::uint32_t u = 0; u < count; ++u) {
            left = hn::Add(left, hn::Mul(turned[u], panLeft[u]));
            right = hn::Add(right, hn::Mul(turned[u], panRight[u]));
        }
        hn::Store(left, d4, r.left + j);
        hn::Store(right, d4, r.right + j);
    }
#endif
    for (; j < samples; ++j) {
        float left = 0.0f, right = 0.0f;
        for (std::uint32_t u = 0; u < count; ++u) {
            left += r.voiceLeft[j][u] * r.panLeft[u];
            right += r.voiceLeft[j][u] * r.panRight[u];
        }
        r.left[j] = left;
        r.right[j] = right;
    }
}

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

// One sample of RenderUnisonWavesImpl for the voices of a vector, before the centre gain, the
// phases left for the caller to move on. A wave of zero weight adds an exact zero to a finite sum
// (which starts at +0 and so never becomes -0), so it is skipped; the first integrator always
// runs. The step corrections are worked out only on samples where some voice of the vector is
// near a wrap (Readers).
template <class DD>
HWY_INLINE lane::VF<DD> UnisonSample(DD d, unsigned parts, const Weights<DD>& w, States<DD>& o)
{
    const lane::FloatOf<DD> df;
    auto s = hn::Zero(df);
    const Readers<DD> osc1{o.phase1, o.increment1, o.width1};
    lane::VF<DD> saw1 = hn::Zero(df), pulse = saw1;
    osc1.SawAndPulse((parts & kSaw) != 0, saw1, pulse);
    if ((parts & kSaw) != 0)
        s = hn::Add(s, hn::Mul(saw1, w.saw));
    if ((parts & kSine) != 0)
        s = hn::Add(s, hn::Mul(lane::Sine(d, o.phase1), w.sine));
    if ((parts & kSquare) != 0)
        s = hn::Add(s, hn::Mul(pulse, w.square));
    const auto tri = lane::TriangleFrom(d, o.increment1, pulse, o.triangle1);
    if ((parts & kTriangle) != 0)
        s = hn::Add(s, hn::Mul(tri, w.triangle));
    s = hn::Mul(hn::Mul(s, w.normaliser), w.level1);
    const Readers<DD> osc2{o.phase2, o.increment2, o.width2};
    if ((parts & kSaw2) != 0)
        s = hn::Add(s, hn::Mul(osc2.Saw(), w.level2));
    if ((parts & (kPulse2 | kTriangle2)) != 0) {
        lane::VF<DD> unused = hn::Zero(df), pulse2 = unused;
        osc2.SawAndPulse(false, unused, pulse2);
        if ((parts & kPulse2) != 0)
            s = hn::Add(s, hn::Mul(pulse2, w.level2));
        else
            s = hn::Add(s, hn::Mul(lane::TriangleFrom(d, o.increment2, pulse2, o.triangle2), w.level2));
    }
    if ((parts & kSine2) != 0)
        s = hn::Add(s, hn::Mul(lane::Sine(d, o.phase2), w.level2));
    return s;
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

template <class DD>
HWY_INLINE void Advance(DD d, States<DD>& o)
{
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
// gain, into voiceLeft.
template <bool kPanned, class DD>
HWY_INLINE void RunVoices(DD d, UnisonRun& r, unsigned parts, std::uint32_t u)
{
    const lane::FloatOf<DD> df;
    const std::uint32_t samples = r.samples;
    States<DD> o = LoadStates(d, r, u);
    const Weights<DD> w{hn::Set(df, r.saw),        hn::Set(df, r.sine),   hn::Set(df, r.square),
                        hn::Set(df, r.triangle),   hn::Set(df, r.normaliser), hn::Set(df, r.level1),
                        hn::Set(df, r.level2)};
    const auto gain = hn::Load(df, r.gain + u);
    const auto panLeft = hn::Load(df, r.panLeft + u);
    const auto panRight = hn::Load(df, r.panRight + u);
    const bool gained = !hn::AllTrue(df, hn::Eq(gain, hn::Set(df, 1.0f))); // times 1 changes nothing
    float* outLeft = r.voiceLeft[0] + u;
    float* outRight = r.voiceRight[0] + u;
    for (std::uint32_t j = 0; j < samples; ++j, outLeft += UnisonRun::kMaxVoices, outRight += UnisonRun::kMaxVoices) {
        auto s = UnisonSample(d, parts, w, o);
        if (gained)
            s = hn::Mul(s, gain);
        if constexpr (kPanned) {
            hn::Store(hn::Mul(s, panLeft), df, outLeft);
            hn::Store(hn::Mul(s, panRight), df, outRight);
        } else {
            hn::Store(s, df, outLeft);
        }
        Advance(d, o);
    }
    StoreStates(d, o, r, u);
}

// As many voices to a vector as the target's doubles allow, up to eight; up to four voices take
// four-double vectors, which cost half as much where eight-double ones are split in two.
void RenderUnisonRunImpl(UnisonRun& r)
{
    const auto wave2 = static_cast<ClassicWave>(r.wave2);
    const unsigned parts = PartsOf(r.saw != 0.0f, r.sine != 0.0f, r.square != 0.0f, r.triangle != 0.0f,
                                   r.level2 != 0.0f, wave2);
    const hn::CappedTag<double, UnisonRun::kMaxVoices> d;
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(d));
    // SumVoices reads whole blocks of four voices: narrower vectors fill the spare lanes too.
    const std::uint32_t lanes = n >= 4 ? r.count : (r.count + 3) & ~3u;
    if (r.count <= 4) {
        if (hn::MaxLanes(d) > 4)
            RunVoices<false>(hn::CappedTag<double, 4>(), r, parts, 0);
        else
            for (std::uint32_t u = 0; u < lanes; u += n)
                RunVoices<false>(d, r, parts, u);
        PanAndSum(r);
        return;
    }
    for (std::uint32_t u = 0; u < lanes; u += n)
        RunVoices<true>(d, r, parts, u);
    SumVoices(r.voiceLeft, r.count, r.samples, r.left);
    SumVoices(r.voiceRight, r.count, r.samples, r.right);
}

// A row's (or two rows') centre gains and pans, and whether any gain is not 1 (times 1 changes
// nothing).
template <class DD>
struct Gains {
    lane::VF<DD> gain, panLeft, panRight;
    bool gained;
};

template <class DD>
HWY_INLINE Gains<DD> LoadGains(DD, const UnisonStacks& s, std::uint32_t at)
{
    const lane::FloatOf<DD> df;
    const auto gain = hn::Load(df, s.gain + at);
    return {gain, hn::Load(df, s.panLeft + at), hn::Load(df, s.panRight + at),
            !hn::AllTrue(df, hn::Eq(gain, hn::Set(df, 1.0f)))};
}

// One row of the stacks (unison voice `row` of the members from m0, as many as a vector of d
// holds) over the run, each sample added into the members' sums: the first row starts them from
// zero, so that each member's sum runs over its voices in voice order as RenderUnisonRun's does.
template <bool kFirst, class DD>
HWY_INLINE void RunRow(DD d, UnisonStacks& s, unsigned parts, std::uint32_t row, std::uint32_t m0)
{
    const lane::FloatOf<DD> df;
    const std::uint32_t at = row * UnisonStacks::kMembers + m0;
    States<DD> o = LoadStates(d, s, at);
    const Weights<DD> w{hn::Load(df, s.saw + m0),        hn::Load(df, s.sine + m0),   hn::Load(df, s.square + m0),
                        hn::Load(df, s.triangle + m0),   hn::Load(df, s.normaliser + m0),
                        hn::Load(df, s.level1 + m0),     hn::Load(df, s.level2 + m0)};
    const Gains<DD> g = LoadGains(d, s, at);
    for (std::uint32_t j = 0; j < s.samples; ++j) {
        auto x = UnisonSample(d, parts, w, o);
        if (g.gained)
            x = hn::Mul(x, g.gain);
        float* left = s.left[j] + m0;
        float* right = s.right[j] + m0;
        const auto sumLeft = kFirst ? hn::Zero(df) : hn::Load(df, left);
        const auto sumRight = kFirst ? hn::Zero(df) : hn::Load(df, right);
        hn::Store(hn::Add(sumLeft, hn::Mul(x, g.panLeft)), df, left);
        hn::Store(hn::Add(sumRight, hn::Mul(x, g.panRight)), df, right);
        Advance(d, o);
    }
    StoreStates(d, o, s, at);
}

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
// Two rows at once where the target has eight doubles to a vector: row `row` in the lower half,
// the next in the upper, each sample's lower half added into the sums before the upper, so each
// member's voices still add in voice order.
template <bool kFirst>
HWY_INLINE void RunRowPair(UnisonStacks& s, unsigned parts, std::uint32_t row)
{
    using D8 = hn::FixedTag<double, 8>;
    const D8 d;
    const lane::FloatOf<D8> df;
    const hn::FixedTag<float, 4> d4;
    const std::uint32_t at = row * UnisonStacks::kMembers;
    States<D8> o = LoadStates(d, s, at);
    const auto twice = [&](const float* x) HWY_ATTR {
        const auto v = hn::Load(d4, x);
        return hn::Combine(df, v, v);
    };
    const Weights<D8> w{twice(s.saw),        twice(s.sine),   twice(s.square), twice(s.triangle),
                        twice(s.normaliser), twice(s.level1), twice(s.level2)};
    const Gains<D8> g = LoadGains(d, s, at);
    for (std::uint32_t j = 0; j < s.samples; ++j) {
        auto x = UnisonSample(d, parts, w, o);
        if (g.gained)
            x = hn::Mul(x, g.gain);
        const auto l = hn::Mul(x, g.panLeft);
        const auto r = hn::Mul(x, g.panRight);
        auto sumLeft = kFirst ? hn::Zero(d4) : hn::Load(d4, s.left[j]);
        auto sumRight = kFirst ? hn::Zero(d4) : hn::Load(d4, s.right[j]);
        sumLeft = hn::Add(hn::Add(sumLeft, hn::LowerHalf(d4, l)), hn::UpperHalf(d4, l));
        sumRight = hn::Add(hn::Add(sumRight, hn::LowerHalf(d4, r)), hn::UpperHalf(d4, r));
        hn::Store(sumLeft, d4, s.left[j]);
        hn::Store(sumRight, d4, s.right[j]);
        Advance(d, o);
    }
    StoreStates(d, o, s, at);
}
#endif

// The members' sums finished into their frames: all four members side by side where every one
// is finished, else member by member.
HWY_INLINE void FinishStacks(UnisonStacks& s)
{
    std::uint32_t j = 0;
#if HWY_TARGET != HWY_SCALAR
    if (s.finished == 0xFu) {
        const hn::FixedTag<float, 4> d4;
        const auto level = hn::Load(d4, s.level);
        for (; j < s.samples; ++j) {
            auto left = hn::Load(d4, s.left[j]);
            auto right = hn::Load(d4, s.right[j]);
            if (s.noisy) {
                left = hn::Add(left, hn::Load(d4, s.noiseLeft[j]));
                right = hn::Add(right, hn::Load(d4, s.noiseRight[j]));
            }
            left = hn::Mul(left, level);
            right = hn::Mul(right, level);
            hn::StoreU(hn::InterleaveLower(d4, left, right), d4, s.frames[j]);
            hn::StoreU(hn::InterleaveUpper(d4, left, right), d4, s.frames[j] + 4);
        }
    }
#endif
    for (unsigned rest = s.finished; rest != 0; rest &= rest - 1) {
        const int m = hwy::Num0BitsBelowLS1Bit_Nonzero32(rest);
        for (std::uint32_t k = j; k < s.samples; ++k) {
            float left = s.left[k][m], right = s.right[k][m];
            if (s.noisy) {
                left = left + s.noiseLeft[k][m];
                right = right + s.noiseRight[k][m];
            }
            s.frames[k][2 * m] = left * s.level[m];
            s.frames[k][2 * m + 1] = right * s.level[m];
        }
    }
}

// Row after row, four doubles to a vector at most, or two rows to a vector of eight: a row is one
// unison voice of every member.
void RenderUnisonStacksImpl(UnisonStacks& s)
{
    bool saw = false, sine = false, square = false, triangle = false, level2On = false;
    for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m) {
        saw = saw || s.saw[m] != 0.0f;
        sine = sine || s.sine[m] != 0.0f;
        square = square || s.square[m] != 0.0f;
        triangle = triangle || s.triangle[m] != 0.0f;
        level2On = level2On || s.level2[m] != 0.0f;
    }
    const unsigned parts = PartsOf(saw, sine, square, triangle, level2On, static_cast<ClassicWave>(s.wave2));
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    {
        for (std::uint32_t row = 0; row < s.rows; row += 2) {
            if (row == 0)
                RunRowPair<true>(s, parts, row);
            else
                RunRowPair<false>(s, parts, row);
        }
        FinishStacks(s);
        return;
    }
#endif
    const hn::CappedTag<double, UnisonStacks::kMembers> d;
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(d));
    for (std::uint32_t row = 0; row < s.rows; ++row) {
        for (std::uint32_t m0 = 0; m0 < UnisonStacks::kMembers; m0 += n) {
            if (row == 0)
                RunRow<true>(d, s, parts, row, m0);
            else
                RunRow<false>(d, s, parts, row, m0);
        }
    }
    FinishStacks(s);
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RenderUnisonWavesImpl);

void RenderUnisonWaves(UnisonWaves& w) { HWY_DYNAMIC_DISPATCH(RenderUnisonWavesImpl)(w); }

HWY_EXPORT(RenderUnisonRunImpl);

void RenderUnisonRun(UnisonRun& r) { HWY_DYNAMIC_DISPATCH(RenderUnisonRunImpl)(r); }

HWY_EXPORT(RenderUnisonStacksImpl);

void RenderUnisonStacks(UnisonStacks& s) { HWY_DYNAMIC_DISPATCH(RenderUnisonStacksImpl)(s); }

} // namespace kestrune::dsp
#endif
