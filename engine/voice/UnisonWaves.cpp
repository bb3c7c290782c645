#include "engine/voice/UnisonWaves.h"

#include "model/PatchEnums.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/UnisonWaves.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/UnisonSample-inl.h"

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
    EachSample(d, parts, o, samples, [&](auto clear, std::uint32_t j, const auto& held) HWY_ATTR {
        auto s = UnisonSample<decltype(clear)::value>(d, parts, w, o, held);
        if (gained)
            s = hn::Mul(s, gain);
        if constexpr (kPanned) {
            hn::Store(hn::Mul(s, panLeft), df, r.voiceLeft[j] + u);
            hn::Store(hn::Mul(s, panRight), df, r.voiceRight[j] + u);
        } else {
            hn::Store(s, df, r.voiceLeft[j] + u);
        }
        Advance<decltype(clear)::value>(d, parts, o);
    });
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


} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RenderUnisonWavesImpl);

void RenderUnisonWaves(UnisonWaves& w) { HWY_DYNAMIC_DISPATCH(RenderUnisonWavesImpl)(w); }

HWY_EXPORT(RenderUnisonRunImpl);

void RenderUnisonRun(UnisonRun& r) { HWY_DYNAMIC_DISPATCH(RenderUnisonRunImpl)(r); }

} // namespace kestrune::dsp
#endif
