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
    // rawEnd32 with each lane twice, side by side, where kPairsInOneVector (else unused).
#if HWY_TARGET != HWY_SCALAR
    hn::Vec<hn::Twice<hn::Rebind<std::int32_t, D>>> rawEndPairs;
#endif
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

// m plus operator op's used cells in source order: a source above op has run in this sample and
// gives its output if nonzero, else its previous one; a source below gives its previous one.
// FirstOnly: the run's operators above the first take no cell, and are not tested for any.
template <bool FirstOnly, class D>
HWY_INLINE hn::Vec<D> CellSum(D d, const FmVoices<D>& s, int op, const hn::Vec<hn::Rebind<float, D>>* current,
                              hn::Vec<D> m)
{
    const hn::Rebind<float, D> df;
    if (FirstOnly && op != 0)
        return m;
    HWY_UNROLL(4)
    for (int c = 0; c < kFmLaneOperators; ++c) {
        if (!s.cellUsed[op][c])
            continue;
        const auto source =
            c > op ? hn::IfThenElse(hn::Eq(current[c], hn::Zero(df)), s.outputs[c], current[c]) : s.outputs[c];
        const hn::Vec<D> amount = s.matrix[op][c];
        const hn::Vec<D> added = hn::Add(m, hn::Mul(amount, hn::PromoteTo(d, source)));
        m = s.cellEverywhere[op][c] ? added : hn::IfThenElse(hn::Eq(amount, hn::Zero(d)), m, added);
    }
    return m;
}

// Where a vector holds four voices' floats (the pairs then fill one vector of twice the width), each
// voice's output twice, side by side, as its pan gains lie in a row.
template <class DF>
constexpr bool kPairsInOneVector = HWY_TARGET != HWY_SCALAR && hn::MaxLanes(DF()) == FmOperatorLanes::kVoices;

// The pan gains of the voices that render sample j times their output.
template <class D>
HWY_INLINE void ScalePan(D, const FmVoices<D>& s, FmOperatorLanes& g, std::size_t v0, std::uint32_t j,
                         hn::Vec<hn::Rebind<float, D>> out)
{
    using DF = hn::Rebind<float, D>;
    const DF df;
    float* row = g.pan[j] + 2 * v0;
#if HWY_TARGET != HWY_SCALAR
    if constexpr (kPairsInOneVector<DF>) {
        const hn::Twice<DF> dt;
        const hn::RebindToSigned<decltype(dt)> dti;
        const auto pairs = hn::Combine(dt, hn::InterleaveUpper(df, out, out), hn::InterleaveLower(df, out, out));
        const auto renders = hn::RebindMask(dt, hn::Gt(s.rawEndPairs, hn::Set(dti, static_cast<std::int32_t>(j))));
        const auto gains = hn::LoadU(dt, row);
        hn::StoreU(hn::IfThenElse(renders, hn::Mul(pairs, gains), gains), dt, row);
        return;
    }
#endif
    {
        const hn::Rebind<std::int32_t, D> di32;
        hn::Vec<DF> left, right;
        hn::LoadInterleaved2(df, row, left, right);
        const auto renders = hn::RebindMask(df, hn::Gt(s.rawEnd32, hn::Set(di32, static_cast<std::int32_t>(j))));
        left = hn::IfThenElse(renders, hn::Mul(out, left), left);
        right = hn::IfThenElse(renders, hn::Mul(out, right), right);
        hn::StoreInterleaved2(left, right, df, row);
    }
}

// Sample j of the lanes; Masked: some lane stops before j (its states stay as they are).
// PitchHolds: each rendering lane's pitch is the one of sample j - 1, so no frequency moves.
// FirstOnly: as CellSum's.
template <bool Masked, bool PitchHolds, bool FirstOnly, class D>
HWY_INLINE void FmSample(D d, FmVoices<D>& s, FmOperatorLanes& g, std::size_t v0, std::uint32_t j)
{
    constexpr int kOps = kFmLaneOperators;
    constexpr double kInverseTwoPi = 1.0 / kTwoPi;
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int64_t, D> di;
    const hn::Rebind<std::int32_t, D> di32;
    using VD = hn::Vec<D>;
    using VF = hn::Vec<decltype(df)>;
    const VF zeroF = hn::Zero(df);
    const auto live = hn::RebindMask(d, hn::Gt(s.end, hn::Set(di, static_cast<std::int64_t>(j))));
    const auto liveF = hn::RebindMask(df, hn::Gt(s.end32, hn::Set(di32, static_cast<std::int32_t>(j))));
    const VF pitch = hn::LoadU(df, g.pitch[j] + v0);
    VF current[kOps];
    HWY_UNROLL(4)
    for (int op = kOps - 1; op >= 0; --op) {
        // Sources below op have not run in this sample: their previous output.
        const VD m = CellSum<FirstOnly>(d, s, op, current, hn::Mul(hn::PromoteTo(d, s.outputs[op]), s.feedback[op]));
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
    if (g.pan != nullptr)
        ScalePan(d, s, g, v0, j, out);
}

// Samples [from, to) of the lanes, every lane rendering them.
template <bool FirstOnly, class D>
HWY_INLINE void ChainRun(D d, FmVoices<D>& s, FmOperatorLanes& g, std::size_t v0, std::uint32_t from,
                         std::uint32_t to, const bool* holds)
{
    for (std::uint32_t j = from; j < to; ++j)
        holds[j] ? FmSample<false, true, FirstOnly>(d, s, g, v0, j) : FmSample<false, false, FirstOnly>(d, s, g, v0, j);
}

// The most doubles a vector of the target holds.
constexpr std::size_t kFmWideLanes = HWY_MAX_BYTES / sizeof(double);

// The run of the lanes one operator at a time, per lane of the vector (stride Lanes(d)).
struct FmRows {
    static constexpr std::size_t kRow = FmOperatorLanes::kVoices;
    static constexpr std::size_t kRun = FmOperatorLanes::kMaxRun;
    // Row j + 1: an operator's output of sample j; row 0: its output before the run.
    alignas(64) float current[kFmLaneOperators][(kRun + 1) * kRow];
    alignas(64) double phase[kFmLaneOperators][kRun * kRow]; // the phase each sample's sine reads
    alignas(64) float sine[kRun * kRow];
};

// One operator's phase moved on after sample j's sine, its increment divided out again where its
// frequency moved, as FmSample does.
template <class D>
HWY_INLINE void AdvancePhase(D d, const FmVoices<D>& s, const FmOperatorLanes& g, std::size_t v0, int op,
                             std::uint32_t j, bool masked, bool holds, hn::Vec<D>& phase, hn::Vec<D>& increment,
                             hn::Vec<hn::Rebind<float, D>>& hertz)
{
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int64_t, D> di;
    const hn::Rebind<std::int32_t, D> di32;
    const auto live = hn::RebindMask(d, hn::Gt(s.end, hn::Set(di, static_cast<std::int64_t>(j))));
    if (!holds) {
        const auto h = hn::Mul(hn::LoadU(df, g.pitch[j] + v0), s.ratio[op]);
        const auto moved = hn::Not(hn::Eq(hn::PromoteTo(d, h), hn::PromoteTo(d, hertz)));
        if (!hn::AllFalse(d, moved)) {
            const auto liveF = hn::RebindMask(df, hn::Gt(s.end32, hn::Set(di32, static_cast<std::int32_t>(j))));
            const auto divided = hn::Div(hn::PromoteTo(d, h), s.rate);
            const auto movedF = hn::Not(hn::Eq(h, hertz));
            increment = hn::IfThenElse(masked ? hn::And(moved, live) : moved, divided, increment);
            hertz = hn::IfThenElse(masked ? hn::And(movedF, liveF) : movedF, h, hertz);
        }
    }
    const hn::Vec<D> p = hn::Add(phase, increment);
    const hn::Vec<D> wrapped = hn::Sub(p, hn::Floor(p));
    phase = masked ? hn::IfThenElse(live, wrapped, phase) : wrapped;
}

// The phases the operators' sines read over the run into rows.phase, the operators side by side
// (their chains are independent).
template <class D>
HWY_INLINE void PhaseRun(D d, const FmVoices<D>& s, const FmOperatorLanes& g, std::size_t v0, std::uint32_t count,
                         std::int32_t fullEnd, const bool* holds, FmRows& rows, hn::Vec<D>* phase,
                         hn::Vec<D>* increment, hn::Vec<hn::Rebind<float, D>>* hertz)
{
    const std::size_t lanes = hn::Lanes(d);
    for (std::uint32_t j = 0; j < count; ++j) {
        const bool masked = static_cast<std::int32_t>(j) >= fullEnd;
        HWY_UNROLL(4)
        for (int op = 0; op < kFmLaneOperators; ++op) {
            hn::Store(phase[op], d, rows.phase[op] + j * lanes);
            AdvancePhase(d, s, g, v0, op, j, masked, holds[j], phase[op], increment[op], hertz[op]);
        }
    }
}

// The sines of an operator without feedback over values [from, to) of the run's rows (whole
// samples of the lanes, Lanes(dv) values at a time: amount holds the cells' amounts repeated every
// Lanes(d) values); returns where it stopped. Each lane's values are those FmSample gives.
template <class DV>
HWY_INLINE std::size_t SinesOfRun(DV dv, FmRows& rows, int op, const int* cells, int n, const bool* everywhere,
                                  const double (*amount)[kFmWideLanes], bool silent, std::size_t lanes,
                                  std::size_t from, std::size_t to)
{
    constexpr double kInverseTwoPi = 1.0 / kTwoPi;
    const hn::Rebind<float, DV> dvf;
    using VD = hn::Vec<DV>;
    const VD zero = hn::Zero(dv);
    const VD twoPi = hn::Set(dv, kTwoPi);
    const VD inverseTwoPi = hn::Set(dv, kInverseTwoPi);
    VD amounts[kFmLaneOperators];
    hn::Mask<DV> empty[kFmLaneOperators];
    for (int k = 0; k < n; ++k) {
        amounts[k] = hn::LoadU(dv, amount[cells[k]]);
        empty[k] = hn::Eq(amounts[k], zero);
    }
    std::size_t i = from;
    for (; i + hn::Lanes(dv) <= to; i += hn::Lanes(dv)) {
        VD m = zero;
        for (int k = 0; k < n; ++k) {
            const float* row = rows.current[cells[k]] + i;
            const auto now = hn::LoadU(dvf, row + lanes);
            const auto before = hn::LoadU(dvf, row);
            const auto source = hn::IfThenElse(hn::Eq(now, hn::Zero(dvf)), before, now);
            const VD added = hn::Add(m, hn::Mul(amounts[k], hn::PromoteTo(dv, source)));
            m = everywhere[k] ? added : hn::IfThenElse(empty[k], m, added);
        }
        const VD cycles = hn::Mul(hn::Add(hn::Mul(twoPi, hn::Load(dv, rows.phase[op] + i)), m), inverseTwoPi);
        const VD sine = silent ? SineTimesZero(dv, cycles) : SineOfCycles(dv, cycles);
        hn::Store(hn::DemoteTo(dvf, sine), dvf, rows.sine + i);
    }
    return i;
}

// The whole run one operator at a time, operator 4 first, when no operator is modulated by one
// below it and none has feedback: each operator then reads only the outputs of the operators
// above it, which ran before, so it has no chain across the samples but its phase, and its double
// sines run over the whole run in the target's widest vectors (two samples at once on AVX-512).
// Its feedback term, the previous output times a zero, is a signed zero that leaves the phase sum
// as it is as long as the outputs are finite and no phase is -0: false (s and g untouched) where
// that fails. (With feedback, the chain's sample by sample form is quicker: the other operators'
// work overlaps the feedback chain there.)
template <class D>
HWY_INLINE bool RunByOperator(D d, FmVoices<D>& s, FmOperatorLanes& g, std::size_t v0, std::uint32_t count,
                              std::int32_t fullEnd, const bool* holds)
{
    constexpr int kOps = kFmLaneOperators;
    const hn::Rebind<float, D> df;
    const hn::Rebind<std::int32_t, D> di32;
    const hn::ScalableTag<double> dw; // the widest vectors, over rows of consecutive samples
    using VD = hn::Vec<D>;
    using VF = hn::Vec<decltype(df)>;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t values = count * lanes;
    for (std::size_t v = v0; v < v0 + lanes; ++v)
        for (int op = 0; op < kOps; ++op)
            if (g.phase[op][v] == 0.0 && std::signbit(g.phase[op][v]))
                return false;
    FmRows rows;
    VD phases[kOps], increments[kOps];
    VF hertz[kOps];
    // Per operator, the cells it takes (from above).
    int cells[kOps][kOps];
    int cellCount[kOps] = {};
    for (int op = kOps - 1; op >= 0; --op)
        for (int c = op + 1; c < kOps; ++c)
            if (s.cellUsed[op][c])
                cells[op][cellCount[op]++] = c;
    for (int op = 0; op < kOps; ++op) {
        phases[op] = s.phase[op];
        increments[op] = s.increment[op];
        hertz[op] = s.hertz[op];
    }
    PhaseRun(d, s, g, v0, count, fullEnd, holds, rows, phases, increments, hertz);
    auto finite = hn::FirstN(df, lanes);
    for (int op = kOps - 1; op >= 0; --op) {
        float* current = rows.current[op];
        hn::Store(s.outputs[op], df, current);
        finite = hn::And(finite, hn::IsFinite(s.outputs[op]));
        double amount[kOps][kFmWideLanes];
        bool everywhere[kOps] = {};
        for (int k = 0; k < cellCount[op]; ++k) {
            const int c = cells[op][k];
            everywhere[k] = s.cellEverywhere[op][c];
            for (std::size_t i = 0; i < hn::Lanes(dw); ++i)
                amount[c][i] = g.matrix[op][c][v0 + i % lanes];
        }
        const std::size_t wide =
            SinesOfRun(dw, rows, op, cells[op], cellCount[op], everywhere, amount, s.silent[op], lanes, 0, values);
        SinesOfRun(d, rows, op, cells[op], cellCount[op], everywhere, amount, s.silent[op], lanes, wide, values);
        const VF level = s.level[op];
        for (std::uint32_t j = 0; j < count; ++j) {
            const VF env = hn::LoadU(df, g.envelope[j][op] + v0);
            const VF out = hn::Mul(hn::Mul(hn::Load(df, rows.sine + j * lanes), level), env);
            hn::Store(out, df, current + (j + 1) * lanes);
            finite = hn::And(finite, hn::IsFinite(out));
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
        if (g.pan != nullptr)
            ScalePan(d, s, g, v0, j, out);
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

// AVX2 and wider x86 targets.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
constexpr bool kAvx2OrWider = true;
#else
constexpr bool kAvx2OrWider = false;
#endif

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
#if HWY_TARGET != HWY_SCALAR
    if constexpr (kPairsInOneVector<decltype(df)>)
        s.rawEndPairs = hn::Combine(hn::Twice<decltype(di32)>(), hn::InterleaveUpper(di32, rawEnd, rawEnd),
                                    hn::InterleaveLower(di32, rawEnd, rawEnd));
#endif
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
    // Operator by operator where no operator is modulated by one below it and none has feedback,
    // on targets whose widest vectors hold more samples of the lanes than one, and on AVX2 where
    // two operators or more sound: there the chain's form waits on its sines more than the
    // operator runs' loads and stores cost (measured on AVX2, whose widest vectors hold one
    // sample of the lanes). A lone carrier, and the narrower targets, take fewer instructions in
    // the chain's form.
    int sounding = 0;
    for (int op = 0; op < kOps; ++op)
        sounding += s.silent[op] ? 0 : 1;
    bool byOperator = hn::Lanes(hn::ScalableTag<double>()) > hn::Lanes(d) || (kAvx2OrWider && sounding >= 2);
    for (int op = 0; op < kOps; ++op) {
        byOperator = byOperator && hn::AllTrue(d, hn::Eq(s.feedback[op], zero));
        for (int c = 0; c < op; ++c)
            byOperator = byOperator && !s.cellUsed[op][c];
    }
    if (!byOperator || !RunByOperator(d, s, g, v0, count, fullEnd, holds)) {
        // Up to where every lane renders, with no test of the upper operators' cells where they
        // take none (the usual patch); the samples after that take the general form.
        const auto whole = static_cast<std::uint32_t>(std::max(fullEnd, std::int32_t{0}));
        bool firstOnly = true;
        for (int op = 1; op < kOps; ++op)
            for (int c = 0; c < kOps; ++c)
                firstOnly = firstOnly && !s.cellUsed[op][c];
        if (firstOnly)
            ChainRun<true>(d, s, g, v0, 0, whole, holds);
        else
            ChainRun<false>(d, s, g, v0, 0, whole, holds);
        for (std::uint32_t j = whole; j < count; ++j)
            holds[j] ? FmSample<true, true, false>(d, s, g, v0, j) : FmSample<true, false, false>(d, s, g, v0, j);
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
