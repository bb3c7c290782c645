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

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RenderUnisonWavesImpl);

void RenderUnisonWaves(UnisonWaves& w) { HWY_DYNAMIC_DISPATCH(RenderUnisonWavesImpl)(w); }

} // namespace kestrune::dsp
#endif
