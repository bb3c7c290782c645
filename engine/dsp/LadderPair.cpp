/*
 * Runs two ladder filters through the shared ladder block in as few vector steps as the target
 * allows. The implementation is compiled once per Highway target, and RunLadderPair picks one at
 * run time. Samples and stage states are updated in place, while the coefficients are only read.
 */
#include "engine/dsp/LadderPair.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/LadderPair.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void RunLadderPairImpl(LadderPairLanes& p)
{
    // Capped at two lanes, so a wider target does not load past the arrays; with one lane the loop
    // runs twice, with two once.
    const hn::CappedTag<float, 2> d;
    const std::size_t n = hn::Lanes(d);
    for (std::size_t i = 0; i < 2; i += n) {
        const auto at = [&](const float* lanes) HWY_ATTR { return hn::Load(d, lanes + i); };
        lane::LadderLanes<hn::CappedTag<float, 2>> v{at(p.x),  at(p.driveGain), at(p.bias), at(p.tanhBias),
                                         at(p.h),  at(p.feedback),  at(p.outputCompensation),
                                         at(p.s1), at(p.s2),        at(p.s3),   at(p.s4)};
        lane::LadderRun(d, v);
        hn::Store(v.x, d, p.x + i);
        hn::Store(v.s1, d, p.s1 + i);
        hn::Store(v.s2, d, p.s2 + i);
        hn::Store(v.s3, d, p.s3 + i);
        hn::Store(v.s4, d, p.s4 + i);
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RunLadderPairImpl);

void RunLadderPair(LadderPairLanes& lanes) { HWY_DYNAMIC_DISPATCH(RunLadderPairImpl)(lanes); }

} // namespace kestrune::dsp
#endif
