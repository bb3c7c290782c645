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

} // namespace kestrune::dsp::partial_steps::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp::partial_steps {

HWY_EXPORT(StepImpl);

StepFunction ChooseSteps(bool vectors)
{
    if (!vectors)
        return &HWY_STATIC_DISPATCH(StepImpl);
    return ChosenEntry(HWY_DISPATCH_TABLE(StepImpl));
}

} // namespace kestrune::dsp::partial_steps
#endif
