#include "engine/voice/VoiceLanes.h"

#include "engine/dsp/TwoBuilds.h"
#include "engine/dsp/HeldRun.h"
#include "engine/voice/AudioSources.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>
#endif

namespace kestrune::dsp {

namespace {

// The meter of each output sample of the four voices of a run, in lane 2m of peaks[i] for voice
// m: the larger wet magnitude of a voice's pair at each oversampled sample, the largest over the
// output's samples, in the order the voice's own renderer takes them (std::max(a, b) is
// (a < b ? b : a), maxps(b, a), NaN included). `stretch` (lane 2m) takes the largest over voice
// m's first ends[m] outputs as well.
#if KESTRUNE_AVX2_TARGET
// Factor: the oversampling when it is 2 or 4 (0: `factor`); All: every voice meters every output.
template <std::uint32_t Factor, bool All>
KESTRUNE_TARGET_AVX2 void OutputPeaksOf(const float (*wet)[VoiceLaneGroup::kLanes], std::uint32_t outputs,
                                        std::uint32_t factor, const std::uint32_t* ends,
                                        float (*peaks)[VoiceLaneGroup::kLanes], float* stretch)
{
    const std::uint32_t subs = Factor != 0 ? Factor : factor;
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256i until = _mm256_setr_epi32(static_cast<int>(ends[0]), 0, static_cast<int>(ends[1]), 0,
                                            static_cast<int>(ends[2]), 0, static_cast<int>(ends[3]), 0);
    __m256 most = _mm256_load_ps(stretch);
    const float(*at)[VoiceLaneGroup::kLanes] = wet;
    for (std::uint32_t i = 0; i < outputs; ++i) {
        __m256 peak = _mm256_setzero_ps();
        for (std::uint32_t sub = 0; sub < subs; ++sub, ++at) {
            const __m256 m = _mm256_and_ps(_mm256_load_ps(*at), magnitude);
            peak = _mm256_max_ps(_mm256_max_ps(_mm256_permute_ps(m, 0xb1), m), peak);
        }
        _mm256_store_ps(peaks[i], peak);
        if constexpr (All) {
            most = _mm256_max_ps(peak, most);
        } else {
            const __m256 live = _mm256_castsi256_ps(_mm256_cmpgt_epi32(until, _mm256_set1_epi32(static_cast<int>(i))));
            most = _mm256_blendv_ps(most, _mm256_max_ps(peak, most), live);
        }
    }
    _mm256_store_ps(stretch, most);
}

KESTRUNE_TARGET_AVX2 void OutputPeaks(Avx2Build, const float (*wet)[VoiceLaneGroup::kLanes], std::uint32_t outputs,
                                      std::uint32_t factor, const std::uint32_t* ends,
                                      float (*peaks)[VoiceLaneGroup::kLanes], float* stretch)
{
    // Lanes of no voice take their largest over no outputs: whatever they hold is never read.
    bool all = true;
    for (int m = 0; m < 4; ++m)
        all = all && (ends[m] == outputs || ends[m] == 0);
    const auto run = [&](auto subs) KESTRUNE_TARGET_AVX2 {
        constexpr std::uint32_t kSubs = decltype(subs)::value;
        if (all)
            OutputPeaksOf<kSubs, true>(wet, outputs, factor, ends, peaks, stretch);
        else
            OutputPeaksOf<kSubs, false>(wet, outputs, factor, ends, peaks, stretch);
    };
    switch (factor) {
    case 2: run(std::integral_constant<std::uint32_t, 2>()); break;
    case 4: run(std::integral_constant<std::uint32_t, 4>()); break;
    default: run(std::integral_constant<std::uint32_t, 0>()); break;
    }
}
#endif

void OutputPeaks(PlainBuild, const float (*wet)[VoiceLaneGroup::kLanes], std::uint32_t outputs, std::uint32_t factor,
                 const std::uint32_t* ends, float (*peaks)[VoiceLaneGroup::kLanes], float* stretch)
{
    for (std::uint32_t i = 0; i < outputs; ++i) {
        for (int m = 0; m < 4; ++m) {
            float peak = 0.0f;
            for (std::uint32_t sub = 0; sub < factor; ++sub) {
                const float* at = wet[i * factor + sub];
                peak = std::max(peak, std::max(std::fabs(at[2 * m]), std::fabs(at[2 * m + 1])));
            }
            peaks[i][2 * m] = peak;
            if (i < ends[m])
                stretch[2 * m] = std::max(stretch[2 * m], peak);
        }
    }
}

// Rows 0 .. samples-1 of four voices' values, lanes 2m and 2m + 1 of rows[j] from[m][j], 0 from
// ends[m] on (samples at most VoiceLaneGroup::kMaxRun; the arrays are that long).
#if KESTRUNE_AVX2_TARGET
KESTRUNE_TARGET_AVX2 void PairRows(Avx2Build, const float* const* from, const std::uint32_t* ends,
                                   std::uint32_t samples, float (*rows)[VoiceLaneGroup::kLanes])
{
    // Eight samples at a time: a 4 x 8 transpose, each row's four values then doubled into pairs.
    const __m256i low = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i high = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    std::uint32_t j = 0;
    for (; j + 8 <= samples; j += 8) {
        const __m256 a = _mm256_loadu_ps(from[0] + j), b = _mm256_loadu_ps(from[1] + j);
        const __m256 c = _mm256_loadu_ps(from[2] + j), d = _mm256_loadu_ps(from[3] + j);
        const __m256d ab0 = _mm256_castps_pd(_mm256_unpacklo_ps(a, b)), ab1 = _mm256_castps_pd(_mm256_unpackhi_ps(a, b));
        const __m256d cd0 = _mm256_castps_pd(_mm256_unpacklo_ps(c, d)), cd1 = _mm256_castps_pd(_mm256_unpackhi_ps(c, d));
        // Samples k and k + 4 of the four voices.
        const __m256 r[4] = {_mm256_castpd_ps(_mm256_unpacklo_pd(ab0, cd0)), _mm256_castpd_ps(_mm256_unpackhi_pd(ab0, cd0)),
                             _mm256_castpd_ps(_mm256_unpacklo_pd(ab1, cd1)), _mm256_castpd_ps(_mm256_unpackhi_pd(ab1, cd1))};
        for (int k = 0; k < 4; ++k) {
            _mm256_store_ps(rows[j + k], _mm256_permutevar8x32_ps(r[k], low));
            _mm256_store_ps(rows[j + k + 4], _mm256_permutevar8x32_ps(r[k], high));
        }
    }
    for (; j < samples; ++j)
        for (int m = 0; m < 4; ++m)
            rows[j][2 * m] = rows[j][2 * m + 1] = from[m][j];
    for (int m = 0; m < 4; ++m)
        for (std::uint32_t k = ends[m]; k < samples; ++k)
            rows[k][2 * m] = rows[k][2 * m + 1] = 0.0f;
}
#endif

void PairRows(PlainBuild, const float* const* from, const std::uint32_t* ends, std::uint32_t samples,
              float (*rows)[VoiceLaneGroup::kLanes])
{
    for (std::uint32_t j = 0; j < samples; ++j)
        for (int m = 0; m < 4; ++m)
            rows[j][2 * m] = rows[j][2 * m + 1] = j < ends[m] ? from[m][j] : 0.0f;
}

// The level followers of four voices over the outputs of a run, as FinishOutput moves them for a
// voice that is not fading: at each of voice m's first done[m] outputs the largest magnitude of
// its pair, its delay sends and (unless they are the delay sends) its reverb sends, in
// FinishOutput's order, then follower = max(peak, follower * decay).
#if KESTRUNE_AVX2_TARGET
KESTRUNE_TARGET_AVX2 inline __m256 SwapPairs(__m256 x)
{
    return _mm256_permute_ps(x, 0xb1);
}

// All: each voice's follower moves over every output or over none (its lanes are never read).
// Mono: the outputs are in a mono line's layout (lane 2m dry, 2m + 1 delay, then the reverb
// block); their rows in the usual layout are made in registers first.
template <bool All, bool Mono>
KESTRUNE_TARGET_AVX2 void RunFollowersOf(const float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                                         std::uint32_t outputs, const std::uint32_t* done, bool sharedSends,
                                         float* follower, const float* decay)
{
    // Voice m in lane 2m. std::max(a, b) is (a < b ? b : a): maxps(b, a), NaN included.
    constexpr int kLanes = VoiceDecimators::LaneLine::kVoiceLanes;
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256i ends = _mm256_setr_epi32(static_cast<int>(done[0]), 0, static_cast<int>(done[1]), 0,
                                           static_cast<int>(done[2]), 0, static_cast<int>(done[3]), 0);
    __m256 f = _mm256_setr_ps(follower[0], 0.0f, follower[1], 0.0f, follower[2], 0.0f, follower[3], 0.0f);
    const __m256 k = _mm256_setr_ps(decay[0], 0.0f, decay[1], 0.0f, decay[2], 0.0f, decay[3], 0.0f);
    for (std::uint32_t i = 0; i < outputs; ++i) {
        const float* o = decimated[i];
        const __m256 first = _mm256_load_ps(o);
        const __m256 dry = _mm256_and_ps(Mono ? _mm256_permute_ps(first, 0xa0) : first, magnitude);
        const __m256 delay =
            _mm256_and_ps(Mono ? _mm256_permute_ps(first, 0xf5) : _mm256_load_ps(o + kLanes), magnitude);
        __m256 loudest = _mm256_max_ps(SwapPairs(dry), dry);
        loudest = _mm256_max_ps(delay, loudest);
        loudest = _mm256_max_ps(SwapPairs(delay), loudest);
        if (!sharedSends) {
            const __m256 reverb = _mm256_and_ps(_mm256_load_ps(o + (Mono ? kLanes : 2 * kLanes)), magnitude);
            loudest = _mm256_max_ps(reverb, loudest);
            loudest = _mm256_max_ps(SwapPairs(reverb), loudest);
        }
        const __m256 next = _mm256_max_ps(_mm256_mul_ps(f, k), loudest);
        if constexpr (All) {
            f = next;
        } else {
            const __m256 live = _mm256_castsi256_ps(_mm256_cmpgt_epi32(ends, _mm256_set1_epi32(static_cast<int>(i))));
            f = _mm256_blendv_ps(f, next, live);
        }
    }
    alignas(32) float lanes[kLanes];
    _mm256_store_ps(lanes, f);
    for (int m = 0; m < 4; ++m)
        follower[m] = lanes[2 * m];
}

KESTRUNE_TARGET_AVX2 void RunFollowers(Avx2Build, const float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                                       std::uint32_t outputs, const std::uint32_t* done, bool sharedSends, bool mono,
                                       float* follower, const float* decay)
{
    bool all = true;
    for (int m = 0; m < 4; ++m)
        all = all && (done[m] == outputs || done[m] == 0);
    if (mono)
        RunFollowersOf<true, true>(decimated, outputs, done, sharedSends, follower, decay);
    else if (all)
        RunFollowersOf<true, false>(decimated, outputs, done, sharedSends, follower, decay);
    else
        RunFollowersOf<false, false>(decimated, outputs, done, sharedSends, follower, decay);
}
#endif

void RunFollowers(PlainBuild, const float (*decimated)[VoiceDecimators::LaneLine::kWidth], std::uint32_t,
                  const std::uint32_t* done, bool sharedSends, bool mono, float* follower, const float* decay)
{
    constexpr int kLanes = VoiceDecimators::LaneLine::kVoiceLanes;
    for (int m = 0; m < 4; ++m) {
        const int a = 2 * m;
        // Where the usual layout's lanes of the voice are (a mono line's right lanes are its left ones).
        const int right = mono ? a : a + 1;
        const int delay = mono ? a + 1 : kLanes + a;
        const int reverb = mono ? kLanes + a : 2 * kLanes + a;
        for (std::uint32_t i = 0; i < done[m]; ++i) {
            const float* o = decimated[i];
            float loudest = std::max(std::fabs(o[a]), std::fabs(o[right]));
            loudest = std::max(loudest, std::fabs(o[delay]));
            loudest = std::max(loudest, std::fabs(o[mono ? delay : delay + 1]));
            if (!sharedSends) {
                loudest = std::max(loudest, std::fabs(o[reverb]));
                loudest = std::max(loudest, std::fabs(o[reverb + 1]));
            }
            follower[m] = std::max(loudest, follower[m] * decay[m]);
        }
    }
}

// Outputs i .. i+7 of the eight lanes of block `block` of the decimated run: lane l's to[l][at ..
// at+7] (and also[l][..] when also is given), a transpose of the 8 x 8 floats. StoreMonoColumns:
// the same for a block in a mono line's layout, lane 2m's column to dry[2m] and dry[2m + 1], lane
// 2m + 1's to delay[2m] and delay[2m + 1] (and to reverb's when given).
#if KESTRUNE_AVX2_TARGET
KESTRUNE_TARGET_AVX2 inline void Columns(const float (*decimated)[VoiceDecimators::LaneLine::kWidth], int block,
                                         std::uint32_t i, __m256* column)
{
    __m256 r[8];
    for (int k = 0; k < 8; ++k)
        r[k] = _mm256_load_ps(decimated[i + k] + 8 * block);
    __m256 t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_ps(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(r[k], r[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm256_shuffle_ps(t[k], t[k + 2], 0x44);
        u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], 0xee);
        u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0x44);
        u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0xee);
    }
    for (int l = 0; l < 4; ++l) {
        column[l] = _mm256_permute2f128_ps(u[l], u[l + 4], 0x20);
        column[l + 4] = _mm256_permute2f128_ps(u[l], u[l + 4], 0x31);
    }
}

KESTRUNE_TARGET_AVX2 void StoreColumns(Avx2Build, const float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                                       int block, std::uint32_t i, float* const* to, float* const* also,
                                       std::uint32_t at)
{
    __m256 column[8];
    Columns(decimated, block, i, column);
    for (int l = 0; l < 8; ++l) {
        _mm256_storeu_ps(to[l] + at, column[l]);
        if (also != nullptr)
            _mm256_storeu_ps(also[l] + at, column[l]);
    }
}

KESTRUNE_TARGET_AVX2 void StoreMonoColumns(Avx2Build, const float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                                           std::uint32_t i, float* const* dry, float* const* delay,
                                           float* const* reverb, std::uint32_t at)
{
    __m256 column[8];
    Columns(decimated, 0, i, column);
    for (int l = 0; l < 8; l += 2) {
        _mm256_storeu_ps(dry[l] + at, column[l]);
        _mm256_storeu_ps(dry[l + 1] + at, column[l]);
        _mm256_storeu_ps(delay[l] + at, column[l + 1]);
        _mm256_storeu_ps(delay[l + 1] + at, column[l + 1]);
        if (reverb != nullptr) {
            _mm256_storeu_ps(reverb[l] + at, column[l + 1]);
            _mm256_storeu_ps(reverb[l + 1] + at, column[l + 1]);
        }
    }
}
#endif

void StoreColumns(PlainBuild, const float (*decimated)[VoiceDecimators::LaneLine::kWidth], int block, std::uint32_t i,
                  float* const* to, float* const* also, std::uint32_t at)
{
    for (int l = 0; l < 8; ++l) {
        for (int k = 0; k < 8; ++k) {
            to[l][at + k] = decimated[i + k][8 * block + l];
            if (also != nullptr)
                also[l][at + k] = decimated[i + k][8 * block + l];
        }
    }
}

void StoreMonoColumns(PlainBuild, const float (*decimated)[VoiceDecimators::LaneLine::kWidth], std::uint32_t i,
                      float* const* dry, float* const* delay, float* const* reverb, std::uint32_t at)
{
    for (int l = 0; l < 8; l += 2) {
        for (int k = 0; k < 8; ++k) {
            const float* o = decimated[i + k];
            dry[l][at + k] = dry[l + 1][at + k] = o[l];
            delay[l][at + k] = delay[l + 1][at + k] = o[l + 1];
            if (reverb != nullptr)
                reverb[l][at + k] = reverb[l + 1][at + k] = o[l + 1];
        }
    }
}

// The bits by which lanes 2m and 2m + 1 of the rows added differ, for each voice m.
template <class Build>
struct PairDiffs;

#if KESTRUNE_AVX2_TARGET
template <>
struct PairDiffs<Avx2Build> {
    __m256i bits;

    KESTRUNE_TARGET_AVX2 PairDiffs() : bits(_mm256_setzero_si256()) {}

    KESTRUNE_TARGET_AVX2 void Add(const float* a, const float* b)
    {
        const __m256 x = _mm256_load_ps(a), y = _mm256_load_ps(b);
        const __m256 dx = _mm256_xor_ps(x, _mm256_permute_ps(x, 0xb1)), dy = _mm256_xor_ps(y, _mm256_permute_ps(y, 0xb1));
        bits = _mm256_or_si256(bits, _mm256_castps_si256(_mm256_or_ps(dx, dy)));
    }
    KESTRUNE_TARGET_AVX2 void Lanes(std::uint32_t* differ) const
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(differ), bits);
    }
};
#endif

template <>
struct PairDiffs<PlainBuild> {
    std::uint32_t bits[VoiceLaneGroup::kLanes] = {};

    void Add(const float* a, const float* b)
    {
        for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane)
            bits[lane] |= (std::bit_cast<std::uint32_t>(a[lane]) ^ std::bit_cast<std::uint32_t>(a[lane ^ 1])) |
                          (std::bit_cast<std::uint32_t>(b[lane]) ^ std::bit_cast<std::uint32_t>(b[lane ^ 1]));
    }
    void Lanes(std::uint32_t* differ) const { std::memcpy(differ, bits, sizeof bits); }
};

// A mono line's row (floats or doubles) into the usual layout, each left channel given to the
// right too (the inverse of the mono layout for rows whose pairs have the same bits left and right).
template <typename T>
inline void MonoRowToUsual(T* row, bool reverb)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    if (reverb)
        std::memcpy(row + 2 * kLanes, row + kLanes, kLanes * sizeof(T));
    for (int lane = 0; lane < kLanes; ++lane)
        row[kLanes + lane] = row[lane | 1];
    for (int lane = 0; lane < kLanes; ++lane)
        row[lane] = row[lane & ~1];
}

// A mono line's frame of eight lanes: the even lanes of `dry` and the odd lanes of `delay`.
#if KESTRUNE_AVX2_TARGET
KESTRUNE_TARGET_AVX2 inline void MonoFrame(Avx2Build, const float* dry, const float* delay, double* row)
{
    const __m256 both = _mm256_blend_ps(_mm256_load_ps(dry), _mm256_load_ps(delay), 0xaa);
    _mm256_store_pd(row, _mm256_cvtps_pd(_mm256_castps256_ps128(both)));
    _mm256_store_pd(row + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(both, 1)));
}

// A mono line's outputs (lane 2m dry, 2m + 1 delay, then the reverb block) into the usual lanes.
KESTRUNE_TARGET_AVX2 inline void SpreadMono(Avx2Build, float* o, bool reverb)
{
    const __m256 both = _mm256_load_ps(o);
    if (reverb)
        _mm256_store_ps(o + 16, _mm256_load_ps(o + 8));
    _mm256_store_ps(o + 8, _mm256_permute_ps(both, 0xf5));
    _mm256_store_ps(o, _mm256_permute_ps(both, 0xa0));
}
#endif

inline void MonoFrame(PlainBuild, const float* dry, const float* delay, double* row)
{
    for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane)
        row[lane] = static_cast<double>((lane & 1) == 0 ? dry[lane] : delay[lane]);
}

inline void SpreadMono(PlainBuild, float* o, bool reverb) { MonoRowToUsual(o, reverb); }

// Rows from..from+count-1 of the line's storage to rows 0..count-1 (from > 0), the first Blocks
// blocks of eight lanes of each.
template <int Blocks>
void MoveHistory(VoiceDecimators::LaneLine& line, std::uint32_t from, std::uint32_t count)
{
    for (std::uint32_t r = 0; r < count; ++r)
        std::memcpy(line.rows[r], line.rows[from + r], Blocks * VoiceDecimators::LaneLine::kVoiceLanes * sizeof(double));
}

} // namespace

// The members' decimator histories stay in their group's line from run to run and from stretch
// to stretch while the group keeps them in the same lanes; a bank takes its history back once
// its voice renders elsewhere or leaves those lanes (VoiceDecimators::Lend).
void VoiceLanes::StartLine(Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                           std::uint32_t first, int channels, bool mono)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    LineState& s = *line_;
    VoiceDecimators::LaneLine& line = s.line;
    const std::uint32_t history = voices[members[0]].decimators_.TapCount() - 1;
    s.memberCount = memberCount;
    for (int m = 0; m < memberCount; ++m) {
        s.members[m] = members[m];
        groupOf_[members[m]] = static_cast<std::uint8_t>(line_ - lines_);
    }
    // Which members' histories are the rows after the run before's frames: in a later run of the
    // stretch those that still render; in its first run those this line held in the same lanes
    // over the whole run before. Every other bank this line holds takes its history back before
    // the rows move.
    bool keep[4] = {};
    bool kept = false;
    for (int m = 0; m < 4; ++m) {
        VoiceDecimators* now = m < memberCount ? &voices[members[m]].decimators_ : nullptr;
        keep[m] = now != nullptr && done[m] > 0 && now->LentTo(line, m) &&
                  (first > 0 || (s.held[m] == now && now->LentFrames() == s.frames));
        kept = kept || keep[m];
        VoiceDecimators* held = s.held[m];
        if (!keep[m] && held != nullptr && held->LentTo(line, m))
            held->Reclaim();
        s.held[m] = keep[m] ? now : nullptr;
    }
    // The kept rows stay in their layout when it does not change; otherwise they pass through
    // the usual one.
    const bool asBefore = kept && s.mono == mono && s.channels == channels;
    if (kept) {
        // The history starts after the frames of the run before; it moves back to the top only
        // when the rows after it have no room for a whole run.
        const std::uint32_t start = line.base + s.frames;
        if (start + history + VoiceDecimators::LaneLine::kMaxFrames <= VoiceDecimators::LaneLine::kRows) {
            line.base = start;
        } else {
            switch (s.mono ? s.channels / 2 - 1 : s.channels / 2) {
            case 1: MoveHistory<1>(line, start, history); break;
            case 2: MoveHistory<2>(line, start, history); break;
            default: MoveHistory<3>(line, start, history); break;
            }
            line.base = 0;
        }
        if (!asBefore) {
            for (std::uint32_t r = 0; r < history; ++r) {
                double* row = line.Row(r);
                if (s.mono)
                    MonoRowToUsual(row, s.channels == VoiceDecimators::kChannels);
                // Send rows the history had no need of before are made from what they stand for.
                for (int block = s.channels / 2; block < channels / 2; ++block)
                    for (int lane = 0; lane < kLanes; ++lane)
                        row[block * kLanes + lane] = s.channels == 2 ? 0.0 : row[kLanes + lane];
            }
        }
    } else {
        line.base = 0;
    }
    if (first == 0) {
        for (int m = 0; m < 4; ++m) {
            if (keep[m])
                continue;
            if (m < memberCount)
                voices[members[m]].decimators_.LoadLine(line, m, mono && asBefore);
            else
                VoiceDecimators::ClearLine(line, m, history + 1);
        }
    }
    if (mono && !asBefore) { // to the mono layout
        for (std::uint32_t r = 0; r < history; ++r) {
            double* row = line.Row(r);
            for (int lane = 1; lane < kLanes; lane += 2)
                row[lane] = row[kLanes + lane];
            if (channels == VoiceDecimators::kChannels)
                std::memcpy(row + kLanes, row + 2 * kLanes, kLanes * sizeof(double));
        }
    }
    s.channels = channels;
    s.mono = mono;
}

void VoiceLanes::LendLine(Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                          int channels, bool mono, const bool* runSame, const bool* runZero)
{
    LineState& s = *line_;
    const std::uint32_t oversampling = voices[members[0]].decimators_.Factor();
    std::uint32_t frames = 0;
    for (int m = 0; m < memberCount; ++m) {
        frames = std::max(frames, done[m] * oversampling);
        if (done[m] == 0)
            continue;
        VoiceDecimators& d = voices[members[m]].decimators_;
        // The hybrid output stage makes no mono lines.
        d.CountLine(s.line, m, done[m] * oversampling, channels, runSame[m], runZero[m], mono, slot_ >= 0);
        d.Lend(s.line, m, done[m] * oversampling, channels, mono);
        s.held[m] = &d;
    }
    s.frames = frames;
}

// MixRoutedSources for a voice whose typed routes the lanes take (TypedRoutesInLanes): each route
// from a source's audio takes the source's sample twice, each time moving its follower.
void VoiceLanes::FollowRoutedSources(Voice& v, const LaneRows* sourceRows, int m, std::uint32_t samples)
{
    int takes[kAudioSourceCount] = {};
    for (const EngineRoute& route : v.patch_.route.engine)
        if (route.enabled && IsAudioSource(route.source))
            takes[AudioSourceIndex(route.source)] += 2;
    const int a = 2 * m;
    const float coefficient = v.sourceFollowerCoefficient_;
    for (int source = 0; source < kAudioSourceCount; ++source) {
        if (takes[source] == 0)
            continue;
        const LaneRows rows = sourceRows[source];
        float follower = v.sourceFollowers_[source];
        for (std::uint32_t j = 0; j < samples; ++j) {
            const float left = rows != nullptr ? rows[j][a] : 0.0f, right = rows != nullptr ? rows[j][a + 1] : 0.0f;
            const float level = std::min((std::fabs(left) + std::fabs(right)) * 0.5f, 2.0f);
            for (int t = 0; t < takes[source]; ++t)
                follower += (level - follower) * coefficient;
        }
        v.sourceFollowers_[source] = follower;
        v.sourceMono_[source] = rows != nullptr ? (rows[samples - 1][a] + rows[samples - 1][a + 1]) * 0.5f : 0.0f;
    }
}

// RenderSample from the layer's meters and sends on, for the members that rendered: the frames of
// the run are made on all lanes at once, straight into a line of the members' decimator lanes,
// which decimates the whole run across the voices; each voice then finishes its own outputs.
void VoiceLanes::Back(Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                      std::uint32_t first)
{
    // A voice with typed routes: its source's followers, and its samples go on with the master's
    // silence added, as the layered mix adds it (which makes a -0 of them +0).
    VoiceLaneGroup& g = set_->group;
    LaneRows rows[kAudioSourceCount] = {};
    rows[AudioSourceIndex(slot_ == kSlotFm         ? EngineSignalSource::FmAudio
                          : slot_ == kSlotAdditive ? EngineSignalSource::AdditiveAudio
                                                   : EngineSignalSource::SubtractiveAudio)] =
        g.stripFirst ? g.strip : g.signal;
    for (int m = 0; m < memberCount; ++m) {
        Voice& v = voices[members[m]];
        if (done[m] == 0 || !v.layered_)
            continue;
        const std::uint32_t samples = done[m] * v.oversampling_;
        FollowRoutedSources(v, rows, m, samples);
        for (std::uint32_t j = 0; j < samples; ++j) {
            g.signal[j][2 * m] += 0.0f;
            g.signal[j][2 * m + 1] += 0.0f;
        }
    }
    InBuildFor(avx2_, [&](auto build) { BackOn(build, voices, members, memberCount, done, first); });
}

template <class Build>
void VoiceLanes::BackOn(Build build, Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                        std::uint32_t first)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    using Line = VoiceDecimators::LaneLine;
    static_assert(Line::kVoiceLanes == kLanes && Line::kMaxFrames >= VoiceLaneGroup::kMaxRun);
    const VoiceLaneGroup& g = set_->group;
    std::uint32_t outputs = 0;
    // Per lane: the send levels of the voice's layer, and whether each send is on. A send that is
    // off stays exactly 0, so a non-finite wet signal never reaches the delay or reverb state.
    alignas(32) float delaySend[kLanes] = {}, reverbSend[kLanes] = {};
    alignas(32) float delayOn[kLanes] = {}, reverbOn[kLanes] = {};
    // Whether every member's reverb sends are its delay sends over the whole windows (the same
    // levels, so the same products, and a history of equal sends), and whether all are zero.
    bool sameSends = true;
    bool zeroSends = true;
    bool runSame[4] = {}, runZero[4] = {};
    for (int m = 0; m < memberCount; ++m) {
        outputs = std::max(outputs, done[m]);
        const Voice& v = voices[members[m]];
        const SourceLayer& layer = v.patch_.mix.engine[slot_];
        for (int lane = 2 * m; lane < 2 * m + 2; ++lane) {
            delaySend[lane] = layer.delay_send_enabled ? std::clamp(layer.delay_send, 0.0f, 1.0f) : 0.0f;
            reverbSend[lane] = layer.reverb_send_enabled ? std::clamp(layer.reverb_send, 0.0f, 1.0f) : 0.0f;
            delayOn[lane] = layer.delay_send_enabled ? 1.0f : 0.0f;
            reverbOn[lane] = layer.reverb_send_enabled ? 1.0f : 0.0f;
        }
        runSame[m] = layer.delay_send_enabled == layer.reverb_send_enabled && delaySend[2 * m] == reverbSend[2 * m];
        runZero[m] = !layer.delay_send_enabled && !layer.reverb_send_enabled;
        sameSends = sameSends && runSame[m] && v.decimators_.HistorySendsSame();
        zeroSends = zeroSends && runZero[m] && v.decimators_.HistorySendsZero();
    }
    const VoiceDecimators& design = voices[members[0]].decimators_;
    const std::uint32_t oversampling = design.Factor();
    const std::uint32_t history = design.TapCount() - 1;
    const std::uint32_t samples = outputs * oversampling;
    // The channels the line's rows hold this run: the sends the shortcuts give are neither made
    // nor decimated (a 4-channel line's reverb sends are its delay sends, a 2-channel line's
    // sends are zero).
    const int channels = zeroSends ? 2 : sameSends ? 4 : VoiceDecimators::kChannels;

    // A mono run: every rendering member's history and its layer's signal and wet lanes have the
    // same bits left and right (its levels, gains and sends are the same for both), so its frames
    // do too; the line then holds the left channels only (a 2-channel line gains nothing). When
    // every rendering member renders the whole run and its history is mono, the run is taken as
    // mono while its frames are made, and made again in the usual layout if it was not; a run
    // that ends early for some member takes the usual layout.
    bool mono = channels >= 4;
    for (int m = 0; m < memberCount; ++m)
        mono = mono && (done[m] == 0 || (done[m] == outputs && voices[members[m]].decimators_.HistoryMono()));
    StartLine(voices, members, memberCount, done, first, channels, mono);
    Line& line = line_->line;

    // The frames: the layer's output times the level and the gain, the sends (the voice's send
    // accumulators, cleared before every sample, plus the wet signal times the send) times the
    // gain. Lanes past a member's end (and of no member) take zero gains: their outputs are never
    // read.
    const float* gains[4] = {};
    const float* levels[4] = {};
    std::uint32_t end[4] = {};
    // When every member renders the whole run with a gain and a level that hold over it, the
    // lanes take them once for the run.
    alignas(32) float heldGain[kLanes] = {}, heldLevel[kLanes] = {};
    bool held = true;
    for (int m = 0; m < 4; ++m) {
        gains[m] = set_->scalars[m].gain;
        levels[m] = set_->scalars[m].level;
        end[m] = m < memberCount ? done[m] * oversampling : 0;
        if (m < memberCount) {
            held = held && end[m] == samples &&
                   (set_->scalars[m].heldRows >= samples ||
                    (HoldsBits(gains[m], samples) && HoldsBits(levels[m], samples)));
            heldGain[2 * m] = heldGain[2 * m + 1] = gains[m][0];
            heldLevel[2 * m] = heldLevel[2 * m + 1] = levels[m][0];
        }
    }
    // Otherwise each sample's lanes come from rows made before the loop.
    alignas(32) float gainRows[VoiceLaneGroup::kMaxRun][kLanes], levelRows[VoiceLaneGroup::kMaxRun][kLanes];
    if (!held) {
        PairRows(build, gains, end, samples, gainRows);
        PairRows(build, levels, end, samples, levelRows);
    }
    // An off send is selected away as bits (a mask of 0), not multiplied away, so it is exactly +0.
    alignas(32) std::uint32_t delayMask[kLanes], reverbMask[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        delayMask[lane] = delayOn[lane] != 0.0f ? ~0u : 0u;
        reverbMask[lane] = reverbOn[lane] != 0.0f ? ~0u : 0u;
    }
    const auto masked = [](float x, std::uint32_t mask) {
        return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & mask);
    };
    // The loop built for each count of channels the line holds, and for gains that hold.
    // In a mono line each lane pair's odd lane takes the delay send in place of the right dry
    // channel, and the reverb sends move down a block.
    const auto makeFrames = [&](auto lineChannels, auto monoLine, auto heldGains) {
        constexpr int kHeld = decltype(lineChannels)::value;
        constexpr bool kMono = decltype(monoLine)::value;
        constexpr bool kHeldGains = decltype(heldGains)::value;
        double* row = line.Row(history);
        PairDiffs<Build> diffs;
        for (std::uint32_t j = 0; j < samples; ++j, row += Line::kWidth) {
            const float* gain = kHeldGains ? heldGain : gainRows[j];
            const float* level = kHeldGains ? heldLevel : levelRows[j];
            if constexpr (kMono)
                diffs.Add(g.signal[j], g.wet[j]);
            alignas(32) float dryFrame[kLanes], delayFrame[kLanes];
            for (int lane = 0; lane < kLanes; ++lane)
                dryFrame[lane] = g.signal[j][lane] * level[lane] * gain[lane];
            if constexpr (kHeld >= 4) {
                for (int lane = 0; lane < kLanes; ++lane)
                    delayFrame[lane] = masked((0.0f + g.wet[j][lane] * delaySend[lane]) * gain[lane], delayMask[lane]);
            }
            if constexpr (kMono) {
                MonoFrame(build, dryFrame, delayFrame, row);
            } else {
                for (int lane = 0; lane < kLanes; ++lane)
                    row[lane] = static_cast<double>(dryFrame[lane]);
                if constexpr (kHeld >= 4)
                    for (int lane = 0; lane < kLanes; ++lane)
                        row[kLanes + lane] = static_cast<double>(delayFrame[lane]);
            }
            if constexpr (kHeld == VoiceDecimators::kChannels) {
                double* reverb = row + (kMono ? kLanes : 2 * kLanes);
                for (int lane = 0; lane < kLanes; ++lane)
                    reverb[lane] = static_cast<double>(
                        masked((0.0f + g.wet[j][lane] * reverbSend[lane]) * gain[lane], reverbMask[lane]));
            }
        }
        return diffs;
    };
    const auto makeAll = [&](auto heldGains) {
        using Mono = std::true_type;
        using Stereo = std::false_type;
        switch (mono ? -channels : channels) {
        case 2: return makeFrames(std::integral_constant<int, 2>(), Stereo(), heldGains);
        case 4: return makeFrames(std::integral_constant<int, 4>(), Stereo(), heldGains);
        case -4: return makeFrames(std::integral_constant<int, 4>(), Mono(), heldGains);
        case -VoiceDecimators::kChannels:
            return makeFrames(std::integral_constant<int, VoiceDecimators::kChannels>(), Mono(), heldGains);
        default: return makeFrames(std::integral_constant<int, VoiceDecimators::kChannels>(), Stereo(), heldGains);
        }
    };
    const auto make = [&]() { return held ? makeAll(std::true_type()) : makeAll(std::false_type()); };
    const PairDiffs<Build> diffs = make();
    if (mono) {
        std::uint32_t differ[kLanes];
        diffs.Lanes(differ);
        for (int m = 0; m < memberCount; ++m)
            mono = mono && (done[m] == 0 || differ[2 * m] == 0);
        if (!mono) {
            // Not mono after all: the history back in the usual layout, the frames made in it.
            for (std::uint32_t r = 0; r < history; ++r)
                MonoRowToUsual(line.Row(r), channels == VoiceDecimators::kChannels);
            line_->mono = false;
            make();
        }
    }

    // The shortcuts' runs move on every run; the histories stay in the line.
    LendLine(voices, members, memberCount, done, channels, mono, runSame, runZero);
    bool silent = true;
    for (int m = 0; m < memberCount; ++m)
        if (done[m] > 0)
            silent = silent && voices[members[m]].decimators_.SilentOver(done[m] * oversampling);

    // The decimated run: only the channels the line holds; windows of zeros give zeros.
    alignas(32) float decimated[Line::kMaxFrames][Line::kWidth];
    if (silent) {
        for (std::uint32_t i = 0; i < outputs; ++i)
            std::fill(decimated[i], decimated[i] + channels / 2 * kLanes, 0.0f);
    } else if (mono) {
        // One block fewer; FinishGroup gives each left output to the right too.
        design.SumLine(line, outputs, channels - 2, decimated, memberCount);
    } else {
        design.SumLine(line, outputs, channels, decimated, memberCount);
    }

    // Each output's meter, and each member's peak over the stretch: the meters are never NaN and
    // never negative, so their largest is the same in any order.
    alignas(32) float peaks[VoiceLaneGroup::kMaxRun][kLanes];
    alignas(32) float stretchPeak[kLanes] = {};
    std::uint32_t metered[4] = {};
    for (int m = 0; m < memberCount; ++m) {
        metered[m] = done[m];
        if (first > 0)
            stretchPeak[2 * m] = outputs_[members[m]].slotPeak[slot_];
    }
    OutputPeaks(build, g.wet, outputs, oversampling, metered, peaks, stretchPeak);

    if (channels == 2) { // the sends the shortcut gives
        for (std::uint32_t i = 0; i < outputs; ++i)
            std::fill(decimated[i] + kLanes, decimated[i] + 2 * kLanes, 0.0f);
    }

    FinishGroupOn(build, voices, members, memberCount, done, first, decimated, outputs,
                  channels < VoiceDecimators::kChannels, mono && !silent);
    for (int m = 0; m < memberCount; ++m) {
        if (done[m] == 0)
            continue;
        Voice& v = voices[members[m]];
        outputs_[members[m]].slotPeak[slot_] = stretchPeak[2 * m];
        v.ClearMeters();
        v.meters_[slot_] = peaks[done[m] - 1][2 * m];
    }
}

// FinishOutput over a group's decimated run for every member that rendered: the level followers
// of those not fading across the voices, their outputs stored eight at a time, the fading ones
// sample by sample (FinishEach).
void VoiceLanes::FinishGroup(Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                             std::uint32_t first, float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                             std::uint32_t outputs, bool sharedSends, bool mono)
{
    InBuildFor(avx2_, [&](auto build) {
        FinishGroupOn(build, voices, members, memberCount, done, first, decimated, outputs, sharedSends, mono);
    });
}

template <class Build>
void VoiceLanes::FinishGroupOn(Build build, Voice* voices, const int* members, int memberCount,
                               const std::uint32_t* done, std::uint32_t first,
                               float (*decimated)[VoiceDecimators::LaneLine::kWidth], std::uint32_t outputs,
                               bool sharedSends, bool mono)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    // The level followers of the members that are not fading (the others finish sample by sample).
    float follower[4] = {}, decay[4] = {};
    std::uint32_t steady[4] = {};
    bool fading = false;
    for (int m = 0; m < memberCount; ++m) {
        const Voice& v = voices[members[m]];
        if (v.fadeRemaining_ == 0) {
            steady[m] = done[m];
            follower[m] = v.levelFollower_;
            decay[m] = v.levelFollowerDecay_;
        } else {
            fading = fading || done[m] > 0;
        }
    }
    // Outputs in a mono line's layout (lane 2m dry, 2m + 1 delay, then the reverb block) are
    // followed and stored eight at a time as they are, each left column also to the right; the
    // rows read one by one below are put in the usual layout first.
    const bool compact = mono && memberCount > 1 && !fading;
    if (mono && !compact)
        for (std::uint32_t i = 0; i < outputs; ++i)
            SpreadMono(build, decimated[i], !sharedSends);
    RunFollowers(build, decimated, outputs, steady, sharedSends, compact, follower, decay);

    // The outputs of eight samples at a time into the voices' buffers, for every lane (a fading
    // voice's are written again below; lanes of no member and samples past a member's end go
    // where nothing reads them).
    alignas(32) float unread[VoiceMix::kMaxSamples];
    float* dry[kLanes];
    float* delay[kLanes];
    float* reverb[kLanes];
    for (int m = 0; m < 4; ++m) {
        Output* out = m < memberCount ? &outputs_[members[m]] : nullptr;
        for (int c = 0; c < 2; ++c) {
            dry[2 * m + c] = out != nullptr ? (c == 0 ? out->left : out->right) : unread;
            delay[2 * m + c] = out != nullptr ? out->sends[c] : unread;
            reverb[2 * m + c] = out != nullptr ? out->sends[2 + c] : unread;
        }
    }
    // (A voice alone stores its own outputs below: fewer instructions than the transposes.)
    std::uint32_t stored = 0;
    if (compact) {
        // Lane 2m's column to the dry pair, lane 2m + 1's to the delay pair (and the reverb pair
        // when the sends are shared), the reverb block as usual.
        for (; stored + 8 <= outputs; stored += 8) {
            StoreMonoColumns(build, decimated, stored, dry, delay, sharedSends ? reverb : nullptr, first + stored);
            if (!sharedSends)
                StoreColumns(build, decimated, 1, stored, reverb, nullptr, first + stored);
        }
        // Every member that rendered ends at the last output.
        for (std::uint32_t i = std::min(stored, outputs - 1); i < outputs; ++i)
            SpreadMono(build, decimated[i], !sharedSends);
    }
    for (; !compact && memberCount > 1 && stored + 8 <= outputs; stored += 8) {
        StoreColumns(build, decimated, 0, stored, dry, nullptr, first + stored);
        StoreColumns(build, decimated, 1, stored, delay, sharedSends ? reverb : nullptr, first + stored);
        if (!sharedSends)
            StoreColumns(build, decimated, 2, stored, reverb, nullptr, first + stored);
    }

    for (int m = 0; m < memberCount; ++m) {
        if (done[m] == 0)
            continue;
        Voice& v = voices[members[m]];
        Output& out = outputs_[members[m]];
        const int a = 2 * m;
        const int delayLane = kLanes + a;
        const int reverbLane = sharedSends ? delayLane : 2 * kLanes + a;
        const int lanes[kVoiceSendCount] = {delayLane, delayLane + 1, reverbLane, reverbLane + 1};
        if (v.fadeRemaining_ == 0) {
            // FinishOutput over the run of a voice that is not fading: the outputs pass as they
            // are (the level follower ran above), the first ones stored above.
            for (std::uint32_t i = stored; i < done[m]; ++i) {
                const float* o = decimated[i];
                const std::uint32_t at = first + i;
                out.left[at] = o[a];
                out.right[at] = o[a + 1];
                out.sends[0][at] = o[delayLane];
                out.sends[1][at] = o[delayLane + 1];
                out.sends[2][at] = o[reverbLane];
                out.sends[3][at] = o[reverbLane + 1];
            }
            const float* last = decimated[done[m] - 1];
            v.levelFollower_ = follower[m];
            v.lastOutput_[0] = last[a];
            v.lastOutput_[1] = last[a + 1];
            for (int k = 0; k < kVoiceSendCount; ++k)
                v.sends_[k] = last[lanes[k]];
        } else {
            FinishEach(v, out, decimated, a, lanes, done[m], first);
        }
    }
}

} // namespace kestrune::dsp
