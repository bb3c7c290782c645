#include "engine/voice/FmOperatorLanes.h"

#include "engine/dsp/DspConstants.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/FmOperatorLanes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using lane::SineOfCycles;

// The lanes v0 .. v0 + Lanes(d) - 1 over the run.
template <class D>
HWY_INLINE void RunVoices(D d, FmOperatorLanes& g, std::size_t v0, std::uint32_t count)
{
    constexpr int kOps = kFmLaneOperators;
    constexpr double kInverseTwoPi = 1.0 / kTwoPi;
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int64_t, D> di;
    const hn::Rebind<std::int32_t, D> di32;
    using VD = hn::Vec<D>;
    using VF = hn::Vec<decltype(df)>;
    using MF = hn::Mask<decltype(df)>;

    VD feedback[kOps], matrix[kOps][kOps], phase[kOps], increment[kOps];
    VF level[kOps], ratio[kOps], hertz[kOps], outputs[kOps];
    MF outputOn[kOps];
    bool cellUsed[kOps][kOps];
    const VD zero = hn::Zero(d);
    for (int op = 0; op < kOps; ++op) {
        feedback[op] = hn::LoadU(d, g.feedback[op] + v0);
        phase[op] = hn::LoadU(d, g.phase[op] + v0);
        increment[op] = hn::LoadU(d, g.increment[op] + v0);
        level[op] = hn::LoadU(df, g.level[op] + v0);
        ratio[op] = hn::LoadU(df, g.ratio[op] + v0);
        hertz[op] = hn::LoadU(df, g.hertz[op] + v0);
        outputs[op] = hn::LoadU(df, g.outputs[op] + v0);
        outputOn[op] = hn::RebindMask(df, hn::Ne(hn::LoadU(di32, g.outputOn[op] + v0), hn::Zero(di32)));
        for (int s = 0; s < kOps; ++s) {
            matrix[op][s] = hn::LoadU(d, g.matrix[op][s] + v0);
            // A cell empty in every lane adds nothing anywhere: skipped.
            cellUsed[op][s] = s != op && !hn::AllTrue(d, hn::Eq(matrix[op][s], zero));
        }
    }
    const VD rate = hn::LoadU(d, g.rate + v0);
    const auto end32 = hn::LoadU(di32, g.end + v0);
    const auto end = hn::PromoteTo(di, end32);
    const VD twoPi = hn::Set(d, kTwoPi);
    const VD inverseTwoPi = hn::Set(d, kInverseTwoPi);
    const VF zeroF = hn::Zero(df);

    for (std::uint32_t j = 0; j < count; ++j) {
        const auto live = hn::RebindMask(d, hn::Gt(end, hn::Set(di, static_cast<std::int64_t>(j))));
        const MF liveF = hn::RebindMask(df, hn::Gt(end32, hn::Set(di32, static_cast<std::int32_t>(j))));
        const VF pitch = hn::LoadU(df, g.pitch[j] + v0);
        VF current[kOps];
        for (int op = kOps - 1; op >= 0; --op) {
            // Sources below op have not run in this sample: their previous output.
            VD m = hn::Mul(hn::PromoteTo(d, outputs[op]), feedback[op]);
            for (int s = 0; s < kOps; ++s) {
                if (!cellUsed[op][s])
                    continue;
                const VF source =
                    s > op ? hn::IfThenElse(hn::Eq(current[s], zeroF), outputs[s], current[s]) : outputs[s];
                const VD amount = matrix[op][s];
                m = hn::IfThenElse(hn::Eq(amount, zero), m, hn::Add(m, hn::Mul(amount, hn::PromoteTo(d, source))));
            }
            const VF env = hn::LoadU(df, g.envelope[j][op] + v0);
            const VD radians = hn::Add(hn::Mul(twoPi, phase[op]), m);
            const VF sine = hn::DemoteTo(df, SineOfCycles(d, hn::Mul(radians, inverseTwoPi)));
            current[op] = hn::Mul(hn::Mul(sine, level[op]), env);

            // The increment is divided out again only where the frequency moved (as with != a NaN
            // never equals itself; Highway's Ne is an ordered comparison).
            const VF h = hn::Mul(pitch, ratio[op]);
            const auto moved = hn::Not(hn::Eq(hn::PromoteTo(d, h), hn::PromoteTo(d, hertz[op])));
            if (!hn::AllFalse(d, moved)) {
                const VD divided = hn::Div(hn::PromoteTo(d, h), rate);
                increment[op] = hn::IfThenElse(hn::And(moved, live), divided, increment[op]);
                hertz[op] = hn::IfThenElse(liveF, h, hertz[op]);
            }
            const VD p = hn::Add(phase[op], increment[op]);
            phase[op] = hn::IfThenElse(live, hn::Sub(p, hn::Floor(p)), phase[op]);
        }
        VF out = zeroF;
        for (int op = 0; op < kOps; ++op) {
            outputs[op] = hn::IfThenElse(liveF, current[op], outputs[op]);
            out = hn::IfThenElse(outputOn[op], hn::Add(out, current[op]), out);
        }
        hn::StoreU(out, df, g.out[j] + v0);
    }
    for (int op = 0; op < kOps; ++op) {
        hn::StoreU(phase[op], d, g.phase[op] + v0);
        hn::StoreU(increment[op], d, g.increment[op] + v0);
        hn::StoreU(hertz[op], df, g.hertz[op] + v0);
        hn::StoreU(outputs[op], df, g.outputs[op] + v0);
    }
}

void RunFmOperatorLanesImpl(FmOperatorLanes& g, std::uint32_t count)
{
    const hn::CappedTag<double, FmOperatorLanes::kVoices> d;
    for (std::size_t v0 = 0; v0 < FmOperatorLanes::kVoices; v0 += hn::Lanes(d))
        RunVoices(d, g, v0, count);
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp {

HWY_EXPORT(RunFmOperatorLanesImpl);

FmOperatorLanesFunction ChooseFmOperatorLanes()
{
    return ChosenEntry(HWY_DISPATCH_TABLE(RunFmOperatorLanesImpl));
}

} // namespace kestrune::dsp
#endif
