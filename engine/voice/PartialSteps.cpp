#include "engine/voice/PartialSteps.h"

#include <algorithm>
#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/PartialSteps.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::partial_steps::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Up to eight lanes: every target steps the partials with the same lane arithmetic, and the
// eight sums lie in one vector (AVX-512), two, four or eight.
using D = hn::CappedTag<double, kSumLanes>;
constexpr std::size_t kLanes = hn::MaxLanes(D());
static_assert(kSumLanes % kLanes == 0);

// The first `valid` lanes of a vector of partials, all of them from kLanes on.
HWY_INLINE hn::Mask<D> ValidLanes(std::size_t valid) { return hn::FirstN(D(), valid); }

// A vector of partials: each (sin, cos) pair rotated by its step and each phase moved on; returns
// the products sin * amplitude taken before the step. Lanes past `valid` keep their state and
// give 0.
template <bool kPartial>
HWY_INLINE hn::Vec<D> Step(const PartialArrays& a, std::size_t i, std::size_t valid)
{
    const D d;
    const auto s = hn::LoadU(d, a.sines + i);
    const auto c = hn::LoadU(d, a.cosines + i);
    const auto ss = hn::LoadU(d, a.stepSines + i);
    const auto cs = hn::LoadU(d, a.stepCosines + i);
    auto sine = hn::Add(hn::Mul(s, cs), hn::Mul(c, ss));
    auto cosine = hn::Sub(hn::Mul(c, cs), hn::Mul(s, ss));
    const auto one = hn::Set(d, 1.0);
    const auto old = hn::LoadU(d, a.phases + i);
    auto p = hn::Add(old, hn::LoadU(d, a.increments + i));
    p = hn::Sub(p, hn::IfThenElseZero(hn::Ge(p, one), one));
    p = hn::Add(p, hn::IfThenElseZero(hn::Lt(p, hn::Zero(d)), one));
    auto product = hn::Mul(s, hn::LoadU(d, a.amplitudes + i));
    if constexpr (kPartial) {
        const auto m = ValidLanes(valid);
        sine = hn::IfThenElse(m, sine, s);
        cosine = hn::IfThenElse(m, cosine, c);
        p = hn::IfThenElse(m, p, old);
        product = hn::IfThenElseZero(m, product);
    }
    hn::StoreU(sine, d, a.sines + i);
    hn::StoreU(cosine, d, a.cosines + i);
    hn::StoreU(p, d, a.phases + i);
    return product;
}

// The eight sums of a sample, added in one fixed order.
HWY_INLINE double Total(const double* lanes)
{
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

std::uint32_t StepImpl(const PartialArrays& arrays, std::uint32_t count, bool sounding, double* sum)
{
    // The pointers in a local: the vector stores below may alias anything, so pointers read
    // through the caller's struct would be read again after each one.
    const PartialArrays a = arrays;
    const D d;
    constexpr std::size_t kVectors = kSumLanes / kLanes;
    hn::Vec<D> acc[kVectors];
    for (std::size_t k = 0; k < kVectors; ++k)
        acc[k] = hn::Zero(d);
    std::size_t i = 0;
    for (; i + kSumLanes <= count; i += kSumLanes) {
        for (std::size_t k = 0; k < kVectors; ++k) {
            const auto product = Step<false>(a, i + k * kLanes, kLanes);
            if (sounding)
                acc[k] = hn::Add(acc[k], product);
        }
    }
    for (std::size_t k = 0; k < kVectors; ++k) {
        const std::size_t at = i + k * kLanes;
        if (at >= count)
            break;
        const auto product = at + kLanes <= count ? Step<false>(a, at, kLanes) : Step<true>(a, at, count - at);
        if (sounding)
            acc[k] = hn::Add(acc[k], product);
    }
    HWY_ALIGN double lanes[kSumLanes];
    for (std::size_t k = 0; k < kVectors; ++k)
        hn::Store(acc[k], d, lanes + k * kLanes);
    *sum = Total(lanes);
    return count;
}

// Targets whose Floor is one rounding instruction (the emulated ones would cost more and round
// -0 differently).
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4
constexpr bool kNativeFloor = true;
#else
constexpr bool kNativeFloor = false;
#endif

// A phase moved on: p + increment less its whole cycles, q - floor(q). q lies in -1 .. 2, so
// floor(q) is -1, 0 or 1 and the difference is StepImpl's one correction, exact, with +0 where
// StepImpl gives +0 (at -0 too). kForward: q is +0 or above (and below 2).
template <bool kForward>
HWY_INLINE hn::Vec<D> NextPhase(hn::Vec<D> q)
{
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    if constexpr (kForward) {
        // One instruction: q less q rounded towards 0, which for q from +0 up is the floor. The
        // rounding towards 0 (not down) gives +0 at whole q, as q - floor(q) does.
        return hn::Vec<D>{_mm512_reduce_pd(q.raw, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)};
    }
#endif
    return hn::Sub(q, hn::Floor(q));
}

// V vectors of partials from i stepped through `samples` samples with their state in registers,
// each sample's products added into its eight sums acc[8j ..] as StepImpl adds them: lane by
// lane in partial order, the first group of a run from 0, later groups onto what the earlier
// ones left. Only the last vector may be partial (`valid` lanes). kForward: every increment has
// its sign bit clear, so the phases never go below 0 and only the wrap at 1 is needed.
template <int V, bool kPartial, bool kForward, bool kFirst>
HWY_INLINE void RunVectors(const PartialArrays& a, std::size_t i, std::size_t valid, std::size_t samples,
                           double* HWY_RESTRICT acc)
{
    const D d;
    using Vec = hn::Vec<D>;
    constexpr std::size_t kVectors = kSumLanes / kLanes;
    // The sums a sample's products go to: vector v adds into sum[v % kVectors], which lies at
    // offset[v % kVectors] among the eight. Indexing the registers by constants keeps them out of
    // memory; only the offsets depend on where the group starts.
    constexpr std::size_t kSums = static_cast<std::size_t>(V) < kVectors ? static_cast<std::size_t>(V) : kVectors;
    std::size_t offset[kVectors];
    for (std::size_t k = 0; k < kVectors; ++k)
        offset[k] = ((i % kSumLanes) / kLanes + k) % kVectors * kLanes;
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
    const Vec keptSine = s[V - 1], keptCosine = c[V - 1], keptPhase = p[V - 1];
    const auto validLanes = ValidLanes(valid);
    const auto one = hn::Set(d, 1.0);
    const auto zero = hn::Zero(d);
    for (std::size_t j = 0; j < samples; ++j) {
        double* lanes = acc + j * kSumLanes;
        Vec sum[kSums];
        for (std::size_t k = 0; k < kSums; ++k)
            sum[k] = kFirst ? zero : hn::Load(d, lanes + offset[k]);
        for (int v = 0; v < V; ++v) {
            Vec product = hn::Mul(s[v], amp[v]);
            if (kPartial && v == V - 1)
                product = hn::IfThenElseZero(validLanes, product);
            const Vec rotatedSine = hn::Add(hn::Mul(s[v], cs[v]), hn::Mul(c[v], ss[v]));
            c[v] = hn::Sub(hn::Mul(c[v], cs[v]), hn::Mul(s[v], ss[v]));
            s[v] = rotatedSine;
            const Vec q = hn::Add(p[v], inc[v]);
            if constexpr (kNativeFloor) {
                p[v] = NextPhase<kForward>(q);
            } else if constexpr (kForward) {
                // q is +0, above it or NaN: StepImpl's q - 0 and + 0 give q's own bits.
                p[v] = hn::IfThenElse(hn::Ge(q, one), hn::Sub(q, one), q);
            } else {
                // StepImpl's two corrections chosen from q at once: at most one applies, and
                // q + 0 keeps its sign rule for -0. This halves the wait of each phase on the last.
                p[v] = hn::IfThenElse(hn::Ge(q, one), hn::Sub(q, one),
                                      hn::IfThenElse(hn::Lt(q, zero), hn::Add(q, one), hn::Add(q, zero)));
            }
            Vec& into = sum[static_cast<std::size_t>(v) % kVectors];
            into = hn::Add(into, product);
        }
        for (std::size_t k = 0; k < kSums; ++k)
            hn::Store(sum[k], d, lanes + offset[k]);
        // The first group also writes the 0 + 0 of the sums it does not reach.
        if constexpr (kFirst) {
            for (std::size_t k = kSums; k < kVectors; ++k)
                hn::Store(zero, d, lanes + offset[k]);
        }
    }
    for (int v = 0; v < V; ++v) {
        const std::size_t at = i + v * kLanes;
        if (kPartial && v == V - 1) {
            s[v] = hn::IfThenElse(validLanes, s[v], keptSine);
            c[v] = hn::IfThenElse(validLanes, c[v], keptCosine);
            p[v] = hn::IfThenElse(validLanes, p[v], keptPhase);
        }
        hn::StoreU(s[v], d, a.sines + at);
        hn::StoreU(c[v], d, a.cosines + at);
        hn::StoreU(p[v], d, a.phases + at);
    }
}

// Each phase's step waits on its last: enough partials in flight hide that wait, and few enough
// that a group's sines, cosines and phases stay in the target's registers.
constexpr int kInFlight = kLanes >= 8 ? 4 : kLanes >= 2 ? 3 : 8;

// One group of `vectors` (1 .. kInFlight) vectors from partial i, the last with `valid` lanes.
template <bool kPartial, bool kForward, bool kFirst>
HWY_INLINE void RunGroup(std::size_t vectors, const PartialArrays& a, std::size_t i, std::size_t valid,
                         std::size_t samples, double* HWY_RESTRICT acc)
{
    switch (vectors) {
#define KESTRUNE_GROUP_CASE(V)                                                                                  \
    case V:                                                                                                     \
        if constexpr (V <= kInFlight)                                                                           \
            RunVectors<V, kPartial, kForward, kFirst>(a, i, valid, samples, acc);                               \
        break;
        KESTRUNE_GROUP_CASE(1)
        KESTRUNE_GROUP_CASE(2)
        KESTRUNE_GROUP_CASE(3)
        KESTRUNE_GROUP_CASE(4)
        KESTRUNE_GROUP_CASE(5)
        KESTRUNE_GROUP_CASE(6)
        KESTRUNE_GROUP_CASE(7)
        KESTRUNE_GROUP_CASE(8)
#undef KESTRUNE_GROUP_CASE
    default: break;
    }
}

template <bool kForward>
HWY_INLINE void RunGroups(const PartialArrays& a, std::uint32_t count, std::uint32_t samples, double* HWY_RESTRICT acc)
{
    static_assert(kInFlight <= 8);
    // The partials in as few groups of up to kInFlight vectors as hold them, of sizes as even as
    // they go: a group of one vector would pay the loads and stores of the sums for a single
    // vector of partials.
    // No partial at all still takes one group, of no valid lane, to write the sums.
    const std::size_t vectors = std::max<std::size_t>(1, (count + kLanes - 1) / kLanes);
    const std::size_t lastValid = count - (vectors - 1) * kLanes;
    const bool partial = lastValid != kLanes;
    // The first group writes all eight sums of every sample of the run, 0 + 0 in the lanes it
    // does not reach, which is where StepImpl starts them too; the later groups add onto them.
    std::size_t groups = (vectors + kInFlight - 1) / kInFlight;
    for (std::size_t v = 0; v < vectors; --groups) {
        const std::size_t n = (vectors - v + groups - 1) / groups;
        const bool last = v + n == vectors;
        const std::size_t i = v * kLanes;
        if (v == 0) {
            if (last && partial)
                RunGroup<true, kForward, true>(n, a, i, lastValid, samples, acc);
            else
                RunGroup<false, kForward, true>(n, a, i, kLanes, samples, acc);
        } else {
            if (last && partial)
                RunGroup<true, kForward, false>(n, a, i, lastValid, samples, acc);
            else
                RunGroup<false, kForward, false>(n, a, i, kLanes, samples, acc);
        }
        v += n;
    }
}

#if HWY_TARGET != HWY_SCALAR
// The totals of kLanes samples' eight sums from `in` to out[0 ..]: each level adds neighbouring
// lanes (the even lane and the odd lane after it), so a sample's total comes out as
// ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)), as Total adds it.
HWY_INLINE void StoreTotals(const double* HWY_RESTRICT in, double* HWY_RESTRICT out)
{
#if HWY_TARGET == HWY_AVX2
    // The same adds in fewer steps: a horizontal add takes the neighbouring pairs of a sample's
    // two vectors at once (l01 l45 l23 l67), and an exchange of halves lines up the pairs of pairs.
    __m256d pairs[4];
    for (std::size_t k = 0; k < 4; ++k)
        pairs[k] = _mm256_hadd_pd(_mm256_load_pd(in + 8 * k), _mm256_load_pd(in + 8 * k + 4));
    const __m256d q01 = _mm256_add_pd(_mm256_permute2f128_pd(pairs[0], pairs[1], 0x20),
                                      _mm256_permute2f128_pd(pairs[0], pairs[1], 0x31));
    const __m256d q23 = _mm256_add_pd(_mm256_permute2f128_pd(pairs[2], pairs[3], 0x20),
                                      _mm256_permute2f128_pd(pairs[2], pairs[3], 0x31));
    // The last add gives samples 0, 2, 1, 3: put back in order.
    _mm256_storeu_pd(out, _mm256_permute4x64_pd(_mm256_hadd_pd(q01, q23), 0xD8));
#else
    const D d;
    hn::Vec<D> v[kSumLanes];
    for (std::size_t k = 0; k < kSumLanes; ++k)
        v[k] = hn::Load(d, in + k * kLanes);
    for (std::size_t n = kSumLanes; n > 1; n /= 2) {
        for (std::size_t m = 0; m < n / 2; ++m)
            v[m] = hn::Add(hn::ConcatEven(d, v[2 * m + 1], v[2 * m]), hn::ConcatOdd(d, v[2 * m + 1], v[2 * m]));
    }
    hn::StoreU(v[0], d, out);
#endif
}
#endif

// Total over each sample's eight sums, kLanes samples at a time.
HWY_INLINE void Totals(const double* HWY_RESTRICT acc, std::uint32_t samples, double* HWY_RESTRICT sums)
{
    std::uint32_t j = 0;
#if HWY_TARGET != HWY_SCALAR
    if constexpr (kLanes >= 2) {
        for (; j + kLanes <= samples; j += kLanes)
            StoreTotals(acc + std::size_t{j} * kSumLanes, sums + j);
    }
#endif
    for (; j < samples; ++j)
        sums[j] = Total(acc + std::size_t{j} * kSumLanes);
}

std::uint32_t RunImpl(const PartialArrays& arrays, std::uint32_t count, bool sounding, std::uint32_t samples,
                      double* sums, bool forward)
{
    const PartialArrays a = arrays;
    HWY_ALIGN double acc[kSumLanes * kRunSamples];
    // A silent run steps its partials the same way and gives zeros in place of the totals.
    if (forward)
        RunGroups<true>(a, count, samples, acc);
    else
        RunGroups<false>(a, count, samples, acc);
    if (sounding) {
        Totals(acc, samples, sums);
    } else {
        for (std::uint32_t j = 0; j < samples; ++j)
            sums[j] = 0.0;
    }
    return count;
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
