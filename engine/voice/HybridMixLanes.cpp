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

// std::max(a, b) lane by lane: b only where a < b.
template <class V>
HWY_INLINE V MaxOf(V a, V b)
{
    return hn::IfThenElse(hn::Lt(a, b), b, a);
}

#if HWY_TARGET != HWY_SCALAR
// At each lane pair's left lane, the larger magnitude of the pair, as std::max(|left|, |right|).
template <class V>
HWY_INLINE V PairPeak(V w)
{
    const V magnitude = hn::Abs(w);
    return MaxOf(magnitude, hn::Shuffle2301(magnitude));
}

// The pairs' left lanes of v, into to[0 .. Lanes(d) / 2).
template <class D>
HWY_INLINE void StoreLeftLanes(D d, hn::Vec<D> v, float* to)
{
    const hn::Half<D> dh;
    hn::StoreU(hn::LowerHalf(dh, hn::ConcatEven(d, v, v)), dh, to);
}
#endif

// The lanes lane .. lane + Lanes(d) - 1 of the run with N running sources (sources[0 .. N-1],
// their slots in sourceOf): the frames, and where the vectors hold whole lane pairs also the
// meters, from the wet signals the sends load anyway. Selects: some lane leaves a source or one of
// its sends out (else every sum takes every term, and the selects would keep every lane's sum).
template <int N, bool Selects, bool Layered, class D>
HWY_INLINE void MixLanes(D d, HybridMixLanes& g, const VoiceLaneGroup* const* sources, const int* sourceOf,
                         std::size_t lane, std::uint32_t count, const int* sendRank = nullptr)
{
    constexpr int kLanes = HybridMixLanes::kLanes;
    constexpr int kN = N > 0 ? N : 1;
    // The scalar build holds one lane, never a voice's pair: its meters take a pass of their own.
    const hn::RebindToSigned<D> di;
    using V = hn::Vec<D>;
    using M = hn::Mask<D>;
    const auto mask = [di, d](const std::int32_t* lanes) {
        return hn::RebindMask(d, hn::Ne(hn::LoadU(di, lanes), hn::Zero(di)));
    };
    V weight[kN], delaySend[kN], reverbSend[kN];
    M on[kN], delayOn[kN], reverbOn[kN];
    const float* signal[kN];
    const float* wet[kN];
    for (int r = 0; r < N; ++r) {
        const int s = sourceOf[r];
        on[r] = mask(g.on[s] + lane);
        delayOn[r] = hn::And(on[r], mask(g.delayOn[s] + lane));
        reverbOn[r] = hn::And(on[r], mask(g.reverbOn[s] + lane));
        weight[r] = hn::LoadU(d, g.weight[s] + lane);
        delaySend[r] = hn::LoadU(d, g.delaySend[s] + lane);
        reverbSend[r] = hn::LoadU(d, g.reverbSend[s] + lane);
        signal[r] = sources[r]->signal[0] + lane;
        wet[r] = sources[r]->wet[0] + lane;
    }
    const V norm = hn::LoadU(d, g.norm + lane);
    const std::uint32_t oversampling = g.oversampling;
    double* row = g.frames + lane;
    for (std::uint32_t i = 0, j = 0; j < count; ++i) {
        // Each source's meter of output sample i: at a pair's left lane, the larger of the pair's
        // wet magnitudes, the largest over the oversampled samples from 0, in the pass's order.
        V peak[kN];
        for (int r = 0; r < N; ++r)
            peak[r] = hn::Zero(d);
        for (std::uint32_t sub = 0; sub < oversampling; ++sub, ++j, row += HybridMixLanes::kRowWidth) {
            V mixed = hn::Zero(d);
            V classic = hn::Zero(d); // the classic filter's output of a layered mix
            V delaySum = hn::Zero(d);
            V reverbSum = hn::Zero(d);
            const std::size_t at = static_cast<std::size_t>(j) * kLanes;
            if constexpr (Layered) {
                // The classic filter's output, the others' weighted sum, and the sends in the
                // order the strips render.
                V x[kN], w[kN];
                for (int r = 0; r < N; ++r) {
                    x[r] = hn::LoadU(d, signal[r] + at);
                    w[r] = hn::LoadU(d, wet[r] + at);
#if HWY_TARGET != HWY_SCALAR
                    peak[r] = MaxOf(peak[r], PairPeak(w[r]));
#endif
                }
                classic = Selects ? hn::IfThenElse(on[0], x[0], classic) : x[0];
                for (int r = 1; r < N; ++r) {
                    const V mixedOn = hn::Add(mixed, hn::Mul(weight[r], x[r]));
                    mixed = Selects ? hn::IfThenElse(on[r], mixedOn, mixed) : mixedOn;
                }
                for (int k = 0; k < N; ++k) {
                    const int r = sendRank[k];
                    const V delayOnSum = hn::Add(delaySum, hn::Mul(w[r], delaySend[r]));
                    const V reverbOnSum = hn::Add(reverbSum, hn::Mul(w[r], reverbSend[r]));
                    delaySum = Selects ? hn::IfThenElse(delayOn[r], delayOnSum, delaySum) : delayOnSum;
                    reverbSum = Selects ? hn::IfThenElse(reverbOn[r], reverbOnSum, reverbSum) : reverbOnSum;
                }
            } else {
                for (int r = 0; r < N; ++r) {
                    const V x = hn::LoadU(d, signal[r] + at);
                    const V w = hn::LoadU(d, wet[r] + at);
                    const V delayOnSum = hn::Add(delaySum, hn::Mul(w, delaySend[r]));
                    const V reverbOnSum = hn::Add(reverbSum, hn::Mul(w, reverbSend[r]));
                    const V mixedOn = hn::Add(mixed, hn::Mul(weight[r], x));
                    mixed = Selects ? hn::IfThenElse(on[r], mixedOn, mixed) : mixedOn;
                    delaySum = Selects ? hn::IfThenElse(delayOn[r], delayOnSum, delaySum) : delayOnSum;
                    reverbSum = Selects ? hn::IfThenElse(reverbOn[r], reverbOnSum, reverbSum) : reverbOnSum;
#if HWY_TARGET != HWY_SCALAR
                    peak[r] = MaxOf(peak[r], PairPeak(w));
#endif
                }
            }
            const V k = hn::LoadU(d, g.gain[j] + lane);
            const V level = hn::LoadU(d, g.level[j] + lane);
            const V out =
                Layered ? hn::Add(hn::Div(hn::Add(classic, mixed), norm), hn::Zero(d)) : hn::Div(mixed, norm);
            StoreWidened(d, hn::Mul(hn::Mul(out, level), k), row);
            StoreWidened(d, hn::Mul(delaySum, k), row + kLanes);
            StoreWidened(d, hn::Mul(reverbSum, k), row + 2 * kLanes);
        }
#if HWY_TARGET != HWY_SCALAR
        for (int r = 0; r < N; ++r)
            StoreLeftLanes(d, peak[r], g.meter[sourceOf[r]][i] + lane / 2);
#else
        static_cast<void>(i); // the one-lane build meters in a pass of its own
#endif
    }
}

// A layered mix's run: the classic and FM sources always run (sourceOf[0] is the classic one),
// the additive one where its layer is on, and the wavetable where its weight lets it.
template <class D>
HWY_INLINE void MixLayered(D d, HybridMixLanes& g, const VoiceLaneGroup* const* sources, const int* sourceOf,
                           int running, bool selects, std::size_t lane, std::uint32_t count)
{
    // The running sources' ranks in the order of the sends.
    int sendRank[HybridMixLanes::kSources] = {};
    int ranked = 0;
    for (const int s : g.sendOrder)
        for (int r = 0; r < running; ++r)
            if (sourceOf[r] == s)
                sendRank[ranked++] = r;
    switch (running * 2 + (selects ? 1 : 0)) {
    case 4: MixLanes<2, false, true>(d, g, sources, sourceOf, lane, count, sendRank); break;
    case 5: MixLanes<2, true, true>(d, g, sources, sourceOf, lane, count, sendRank); break;
    case 6: MixLanes<3, false, true>(d, g, sources, sourceOf, lane, count, sendRank); break;
    case 7: MixLanes<3, true, true>(d, g, sources, sourceOf, lane, count, sendRank); break;
    case 8: MixLanes<4, false, true>(d, g, sources, sourceOf, lane, count, sendRank); break;
    default: MixLanes<4, true, true>(d, g, sources, sourceOf, lane, count, sendRank); break;
    }
}

void MixHybridLanesImpl(HybridMixLanes& g, std::uint32_t count)
{
    constexpr int kSources = HybridMixLanes::kSources;
    constexpr int kLanes = HybridMixLanes::kLanes;
    const hn::CappedTag<float, kLanes> d;
    // count is whole output samples of `oversampling` each.
    const VoiceLaneGroup* sources[kSources];
    int running = 0;
    int sourceOf[kSources];
    for (int s = 0; s < kSources; ++s)
        if (g.source[s] != nullptr) {
            sources[running] = g.source[s];
            sourceOf[running++] = s;
        }
    const bool layered = g.layered;
    for (std::size_t lane = 0; lane < kLanes; lane += hn::Lanes(d)) {
        bool selects = false;
        for (int r = 0; r < running; ++r)
            for (std::size_t i = lane; i < lane + hn::Lanes(d); ++i)
                selects = selects || (g.on[sourceOf[r]][i] & g.delayOn[sourceOf[r]][i] & g.reverbOn[sourceOf[r]][i]) == 0;
        if (layered)
            MixLayered(d, g, sources, sourceOf, running, selects, lane, count);
        else
            switch (running * 2 + (selects ? 1 : 0)) {
            case 0:
            case 1: MixLanes<0, false, false>(d, g, sources, sourceOf, lane, count); break;
            case 2: MixLanes<1, false, false>(d, g, sources, sourceOf, lane, count); break;
            case 3: MixLanes<1, true, false>(d, g, sources, sourceOf, lane, count); break;
            case 4: MixLanes<2, false, false>(d, g, sources, sourceOf, lane, count); break;
            case 5: MixLanes<2, true, false>(d, g, sources, sourceOf, lane, count); break;
            case 6: MixLanes<3, false, false>(d, g, sources, sourceOf, lane, count); break;
            case 7: MixLanes<3, true, false>(d, g, sources, sourceOf, lane, count); break;
            case 8: MixLanes<4, false, false>(d, g, sources, sourceOf, lane, count); break;
            default: MixLanes<4, true, false>(d, g, sources, sourceOf, lane, count); break;
            }
    }

#if HWY_TARGET == HWY_SCALAR
    // The meters: a voice's left and right lanes side by side, each output sample's peak from 0.
    const hn::CappedTag<float, HybridMixLanes::kLanes / 2> dp;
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
                    peak = MaxOf(peak, MaxOf(hn::Abs(left), hn::Abs(right)));
                }
                hn::StoreU(peak, dp, g.meter[s][i] + voice);
            }
        }
    }
#endif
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
