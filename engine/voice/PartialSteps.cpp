#include "engine/voice/PartialSteps.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/PartialSteps.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::partial_steps::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One vector of partials from i: rotations, phase steps and the products sin * amplitude.
template <class D>
HWY_INLINE hn::Vec<D> Step(D d, const PartialArrays& a, std::size_t i)
{
    const auto s = hn::LoadU(d, a.sines + i);
    const auto c = hn::LoadU(d, a.cosines + i);
    const auto ss = hn::LoadU(d, a.stepSines + i);
    const auto cs = hn::LoadU(d, a.stepCosines + i);
    hn::StoreU(hn::Add(hn::Mul(s, cs), hn::Mul(c, ss)), d, a.sines + i);
    hn::StoreU(hn::Sub(hn::Mul(c, cs), hn::Mul(s, ss)), d, a.cosines + i);
    const auto one = hn::Set(d, 1.0);
    auto p = hn::Add(hn::LoadU(d, a.phases + i), hn::LoadU(d, a.increments + i));
    p = hn::Sub(p, hn::IfThenElseZero(hn::Ge(p, one), one));
    p = hn::Add(p, hn::IfThenElseZero(hn::Lt(p, hn::Zero(d)), one));
    hn::StoreU(p, d, a.phases + i);
    return hn::Mul(s, hn::LoadU(d, a.amplitudes + i));
}

std::uint32_t StepImpl(const PartialArrays& arrays, std::uint32_t count, bool sounding, double* sum)
{
    // The pointers in a local: the vector stores below may alias anything, so pointers read
    // through the caller's struct would be read again after each one.
    const PartialArrays a = arrays;
    std::uint32_t i = 0;
#if HWY_TARGET == HWY_SCALAR
    // One lane: the even and odd partial sums side by side.
    const hn::CappedTag<double, 1> d;
    auto even = hn::Zero(d), odd = hn::Zero(d);
    for (; i + 2 <= count; i += 2) {
        const auto e = Step(d, a, i);
        const auto o = Step(d, a, i + 1);
        if (sounding) {
            even = hn::Add(even, e);
            odd = hn::Add(odd, o);
        }
    }
    *sum = hn::GetLane(even) + hn::GetLane(odd);
#else
    // Two lanes hold the even and odd sums; a four-lane product adds its low pair, then its high.
    const hn::FixedTag<double, 2> d2;
    auto acc = hn::Zero(d2);
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    {
        const hn::FixedTag<double, 4> d;
        for (; i + 4 <= count; i += 4) {
            const auto product = Step(d, a, i);
            if (sounding) {
                acc = hn::Add(acc, hn::LowerHalf(d2, product));
                acc = hn::Add(acc, hn::UpperHalf(d2, product));
            }
        }
    }
#endif
    for (; i + 2 <= count; i += 2) {
        const auto product = Step(d2, a, i);
        if (sounding)
            acc = hn::Add(acc, product);
    }
    HWY_ALIGN double lanes[2];
    hn::Store(acc, d2, lanes);
    *sum = lanes[0] + lanes[1];
#endif
    return i;
}

// V vectors of partials from i stepped through `samples` samples with their state in registers.
// Sample j's products go to its two sums acc[2j] (even partials) and acc[2j + 1] (odd), pair by
// pair in partial order, as StepImpl adds them.
template <class D, int V>
HWY_INLINE void RunVectors(D d, const PartialArrays& a, std::size_t i, bool sounding, std::size_t samples,
                           double* HWY_RESTRICT acc)
{
    constexpr std::size_t kLanes = hn::MaxLanes(D());
    using Vec = hn::Vec<D>;
    Vec s[V], c[V], p[V], ss[V], cs[V], inc[V], amp[V];
    for (int v = 0; v < V; ++v) {
        const std::size_t at = i + v * kLanes;
        s[v] = hn::LoadU(d, a.sines + at);
        c[v] = hn::LoadU(d, a.cosines + at);
        p[v] = hn::LoadU(d, a.phases + at);
        ss[v] = hn::LoadU(d, a.stepSines + at);
        cs[v] = hn::LoadU(d, a.stepCosines + at);
        inc[v] = hn::LoadU(d, a.increments + at);
        amp[v] = hn::LoadU(d, a.amplitudes + at);
    }
    const auto one = hn::Set(d, 1.0);
    const auto zero = hn::Zero(d);
    for (std::size_t j = 0; j < samples; ++j) {
        Vec product[V];
        for (int v = 0; v < V; ++v) {
            product[v] = hn::Mul(s[v], amp[v]);
            const Vec rotatedSine = hn::Add(hn::Mul(s[v], cs[v]), hn::Mul(c[v], ss[v]));
            c[v] = hn::Sub(hn::Mul(c[v], cs[v]), hn::Mul(s[v], ss[v]));
            s[v] = rotatedSine;
            // Step's two corrections chosen from q at once: at most one applies, and q + 0 keeps
            // its sign rule for -0.
            const Vec q = hn::Add(p[v], inc[v]);
            p[v] = hn::IfThenElse(hn::Ge(q, one), hn::Sub(q, one),
                                  hn::IfThenElse(hn::Lt(q, zero), hn::Add(q, one), hn::Add(q, zero)));
        }
        if (!sounding)
            continue;
#if HWY_TARGET == HWY_SCALAR
        for (int v = 0; v < V; v += 2) {
            acc[2 * j] += hn::GetLane(product[v]);
            acc[2 * j + 1] += hn::GetLane(product[v + 1]);
        }
#else
        const hn::FixedTag<double, 2> d2;
        auto sum = hn::Load(d2, acc + 2 * j);
        for (int v = 0; v < V; ++v) {
            if constexpr (kLanes == 2) {
                sum = hn::Add(sum, product[v]);
            } else if constexpr (kLanes == 8) {
                const hn::Half<D> d4;
                const auto low = hn::LowerHalf(d4, product[v]);
                const auto high = hn::UpperHalf(d4, product[v]);
                sum = hn::Add(sum, hn::LowerHalf(d2, low));
                sum = hn::Add(sum, hn::UpperHalf(d2, low));
                sum = hn::Add(sum, hn::LowerHalf(d2, high));
                sum = hn::Add(sum, hn::UpperHalf(d2, high));
            } else {
                sum = hn::Add(sum, hn::LowerHalf(d2, product[v]));
                sum = hn::Add(sum, hn::UpperHalf(d2, product[v]));
            }
        }
        hn::Store(sum, d2, acc + 2 * j);
#endif
    }
    for (int v = 0; v < V; ++v) {
        const std::size_t at = i + v * kLanes;
        hn::StoreU(s[v], d, a.sines + at);
        hn::StoreU(c[v], d, a.cosines + at);
        hn::StoreU(p[v], d, a.phases + at);
    }
}

std::uint32_t RunImpl(const PartialArrays& arrays, std::uint32_t count, bool sounding, std::uint32_t samples,
                      double* sums)
{
    const PartialArrays a = arrays;
    HWY_ALIGN double acc[2 * kRunSamples] = {};
    std::uint32_t i = 0;
#if HWY_TARGET == HWY_SCALAR
    const hn::CappedTag<double, 1> d1;
    for (; i + 2 <= count; i += 2)
        RunVectors<decltype(d1), 2>(d1, a, i, sounding, samples, acc);
#else
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
#if HWY_TARGET <= HWY_AVX3
    const hn::FixedTag<double, 8> d8;
    for (; i + 24 <= count; i += 24)
        RunVectors<decltype(d8), 3>(d8, a, i, sounding, samples, acc);
    for (; i + 16 <= count; i += 16)
        RunVectors<decltype(d8), 2>(d8, a, i, sounding, samples, acc);
#endif
    const hn::FixedTag<double, 4> d4;
    // Each phase's step waits on its last (about 20 cycles): enough partials in flight hide it.
    for (; i + 24 <= count; i += 24)
        RunVectors<decltype(d4), 6>(d4, a, i, sounding, samples, acc);
    for (; i + 16 <= count; i += 16)
        RunVectors<decltype(d4), 4>(d4, a, i, sounding, samples, acc);
    for (; i + 8 <= count; i += 8)
        RunVectors<decltype(d4), 2>(d4, a, i, sounding, samples, acc);
    for (; i + 4 <= count; i += 4)
        RunVectors<decltype(d4), 1>(d4, a, i, sounding, samples, acc);
#endif
    const hn::FixedTag<double, 2> d2;
    for (; i + 4 <= count; i += 4)
        RunVectors<decltype(d2), 2>(d2, a, i, sounding, samples, acc);
    for (; i + 2 <= count; i += 2)
        RunVectors<decltype(d2), 1>(d2, a, i, sounding, samples, acc);
#endif
    for (std::uint32_t j = 0; j < samples; ++j)
        sums[j] = acc[2 * j] + acc[2 * j + 1];
    return i;
}

} // namespace kestrune::dsp::partial_steps::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp::partial_steps {

HWY_EXPORT(StepImpl);
HWY_EXPORT(RunImpl);

StepFunction ChooseSteps(bool vectors)
{
    if (!vectors)
        return &HWY_STATIC_DISPATCH(StepImpl);
    return ChosenEntry(HWY_DISPATCH_TABLE(StepImpl));
}

RunFunction ChooseRuns(bool vectors)
{
    if (!vectors)
        return &HWY_STATIC_DISPATCH(RunImpl);
    return ChosenEntry(HWY_DISPATCH_TABLE(RunImpl));
}

} // namespace kestrune::dsp::partial_steps
#endif
