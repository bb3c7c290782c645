/*
 * Compiles three lane loops once per enabled target and, in the HWY_ONCE part, wraps each in a
 * plain function that picks a target's version at run time. The loops advance by the tag's real
 * lane count, so a one-lane target makes several passes where a wider one makes a single pass.
 * Samples and filter states are updated in place in the caller's memory.
 */
#include "engine/dsp/LaneCalls.h"

#include "engine/dsp/SimdTargets.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must follow the file if
// that moves.
#define HWY_TARGET_INCLUDE "engine/dsp/LaneCalls.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void RunTanhLanesImpl(float* lanes4)
{
    const hn::CappedTag<float, 4> d;
    // The tag caps vectors at four lanes: i is just 0 with four lanes and runs 0 to 3 with one.
    for (std::size_t i = 0; i < 4; i += hn::Lanes(d))
        hn::StoreU(lane::FastTanh(d, hn::LoadU(d, lanes4 + i)), d, lanes4 + i);
}

void RunLadderPairImpl(LadderPairLanes& p)
{
    const hn::CappedTag<float, 2> d;
    const std::size_t n = hn::Lanes(d);
    for (std::size_t i = 0; i < 2; i += n) {
        // Load needs vector alignment: two floats need the 8 bytes that the struct's alignas(8)
        // gives.
        const auto at = [&](const float* lanes) HWY_ATTR { return hn::Load(d, lanes + i); };
        lane::LadderLanes<hn::CappedTag<float, 2>> v{at(p.x),  at(p.driveGain), at(p.bias), at(p.tanhBias),
                                         at(p.h),  at(p.feedback),  at(p.outputCompensation),
                                         at(p.s1), at(p.s2),        at(p.s3),   at(p.s4)};
        lane::LadderRun(d, v);
        // The sample and stage states go back; the caller's coefficients are left as they were.
        hn::Store(v.x, d, p.x + i);
        hn::Store(v.s1, d, p.s1 + i);
        hn::Store(v.s2, d, p.s2 + i);
        hn::Store(v.s3, d, p.s3 + i);
        hn::Store(v.s4, d, p.s4 + i);
    }
}

void RunSvfPairImpl(SvfPairLanes& p)
{
    const hn::CappedTag<float, 2> d;
    const std::size_t n = hn::Lanes(d);
    for (std::size_t i = 0; i < 2; i += n) {
        const auto at = [&](const float* lanes) HWY_ATTR { return hn::Load(d, lanes + i); };
        const auto x = at(p.x);
        const auto step = lane::SvfTick(d, x, at(p.s1), at(p.s2), at(p.a1), at(p.a2), at(p.a3));
        hn::Store(step.next1, d, p.s1 + i);
        hn::Store(step.next2, d, p.s2 + i);
        auto y = step.low;
        if (p.output == 1) {
            y = step.band;
        } else if (p.output == 2 || p.output == 3) {
            // The notch is high plus low, so both cases need the high output, computed from the
            // input before the final store overwrites it.
            const auto high = lane::SvfHigh(x, at(p.k), step);
            y = p.output == 2 ? high : hn::Add(high, step.low);
        }
        hn::Store(y, d, p.x + i);
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RunTanhLanesImpl);
HWY_EXPORT(RunLadderPairImpl);

HWY_EXPORT(RunSvfPairImpl);

// The allowed set SimdTargets keeps, rather than Highway's SupportedTargets (a CPUID each time,
// slow under a hypervisor): every filter asks when it is prepared.
bool LaneCallsPay() { return (AllowedSimdTargets() & HWY_TARGETS & ~(HWY_SCALAR | HWY_EMU128)) != 0; }

void RunTanhLanes(float* lanes4) { HWY_DYNAMIC_DISPATCH(RunTanhLanesImpl)(lanes4); }

void RunLadderPair(LadderPairLanes& lanes) { HWY_DYNAMIC_DISPATCH(RunLadderPairImpl)(lanes); }

void RunSvfPair(SvfPairLanes& lanes) { HWY_DYNAMIC_DISPATCH(RunSvfPairImpl)(lanes); }

} // namespace kestrune::dsp
#endif
