#include "engine/voice/HybridMixLanes.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/HybridMixLanes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The lanes of v widened to double, into to[0 .. Lanes(d)): a half at a time, so that no
// double vector wider than the target's float vector is needed.
template <class D>
HWY_INLINE void StoreWidened(D d, hn::Vec<D> v, double* to)
{
#if HWY_TARGET == HWY_SCALAR
    const hn::Rebind<double, D> dd;
    hn::StoreU(hn::PromoteTo(dd, v), dd, to);
#else
    const hn::Half<D> dh;
    const hn::Rebind<double, decltype(dh)> dd;
    hn::StoreU(hn::PromoteTo(dd, hn::LowerHalf(dh, v)), dd, to);
    hn::StoreU(hn::PromoteTo(dd, hn::UpperHalf(dh, v)), dd, to + hn::Lanes(dh));
#endif
    (void)d;
}

void MixHybridLanesImpl(HybridMixLanes& g, std::uint32_t count)
{
    constexpr int kSources = HybridMixLanes::kSources;
    constexpr int kLanes = HybridMixLanes::kLanes;
    const hn::CappedTag<float, kLanes> d;
    const hn::RebindToSigned<decltype(d)> di;
    using V = hn::Vec<decltype(d)>;
    using M = hn::Mask<decltype(d)>;
    // count is whole output samples of `oversampling` each.
    const auto mask = [di, d](const std::int32_t* lanes) {
        return hn::RebindMask(d, hn::Ne(hn::LoadU(di, lanes), hn::Zero(di)));
    };
    const VoiceLaneGroup* sources[kSources];
    int running = 0;
    int sourceOf[kSources];
    for (int s = 0; s < kSources; ++s)
        if (g.source[s] != nullptr) {
            sources[running] = g.source[s];
            sourceOf[running++] = s;
        }
    for (std::size_t lane = 0; lane < kLanes; lane += hn::Lanes(d)) {
        V weight[kSources], delaySend[kSources], reverbSend[kSources];
        M on[kSources], delayOn[kSources], reverbOn[kSources];
        for (int r = 0; r < running; ++r) {
            const int s = sourceOf[r];
            on[r] = mask(g.on[s] + lane);
            delayOn[r] = hn::And(on[r], mask(g.delayOn[s] + lane));
            reverbOn[r] = hn::And(on[r], mask(g.reverbOn[s] + lane));
            weight[r] = hn::LoadU(d, g.weight[s] + lane);
            delaySend[r] = hn::LoadU(d, g.delaySend[s] + lane);
            reverbSend[r] = hn::LoadU(d, g.reverbSend[s] + lane);
        }
        const V norm = hn::LoadU(d, g.norm + lane);
        double* row = g.frames + lane;
        for (std::uint32_t j = 0; j < count; ++j, row += HybridMixLanes::kRowWidth) {
            V mixed = hn::Zero(d);
            V delaySum = hn::Zero(d);
            V reverbSum = hn::Zero(d);
            for (int r = 0; r < running; ++r) {
                const V signal = hn::LoadU(d, sources[r]->signal[j] + lane);
                const V wet = hn::LoadU(d, sources[r]->wet[j] + lane);
                mixed = hn::IfThenElse(on[r], hn::Add(mixed, hn::Mul(weight[r], signal)), mixed);
                delaySum = hn::IfThenElse(delayOn[r], hn::Add(delaySum, hn::Mul(wet, delaySend[r])), delaySum);
                reverbSum = hn::IfThenElse(reverbOn[r], hn::Add(reverbSum, hn::Mul(wet, reverbSend[r])), reverbSum);
            }
            const V k = hn::LoadU(d, g.gain[j] + lane);
            const V level = hn::LoadU(d, g.level[j] + lane);
            StoreWidened(d, hn::Mul(hn::Mul(hn::Div(mixed, norm), level), k), row);
            StoreWidened(d, hn::Mul(delaySum, k), row + kLanes);
            StoreWidened(d, hn::Mul(reverbSum, k), row + 2 * kLanes);
        }
    }

    // The meters: a voice's left and right lanes side by side, each output sample's peak from 0.
    const hn::CappedTag<float, HybridMixLanes::kLanes / 2> dp;
    const auto max = [](auto a, auto b) { return hn::IfThenElse(hn::Lt(a, b), b, a); }; // std::max(a, b)
    const std::uint32_t oversampling = g.oversampling;
    for (int s = 0; s < kSources; ++s) {
        if (g.source[s] == nullptr)
            continue;
        for (std::size_t voice = 0; voice < HybridMixLanes::kLanes / 2; voice += hn::Lanes(dp)) {
            for (std::uint32_t i = 0, j = 0; j < count; ++i) {
                auto peak = hn::Zero(dp);
                for (std::uint32_t sub = 0; sub < oversampling; ++sub, ++j) {
                    hn::Vec<decltype(dp)> left, right;
                    hn::LoadInterleaved2(dp, g.source[s]->wet[j] + 2 * voice, left, right);
                    peak = max(peak, max(hn::Abs(left), hn::Abs(right)));
                }
                hn::StoreU(peak, dp, g.meter[s][i] + voice);
            }
        }
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp {

HWY_EXPORT(MixHybridLanesImpl);

HybridMixLanesFunction ChooseHybridMixLanes()
{
    return ChosenEntry(HWY_DISPATCH_TABLE(MixHybridLanesImpl));
}

} // namespace kestrune::dsp
#endif
