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

// A band-limited step correction that is 0 on every lane, without the division, unless some
// lane lies near the wrap (PolyBlep gives exactly +0 on the lanes away from it).
template <class DD>
HWY_INLINE lane::VF<DD> StepNearWrap(DD d, hn::Vec<DD> t, hn::Vec<DD> dt)
{
    if (!lane::AnyNearWrap(d, t, dt))
        return hn::Zero(lane::FloatOf<DD>());
    return lane::PolyBlep(d, t, dt);
}

// The pulse of lane::Pulse with both corrections taken only near a wrap.
template <class DD>
HWY_INLINE lane::VF<DD> PulseNearWrap(DD d, hn::Vec<DD> phase, hn::Vec<DD> increment, hn::Vec<DD> width,
                                      lane::VF<DD> blep)
{
    return lane::PulseOf(d, phase, width, blep, StepNearWrap(d, lane::PulsePast(d, phase, width), increment));
}

// Each sample's voices given their gain and pans, then added into left and right one after
// another, in voice order, starting from zero. Four samples at a time: each block of four voices
// of four samples is turned so that one vector holds one voice's four samples, and that voice's
// gain and pans are one value across the vector. Reads the voices up to count rounded up to four.
HWY_INLINE void PanAndSum(UnisonRun& r)
{
    const std::uint32_t count = r.count, samples = r.samples;
    std::uint32_t j = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::FixedTag<float, 4> d4;
    const hn::Repartition<double, decltype(d4)> d2;
    using V4 = hn::Vec<decltype(d4)>;
    const auto lower = [&](V4 a, V4 b) HWY_ATTR {
        return hn::BitCast(d4, hn::InterleaveLower(d2, hn::BitCast(d2, a), hn::BitCast(d2, b)));
    };
    const auto upper = [&](V4 a, V4 b) HWY_ATTR {
        return hn::BitCast(d4, hn::InterleaveUpper(d2, hn::BitCast(d2, a), hn::BitCast(d2, b)));
    };
    for (; j + 4 <= samples; j += 4) {
        V4 left = hn::Zero(d4), right = hn::Zero(d4);
        for (std::uint32_t u = 0; u < count; u += 4) {
            const V4 r0 = hn::Load(d4, r.voice[j] + u), r1 = hn::Load(d4, r.voice[j + 1] + u);
            const V4 r2 = hn::Load(d4, r.voice[j + 2] + u), r3 = hn::Load(d4, r.voice[j + 3] + u);
            const V4 low01 = hn::InterleaveLower(d4, r0, r1), low23 = hn::InterleaveLower(d4, r2, r3);
            const V4 high01 = hn::InterleaveUpper(d4, r0, r1), high23 = hn::InterleaveUpper(d4, r2, r3);
            const V4 voices[4] = {lower(low01, low23), upper(low01, low23), lower(high01, high23),
                                  upper(high01, high23)};
            for (std::uint32_t k = 0; k < 4 && u + k < count; ++k) {
                V4 v = voices[k];
                if (r.gain[u + k] != 1.0f) // times 1 is the same value
                    v = hn::Mul(v, hn::Set(d4, r.gain[u + k]));
                left = hn::Add(left, hn::Mul(v, hn::Set(d4, r.panLeft[u + k])));
                right = hn::Add(right, hn::Mul(v, hn::Set(d4, r.panRight[u + k])));
            }
        }
        hn::Store(left, d4, r.left + j);
        hn::Store(right, d4, r.right + j);
    }
#endif
    for (; j < samples; ++j) {
        float left = 0.0f, right = 0.0f;
        for (std::uint32_t u = 0; u < count; ++u) {
            const float v = r.gain[u] != 1.0f ? r.voice[j][u] * r.gain[u] : r.voice[j][u];
            left += v * r.panLeft[u];
            right += v * r.panRight[u];
        }
        r.left[j] = left;
        r.right[j] = right;
    }
}

// RenderUnisonWavesImpl sample after sample for as many voices as a full vector of doubles holds,
// the states kept in registers. A wave of zero weight adds an exact zero to a finite sum (which
// starts at +0 and so never becomes -0), so it is skipped; the first integrator always runs. The
// step corrections are worked out only on samples where some voice of the vector is near a wrap.
void RenderUnisonRunImpl(UnisonRun& r)
{
    const hn::CappedTag<double, UnisonRun::kMaxVoices> d;
    const lane::FloatOf<decltype(d)> df;
    const std::uint32_t n = static_cast<std::uint32_t>(hn::Lanes(d));
    // The parts that add in, as bits tested in the loop.
    enum : unsigned { kSaw = 1, kSine = 2, kSquare = 4, kTriangle = 8, kSaw2 = 16, kPulse2 = 32, kTriangle2 = 64, kSine2 = 128 };
    const auto wave2 = static_cast<ClassicWave>(r.wave2);
    const bool level2On = r.level2 != 0.0f;
    const unsigned parts = (r.saw != 0.0f ? kSaw : 0u) | (r.sine != 0.0f ? kSine : 0u) |
                           (r.square != 0.0f ? kSquare : 0u) | (r.triangle != 0.0f ? kTriangle : 0u) |
                           (level2On && wave2 == ClassicWave::Saw ? kSaw2 : 0u) |
                           (level2On && wave2 == ClassicWave::Pulse ? kPulse2 : 0u) |
                           (wave2 == ClassicWave::Triangle ? kTriangle2 : 0u) | // its integrator runs at any level
                           (level2On && wave2 == ClassicWave::Sine ? kSine2 : 0u);
    const std::uint32_t samples = r.samples;
    // PanAndSum reads whole blocks of four voices: narrower vectors fill the spare lanes too.
    const std::uint32_t lanes = n >= 4 ? r.count : (r.count + 3) & ~3u;
    for (std::uint32_t u = 0; u < lanes; u += n) {
        auto phase1 = hn::Load(d, r.phase1 + u);
        auto phase2 = hn::Load(d, r.phase2 + u);
        auto t1 = hn::Load(df, r.triangle1 + u);
        auto t2 = hn::Load(df, r.triangle2 + u);
        const auto increment1 = hn::Load(d, r.increment1 + u);
        const auto increment2 = hn::Load(d, r.increment2 + u);
        const auto width1 = hn::Load(d, r.width1 + u);
        const auto width2 = hn::Load(d, r.width2 + u);
        const auto sawWeight = hn::Set(df, r.saw), sineWeight = hn::Set(df, r.sine);
        const auto squareWeight = hn::Set(df, r.square), triangleWeight = hn::Set(df, r.triangle);
        const auto normaliser = hn::Set(df, r.normaliser), level1 = hn::Set(df, r.level1);
        const auto level2 = hn::Set(df, r.level2);
        float* out = r.voice[0] + u;
        for (std::uint32_t j = 0; j < samples; ++j, out += UnisonRun::kMaxVoices) {
            auto s = hn::Zero(df);
            const auto blep1 = StepNearWrap(d, phase1, increment1);
            if ((parts & kSaw) != 0)
                s = hn::Add(s, hn::Mul(lane::Saw(d, phase1, blep1), sawWeight));
            if ((parts & kSine) != 0)
                s = hn::Add(s, hn::Mul(lane::Sine(d, phase1), sineWeight));
            const auto pulse = PulseNearWrap(d, phase1, increment1, width1, blep1);
            if ((parts & kSquare) != 0)
                s = hn::Add(s, hn::Mul(pulse, squareWeight));
            const auto tri = lane::TriangleFrom(d, increment1, pulse, t1);
            if ((parts & kTriangle) != 0)
                s = hn::Add(s, hn::Mul(tri, triangleWeight));
            s = hn::Mul(hn::Mul(s, normaliser), level1);
            if ((parts & kSaw2) != 0)
                s = hn::Add(s, hn::Mul(lane::Saw(d, phase2, StepNearWrap(d, phase2, increment2)), level2));
            if ((parts & (kPulse2 | kTriangle2)) != 0) {
                const auto pulse2 = PulseNearWrap(d, phase2, increment2, width2, StepNearWrap(d, phase2, increment2));
                if ((parts & kPulse2) != 0)
                    s = hn::Add(s, hn::Mul(pulse2, level2));
                else
                    s = hn::Add(s, hn::Mul(lane::TriangleFrom(d, increment2, pulse2, t2), level2));
            }
            if ((parts & kSine2) != 0)
                s = hn::Add(s, hn::Mul(lane::Sine(d, phase2), level2));
            hn::Store(s, df, out);
            phase1 = lane::Advance(d, phase1, increment1);
            phase2 = lane::Advance(d, phase2, increment2);
        }
        hn::Store(phase1, d, r.phase1 + u);
        hn::Store(phase2, d, r.phase2 + u);
        hn::Store(t1, df, r.triangle1 + u);
        hn::Store(t2, df, r.triangle2 + u);
    }
    PanAndSum(r);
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
