#include "engine/voice/FmOperatorLanes.h"

#include "engine/dsp/DspConstants.h"

#include <algorithm>
#include <cmath>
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

// The operators' values of the lanes v0 .. v0 + Lanes(d) - 1 within a run.
template <class D>
struct FmVoices {
    using VD = hn::Vec<D>;
    using VF = hn::Vec<hn::Rebind<float, D>>;
    using MD = hn::Mask<D>;
    using MF = hn::Mask<hn::Rebind<float, D>>;
    VD feedback[kFmLaneOperators], matrix[kFmLaneOperators][kFmLaneOperators];
    VD phase[kFmLaneOperators], increment[kFmLaneOperators];
    VF level[kFmLaneOperators], ratio[kFmLaneOperators], hertz[kFmLaneOperators], outputs[kFmLaneOperators];
    MF outputOn[kFmLaneOperators];
    VD rate;
    hn::Vec<hn::Rebind<std::int64_t, D>> end;
    hn::Vec<hn::Rebind<std::int32_t, D>> end32;
    hn::Vec<hn::Rebind<std::int32_t, D>> rawEnd32; // as given: lanes no voice reads below 0
    // Which matrix cells add something in some lane that renders; which add in every such lane
    // (no lane to select away); which operators are silent (level zero) in every such lane.
    bool cellUsed[kFmLaneOperators][kFmLaneOperators];
    bool cellEverywhere[kFmLaneOperators][kFmLaneOperators];
    bool silent[kFmLaneOperators];
};

// sin(2 pi cycles) times zero, as the double sine's value would give it: the sine's sign is the
// sign of the reduced angle q (its polynomial in q's square is positive), and a non-finite angle
// gives q's own NaN, which the sine passes on unchanged.
template <class D>
HWY_INLINE hn::Vec<D> SineTimesZero(D d, hn::Vec<D> cycles)
{
    const hn::Vec<D> magic = hn::Set(d, lane::kRoundMagic);
    const hn::Vec<D> q = hn::Sub(cycles, hn::Sub(hn::Add(cycles, magic), magic));
    return hn::Mul(q, hn::Zero(d));
}

// Sample j of the lanes; Masked: some lane stops before j (its states stay as they are).
// PitchHolds: each rendering lane's pitch is the one of sample j - 1, so no frequency moves.
template <bool Masked, bool PitchHolds, class D>
HWY_INLINE void FmSample(D d, FmVoices<D>& s, FmOperatorLanes& g, std::size_t v0, std::uint32_t j)
{
    constexpr int kOps = kFmLaneOperators;
    constexpr double kInverseTwoPi = 1.0 / kTwoPi;
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int64_t, D> di;
    const hn::Rebind<std::int32_t, D> di32;
    using VD = hn::Vec<D>;
    using VF = hn::Vec<decltype(df)>;
    const VD zero = hn::Zero(d);
    const VF zeroF = hn::Zero(df);
    const auto live = hn::RebindMask(d, hn::Gt(s.end, hn::Set(di, static_cast<std::int64_t>(j))));
    const auto liveF = hn::RebindMask(df, hn::Gt(s.end32, hn::Set(di32, static_cast<std::int32_t>(j))));
    const VF pitch = hn::LoadU(df, g.pitch[j] + v0);
    VF current[kOps];
    HWY_UNROLL(4)
    for (int op = kOps - 1; op >= 0; --op) {
        // Sources below op have not run in this sample: their previous output.
        VD m = hn::Mul(hn::PromoteTo(d, s.outputs[op]), s.feedback[op]);
        HWY_UNROLL(4)
        for (int c = 0; c < kOps; ++c) {
            if (!s.cellUsed[op][c])
                continue;
            const VF source =
                c > op ? hn::IfThenElse(hn::Eq(current[c], zeroF), s.outputs[c], current[c]) : s.outputs[c];
            const VD amount = s.matrix[op][c];
            const VD added = hn::Add(m, hn::Mul(amount, hn::PromoteTo(d, source)));
            m = s.cellEverywhere[op][c] ? added : hn::IfThenElse(hn::Eq(amount, zero), m, added);
        }
        const VF env = hn::LoadU(df, g.envelope[j][op] + v0);
        const VD cycles = hn::Mul(hn::Add(hn::Mul(hn::Set(d, kTwoPi), s.phase[op]), m), hn::Set(d, kInverseTwoPi));
        const VF sine = hn::DemoteTo(df, s.silent[op] ? SineTimesZero(d, cycles) : SineOfCycles(d, cycles));
        current[op] = hn::Mul(hn::Mul(sine, s.level[op]), env);

        if constexpr (!PitchHolds) {
            // The increment is divided out again only where the frequency moved (as with != a
            // NaN never equals itself; Highway's Ne is an ordered comparison).
            const VF h = hn::Mul(pitch, s.ratio[op]);
            const auto moved = hn::Not(hn::Eq(hn::PromoteTo(d, h), hn::PromoteTo(d, s.hertz[op])));
            if (!hn::AllFalse(d, moved)) {
                const VD divided = hn::Div(hn::PromoteTo(d, h), s.rate);
                // The same test on the floats, for the float lanes (widening is exact).
                const auto movedF = hn::Not(hn::Eq(h, s.hertz[op]));
                s.increment[op] = hn::IfThenElse(Masked ? hn::And(moved, live) : moved, divided, s.increment[op]);
                s.hertz[op] = hn::IfThenElse(Masked ? hn::And(movedF, liveF) : movedF, h, s.hertz[op]);
            }
        }
        const VD p = hn::Add(s.phase[op], s.increment[op]);
        const VD wrapped = hn::Sub(p, hn::Floor(p));
        s.phase[op] = Masked ? hn::IfThenElse(live, wrapped, s.phase[op]) : wrapped;
    }
    VF out = zeroF;
    HWY_UNROLL(4)
    for (int op = 0; op < kOps; ++op) {
        s.outputs[op] = Masked ? hn::IfThenElse(liveF, current[op], s.outputs[op]) : current[op];
        out = hn::IfThenElse(s.outputOn[op], hn::Add(out, current[op]), out);
    }
    hn::StoreU(out, df, g.out[j] + v0);
    if (g.pan != nullptr) {
        // The pan gains of the voices that render sample j times their output.
        float* row = g.pan[j] + 2 * v0;
        VF left, right;
        hn::LoadInterleaved2(df, row, left, right);
        const auto renders = hn::Gt(s.rawEnd32, hn::Set(di32, static_cast<std::int32_t>(j)));
        const auto rendersF = hn::RebindMask(df, renders);
        left = hn::IfThenElse(rendersF, hn::Mul(out, left), left);
        right = hn::IfThenElse(rendersF, hn::Mul(out, right), right);
        hn::StoreInterleaved2(left, right, df, row);
    }
}

// The run of the lanes one operator at a time, per lane of the vector (stride Lanes(d)).
struct FmRows {
    static constexpr std::size_t kRow = FmOperatorLanes::kVoices;
    static constexpr std::size_t kRun = FmOperatorLanes::kMaxRun;
    // Row j + 1: an operator's output of sample j; row 0: its output before the run.
    alignas(64) float current[kFmLaneOperators][(kRun + 1) * kRow];
    alignas(64) double phase[kFmLaneOperators][kRun * kRow]; // the phase each sample's sine reads
    alignas(64) double cycles[kRun * kRow];
    alignas(64) float sine[kRun * kRow];
};

// The phases the operators' sines read over the run into rows.phase, the operators side by side
// (their chains are independent), advancing the states as FmSample does after each sine.
template <class D>
HWY_INLINE void PhaseRun(D d, const FmVoices<D>& s, const FmOperatorLanes& g, std::size_t v0, std::uint32_t count,
                         std::int32_t fullEnd, const bool* holds, FmRows& rows, hn::Vec<D>* phase,
                         hn::Vec<D>* increment, hn::Vec<hn::Rebind<float, D>>* hertz)
{
    constexpr int kOps = kFmLaneOperators;
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int64_t, D> di;
    const hn::Rebind<std::int32_t, D> di32;
    const std::size_t lanes = hn::Lanes(d);
    for (int op = 0; op < kOps; ++op) {
        phase[op] = s.phase[op];
        increment[op] = s.increment[op];
        hertz[op] = s.hertz[op];
    }
    for (std::uint32_t j = 0; j < count; ++j) {
        const bool masked = static_cast<std::int32_t>(j) >= fullEnd;
        const auto live = hn::RebindMask(d, hn::Gt(s.end, hn::Set(di, static_cast<std::int64_t>(j))));
        const auto liveF = hn::RebindMask(df, hn::Gt(s.end32, hn::Set(di32, static_cast<std::int32_t>(j))));
        const auto pitch = hn::LoadU(df, g.pitch[j] + v0);
        HWY_UNROLL(4)
        for (int op = 0; op < kOps; ++op) {
            hn::Store(phase[op], d, rows.phase[op] + j * lanes);
            if (!holds[j]) {
                const auto h = hn::Mul(pitch, s.ratio[op]);
                const auto moved = hn::Not(hn::Eq(hn::PromoteTo(d, h), hn::PromoteTo(d, hertz[op])));
                if (!hn::AllFalse(d, moved)) {
                    const auto divided = hn::Div(hn::PromoteTo(d, h), s.rate);
                    const auto movedF = hn::Not(hn::Eq(h, hertz[op]));
                    increment[op] = hn::IfThenElse(masked ? hn::And(moved, live) : moved, divided, increment[op]);
                    hertz[op] = hn::IfThenElse(masked ? hn::And(movedF, liveF) : movedF, h, hertz[op]);
                }
            }
            const hn::Vec<D> p = hn::Add(phase[op], increment[op]);
            const hn::Vec<D> wrapped = hn::Sub(p, hn::Floor(p));
            phase[op] = masked ? hn::IfThenElse(live, wrapped, phase[op]) : wrapped;
        }
    }
}

// An operator's phase modulation at sample j from the operators above it (cells[0 .. n)), which
// ran before it: each one's output of this sample if nonzero, else its previous one; m holds the
// feedback term.
template <class D>
HWY_INLINE hn::Vec<D> AddCells(D d, const FmVoices<D>& s, const FmRows& rows, int op, const int* cells, int n,
                               const hn::Mask<D>* empty, std::uint32_t j, hn::Vec<D> m)
{
    const hn::Rebind<float, D> df;
    const std::size_t lanes = hn::Lanes(d);
    for (int k = 0; k < n; ++k) {
        const int c = cells[k];
        const auto now = hn::Load(df, rows.current[c] + (j + 1) * lanes);
        const auto before = hn::Load(df, rows.current[c] + j * lanes);
        const auto source = hn::IfThenElse(hn::Eq(now, hn::Zero(df)), before, now);
        const hn::Vec<D> added = hn::Add(m, hn::Mul(s.matrix[op][c], hn::PromoteTo(d, source)));
        m = s.cellEverywhere[op][c] ? added : hn::IfThenElse(empty[c], m, added);
    }
    return m;
}

// The whole run one operator at a time, operator 4 first, when no operator is modulated by one
// below it: each operator then reads only the outputs of the operators above it, which ran
// before, and its own previous output. An operator without feedback (nor any above it) has no
// chain across the samples but its phase, so its double sines run over the whole run in the
// target's widest vectors (two samples at once on AVX-512); from the first operator with
// feedback down, the operators go sample by sample. Its feedback term, the previous output times a zero,
// is then a signed zero, and the phase sum is the same without it as long as the outputs are
// finite and no phase is -0: false (s and g untouched) where that fails.
template <class D>
HWY_INLINE bool RunByOperator(D d, FmVoices<D>& s, FmOperatorLanes& g, std::size_t v0, std::uint32_t count,
                              std::int32_t fullEnd, const bool* holds)
{
    constexpr int kOps = kFmLaneOperators;
    constexpr double kInverseTwoPi = 1.0 / kTwoPi;
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int32_t, D> di32;
    const hn::ScalableTag<double> dw; // the widest vectors, over rows of consecutive samples
    const hn::Rebind<float, decltype(dw)> dwf;
    using VD = hn::Vec<D>;
    using VF = hn::Vec<decltype(df)>;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t values = count * lanes;
    const VD zero = hn::Zero(d);
    const VD twoPi = hn::Set(d, kTwoPi);
    const VD inverseTwoPi = hn::Set(d, kInverseTwoPi);
    for (std::size_t v = v0; v < v0 + lanes; ++v)
        for (int op = 0; op < kOps; ++op)
            if (g.phase[op][v] == 0.0 && std::signbit(g.phase[op][v]))
                return false;
    FmRows rows;
    VD phases[kOps], increments[kOps];
    VF hertz[kOps];
    PhaseRun(d, s, g, v0, count, fullEnd, holds, rows, phases, increments, hertz);
    // Per operator, the cells it takes (from above) and the lanes where each is empty; the
    // highest operator with feedback in some lane, from which on the chain goes sample by sample.
    int cells[kOps][kOps];
    int cellCount[kOps] = {};
    hn::Mask<D> empty[kOps][kOps];
    int chain = -1;
    for (int op = kOps - 1; op >= 0; --op) {
        for (int c = op + 1; c < kOps; ++c) {
            empty[op][c] = hn::Eq(s.matrix[op][c], zero);
            if (s.cellUsed[op][c])
                cells[op][cellCount[op]++] = c;
        }
        if (chain < 0 && !hn::AllTrue(d, hn::Eq(s.feedback[op], zero)))
            chain = op;
    }
    auto finite = hn::FirstN(df, lanes);
    for (int op = kOps - 1; op > chain; --op) {
        // No feedback here or above: the operator's whole run, its sines in the widest vectors.
        float* current = rows.current[op];
        hn::Store(s.outputs[op], df, current);
        finite = hn::And(finite, hn::IsFinite(s.outputs[op]));
        for (std::uint32_t j = 0; j < count; ++j) {
            const VD m = AddCells(d, s, rows, op, cells[op], cellCount[op], empty[op], j, zero);
            const VD phase = hn::Load(d, rows.phase[op] + j * lanes);
            hn::Store(hn::Mul(hn::Add(hn::Mul(twoPi, phase), m), inverseTwoPi), d, rows.cycles + j * lanes);
        }
        std::size_t i = 0;
        for (; i + hn::Lanes(dw) <= values; i += hn::Lanes(dw)) {
            const auto cycles = hn::Load(dw, rows.cycles + i);
            const auto sine = s.silent[op] ? SineTimesZero(dw, cycles) : SineOfCycles(dw, cycles);
            hn::Store(hn::DemoteTo(dwf, sine), dwf, rows.sine + i);
        }
        for (; i < values; i += lanes) {
            const VD cycles = hn::Load(d, rows.cycles + i);
            const VD sine = s.silent[op] ? SineTimesZero(d, cycles) : SineOfCycles(d, cycles);
            hn::Store(hn::DemoteTo(df, sine), df, rows.sine + i);
        }
        const VF level = s.level[op];
        for (std::uint32_t j = 0; j < count; ++j) {
            const VF env = hn::LoadU(df, g.envelope[j][op] + v0);
            const VF out = hn::Mul(hn::Mul(hn::Load(df, rows.sine + j * lanes), level), env);
            hn::Store(out, df, current + (j + 1) * lanes);
            finite = hn::And(finite, hn::IsFinite(out));
        }
    }
    if (chain >= 0) {
        // From the operator with feedback down, sample by sample with the feedback terms, so
        // that the operators below overlap its chain.
        VF previous[kOps];
        for (int op = chain; op >= 0; --op) {
            previous[op] = s.outputs[op];
            hn::Store(previous[op], df, rows.current[op]);
        }
        for (std::uint32_t j = 0; j < count; ++j) {
            for (int op = chain; op >= 0; --op) {
                const VD fed = hn::Mul(hn::PromoteTo(d, previous[op]), s.feedback[op]);
                const VD m = AddCells(d, s, rows, op, cells[op], cellCount[op], empty[op], j, fed);
                const VD phase = hn::Load(d, rows.phase[op] + j * lanes);
                const VD cycles = hn::Mul(hn::Add(hn::Mul(twoPi, phase), m), inverseTwoPi);
                const VF sine = hn::DemoteTo(df, s.silent[op] ? SineTimesZero(d, cycles) : SineOfCycles(d, cycles));
                const VF env = hn::LoadU(df, g.envelope[j][op] + v0);
                previous[op] = hn::Mul(hn::Mul(sine, s.level[op]), env);
                hn::Store(previous[op], df, rows.current[op] + (j + 1) * lanes);
            }
        }
    }
    if (!hn::AllTrue(df, finite))
        return false;

    // The sum of the operators sent to the output, and the pan gains times it.
    const VF zeroF = hn::Zero(df);
    for (std::uint32_t j = 0; j < count; ++j) {
        VF out = zeroF;
        for (int op = 0; op < kOps; ++op)
            out = hn::IfThenElse(s.outputOn[op], hn::Add(out, hn::Load(df, rows.current[op] + (j + 1) * lanes)), out);
        hn::StoreU(out, df, g.out[j] + v0);
        if (g.pan != nullptr) {
            float* row = g.pan[j] + 2 * v0;
            VF left, right;
            hn::LoadInterleaved2(df, row, left, right);
            const auto renders = hn::RebindMask(df, hn::Gt(s.rawEnd32, hn::Set(di32, static_cast<std::int32_t>(j))));
            left = hn::IfThenElse(renders, hn::Mul(out, left), left);
            right = hn::IfThenElse(renders, hn::Mul(out, right), right);
            hn::StoreInterleaved2(left, right, df, row);
        }
    }
    // Each lane's last output: row end (row 0 for a lane that renders nothing).
    alignas(64) std::int32_t ends[FmOperatorLanes::kVoices];
    alignas(64) float last[FmOperatorLanes::kVoices];
    hn::Store(s.end32, di32, ends);
    for (int op = 0; op < kOps; ++op) {
        for (std::size_t v = 0; v < lanes; ++v)
            last[v] = rows.current[op][static_cast<std::size_t>(ends[v]) * lanes + v];
        s.outputs[op] = hn::Load(df, last);
        s.phase[op] = phases[op];
        s.increment[op] = increments[op];
        s.hertz[op] = hertz[op];
    }
    return true;
}

// The lanes v0 .. v0 + Lanes(d) - 1 over the run.
template <class D>
HWY_INLINE void RunVoices(D d, FmOperatorLanes& g, std::size_t v0, std::uint32_t count)
{
    constexpr int kOps = kFmLaneOperators;
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int64_t, D> di;
    const hn::Rebind<std::int32_t, D> di32;
    const std::size_t lanes = hn::Lanes(d);

    // A lane renders end samples; a negative end: a lane no voice reads, which may compute
    // anything. Only the lanes that render decide which shortcuts hold; those that render none
    // run free with the rest and get their states back afterwards.
    std::int32_t fullEnd = static_cast<std::int32_t>(count);
    bool anyRenders = false;
    for (std::size_t v = v0; v < v0 + lanes; ++v) {
        if (g.end[v] > 0)
            fullEnd = std::min(fullEnd, g.end[v]);
        anyRenders = anyRenders || g.end[v] > 0;
    }
    if (!anyRenders)
        return; // every state stays as it is
    FmVoices<D> s;
    const auto rawEnd = hn::LoadU(di32, g.end + v0);
    s.rawEnd32 = rawEnd;
    // A lane no voice reads runs to the end of the run with the rest.
    s.end32 = hn::IfThenElse(hn::Lt(rawEnd, hn::Zero(di32)), hn::Set(di32, static_cast<std::int32_t>(count)), rawEnd);
    s.end = hn::PromoteTo(di, s.end32);
    const auto renders = hn::RebindMask(d, hn::Gt(hn::PromoteTo(di, rawEnd), hn::Zero(di)));
    const auto rendersF = hn::RebindMask(df, hn::Gt(rawEnd, hn::Zero(di32)));
    const hn::Vec<D> zero = hn::Zero(d);
    for (int op = 0; op < kOps; ++op) {
        s.feedback[op] = hn::LoadU(d, g.feedback[op] + v0);
        s.phase[op] = hn::LoadU(d, g.phase[op] + v0);
        s.increment[op] = hn::LoadU(d, g.increment[op] + v0);
        s.level[op] = hn::LoadU(df, g.level[op] + v0);
        s.ratio[op] = hn::LoadU(df, g.ratio[op] + v0);
        s.hertz[op] = hn::LoadU(df, g.hertz[op] + v0);
        s.outputs[op] = hn::LoadU(df, g.outputs[op] + v0);
        s.outputOn[op] = hn::RebindMask(df, hn::Ne(hn::LoadU(di32, g.outputOn[op] + v0), hn::Zero(di32)));
        s.silent[op] = hn::AllFalse(df, hn::AndNot(hn::Eq(s.level[op], hn::Zero(df)), rendersF));
        for (int c = 0; c < kOps; ++c) {
            s.matrix[op][c] = hn::LoadU(d, g.matrix[op][c] + v0);
            const auto empty = hn::Eq(s.matrix[op][c], zero);
            // A cell empty in every lane that renders adds nothing anywhere: skipped.
            s.cellUsed[op][c] = c != op && !hn::AllFalse(d, hn::AndNot(empty, renders));
            s.cellEverywhere[op][c] = hn::AllFalse(d, hn::And(empty, renders));
        }
    }
    s.rate = hn::LoadU(d, g.rate + v0);

    // Per sample, whether every lane that renders has sample j - 1's pitch again.
    bool holds[FmOperatorLanes::kMaxRun];
    holds[0] = false;
    for (std::uint32_t j = 1; j < count; ++j) {
        const auto same = hn::Eq(hn::LoadU(df, g.pitch[j] + v0), hn::LoadU(df, g.pitch[j - 1] + v0));
        holds[j] = hn::AllFalse(df, hn::AndNot(same, rendersF));
    }
    bool byOperator = true; // no operator modulated by one below it
    for (int op = 1; op < kOps; ++op)
        for (int c = 0; c < op; ++c)
            byOperator = byOperator && !s.cellUsed[op][c];
    if (!byOperator || !RunByOperator(d, s, g, v0, count, fullEnd, holds)) {
        for (std::uint32_t j = 0; j < count; ++j) {
            const bool masked = static_cast<std::int32_t>(j) >= fullEnd;
            if (masked)
                holds[j] ? FmSample<true, true>(d, s, g, v0, j) : FmSample<true, false>(d, s, g, v0, j);
            else
                holds[j] ? FmSample<false, true>(d, s, g, v0, j) : FmSample<false, false>(d, s, g, v0, j);
        }
    }
    // Lanes that render nothing keep their states.
    const auto keep = hn::RebindMask(d, hn::Eq(hn::PromoteTo(di, rawEnd), hn::Zero(di)));
    const auto keepF = hn::RebindMask(df, hn::Eq(rawEnd, hn::Zero(di32)));
    for (int op = 0; op < kOps; ++op) {
        hn::StoreU(hn::IfThenElse(keep, hn::LoadU(d, g.phase[op] + v0), s.phase[op]), d, g.phase[op] + v0);
        hn::StoreU(hn::IfThenElse(keep, hn::LoadU(d, g.increment[op] + v0), s.increment[op]), d, g.increment[op] + v0);
        hn::StoreU(hn::IfThenElse(keepF, hn::LoadU(df, g.hertz[op] + v0), s.hertz[op]), df, g.hertz[op] + v0);
        hn::StoreU(hn::IfThenElse(keepF, hn::LoadU(df, g.outputs[op] + v0), s.outputs[op]), df, g.outputs[op] + v0);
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
