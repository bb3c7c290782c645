#include "engine/voice/HybridMixLanes.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/HybridMixLanes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void MixHybridLanesImpl(HybridMixLanes& g, std::uint32_t count)
{
    constexpr int kSources = HybridMixLanes::kSources;
    const hn::CappedTag<float, HybridMixLanes::kLanes> d;
    const hn::RebindToSigned<decltype(d)> di;
    using V = hn::Vec<decltype(d)>;
    using M = hn::Mask<decltype(d)>;
    // count is whole output samples of `oversampling` each.
    const auto mask = [di, d](const std::int32_t* lanes) {
        return hn::RebindMask(d, hn::Ne(hn::LoadU(di, lanes), hn::Zero(di)));
    };
    for (std::size_t lane = 0; lane < HybridMixLanes::kLanes; lane += hn::Lanes(d)) {
        V weight[kSources], delaySend[kSources], reverbSend[kSources];
        M on[kSources], delayOn[kSources], reverbOn[kSources];
        for (int s = 0; s < kSources; ++s) {
            on[s] = mask(g.on[s] + lane);
            delayOn[s] = hn::And(on[s], mask(g.delayOn[s] + lane));
            reverbOn[s] = hn::And(on[s], mask(g.reverbOn[s] + lane));
            weight[s] = hn::LoadU(d, g.weight[s] + lane);
            delaySend[s] = hn::LoadU(d, g.delaySend[s] + lane);
            reverbSend[s] = hn::LoadU(d, g.reverbSend[s] + lane);
        }
        const V norm = hn::LoadU(d, g.norm + lane);
        for (std::uint32_t j = 0; j < count; ++j) {
            V mixed = hn::Zero(d);
            V delaySum = hn::Zero(d);
            V reverbSum = hn::Zero(d);
            for (int s = 0; s < kSources; ++s) {
                if (g.source[s] == nullptr)
                    continue;
                const V signal = hn::LoadU(d, g.source[s]->signal[j] + lane);
                const V wet = hn::LoadU(d, g.source[s]->wet[j] + lane);
                mixed = hn::IfThenElse(on[s], hn::Add(mixed, hn::Mul(weight[s], signal)), mixed);
                delaySum = hn::IfThenElse(delayOn[s], hn::Add(delaySum, hn::Mul(wet, delaySend[s])), delaySum);
                reverbSum = hn::IfThenElse(reverbOn[s], hn::Add(reverbSum, hn::Mul(wet, reverbSend[s])), reverbSum);
            }
            const V k = hn::LoadU(d, g.gain[j] + lane);
            const V level = hn::LoadU(d, g.level[j] + lane);
            hn::StoreU(hn::Mul(hn::Mul(hn::Div(mixed, norm), level), k), d, g.dry[j] + lane);
            hn::StoreU(hn::Mul(delaySum, k), d, g.delay[j] + lane);
            hn::StoreU(hn::Mul(reverbSum, k), d, g.reverb[j] + lane);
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
