// The unison oscillators over a run give, on every SIMD target, the one-sample renderer stepped
// sample after sample: each voice's sample given its gain and pans and added into left and right
// in voice order, the phases and integrators moved on, bit for bit. The cases reach every width
// of the run kernel's sums (eight voices of eight samples, four of four, single samples), voices
// near their wraps on most samples, and every second-oscillator wave. The stacks of several voices'
// unison voices give each voice what its own run gives it, whatever the mix of stack sizes.
#include "engine/dsp/SimdTargets.h"
#include "engine/voice/UnisonWaves.h"
#include "model/PatchEnums.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace kestrune::dsp {
namespace {

// Where the voices start: at random, or placed where skipping the edge tests ahead of time is
// tightest: phases, widths and steps on a grid of sixteenths (phases land exactly on the bounds
// of the tests), or phases a few units in the last place either side of the wrap and pulse
// bounds, some with steps too small to move a phase in a sample.
enum class Start { kRandom, kOnGrid, kAtBounds };

struct UnisonCase {
    const char* name;
    std::uint32_t count, samples;
    float saw, sine, square, triangle, level2;
    ClassicWave wave2;
    double increment; // the first voice's phase step; the others are detuned around it
    Start start = Start::kRandom;
};

// Entry k of a voice's oscillator states placed as `start` says (kRandom leaves them).
template <typename Rows>
void Place(Start start, std::uint32_t k, std::uint32_t entry, Rows& r)
{
    if (start == Start::kOnGrid) {
        r.increment1[entry] = (k & 1u) != 0 ? 1.0 / 16 : 1.0 / 32;
        r.increment2[entry] = 2.0 * r.increment1[entry];
        r.phase1[entry] = static_cast<double>((3 * k) % 16) / 16;
        r.phase2[entry] = static_cast<double>((5 * k + 1) % 16) / 16;
        r.width1[entry] = static_cast<double>(4 + k % 9) / 16;
        r.width2[entry] = static_cast<double>(12 - k % 9) / 16;
    } else if (start == Start::kAtBounds) {
        const double step = k % 3 == 2 ? 1e-17 : 0.01 + 0.001 * k;
        const double ulps = (static_cast<double>(k) - 3.5) * 0x1p-53;
        r.increment1[entry] = step;
        r.increment2[entry] = 1.5 * step;
        r.phase1[entry] = (1.0 - step) + ulps;
        r.phase2[entry] = (1.0 - 1.5 * step) - ulps;
        // The pulse's edge within a few samples of the phase, or right at its bound.
        r.width1[entry] = static_cast<double>(static_cast<float>(0.3 + 3 * step));
        r.width2[entry] = static_cast<double>(static_cast<float>(r.phase2[entry] - 0.5));
        if (k % 4 == 1)
            r.phase1[entry] = r.width1[entry] - step + ulps;
    }
}

void Fill(const UnisonCase& c, unsigned seed, UnisonRun& r)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    r.saw = c.saw;
    r.sine = c.sine;
    r.square = c.square;
    r.triangle = c.triangle;
    r.normaliser = 0.85f;
    r.level1 = 0.9f;
    r.level2 = c.level2;
    r.wave2 = static_cast<int>(c.wave2);
    r.count = c.count;
    r.samples = c.samples;
    const std::uint32_t centre = (c.count & 1u) != 0 ? (c.count - 1) / 2 : UnisonRun::kMaxVoices;
    for (std::uint32_t k = 0; k < UnisonRun::kMaxVoices; ++k) {
        r.phase1[k] = unit(random);
        r.phase2[k] = unit(random);
        r.increment1[k] = c.increment * (1.0 + 0.01 * (unit(random) - 0.5));
        r.increment2[k] = r.increment1[k] * 1.4983;
        r.width1[k] = static_cast<double>(static_cast<float>(0.1 + 0.8 * unit(random)));
        r.width2[k] = static_cast<double>(static_cast<float>(0.1 + 0.8 * unit(random)));
        r.triangle1[k] = static_cast<float>(unit(random) - 0.5);
        r.triangle2[k] = static_cast<float>(unit(random) - 0.5);
        r.gain[k] = k == centre ? 0.7f : 1.0f;
        r.panLeft[k] = static_cast<float>(unit(random));
        r.panRight[k] = static_cast<float>(unit(random));
        Place(c.start, k, k, r);
    }
}

// The run through RenderUnisonWaves, one sample at a time, summed as the voice's one-sample
// renderer sums its voices.
void Reference(UnisonRun& r)
{
    for (std::uint32_t j = 0; j < r.samples; ++j) {
        UnisonWaves w;
        static_cast<UnisonShape&>(w) = r;
        for (std::uint32_t k = 0; k < UnisonWaves::kMaxVoices; ++k) {
            w.phase1[k] = r.phase1[k];
            w.increment1[k] = r.increment1[k];
            w.width1[k] = r.width1[k];
            w.phase2[k] = r.phase2[k];
            w.increment2[k] = r.increment2[k];
            w.width2[k] = r.width2[k];
            w.triangle1[k] = r.triangle1[k];
            w.triangle2[k] = r.triangle2[k];
        }
        RenderUnisonWaves(w);
        float left = 0.0f, right = 0.0f;
        for (std::uint32_t u = 0; u < r.count; ++u) {
            const float voice = w.voice[u] * r.gain[u];
            left += voice * r.panLeft[u];
            right += voice * r.panRight[u];
            r.phase1[u] = w.next1[u];
            r.phase2[u] = w.next2[u];
            r.triangle1[u] = w.triangle1[u];
            r.triangle2[u] = w.triangle2[u];
        }
        r.left[j] = left;
        r.right[j] = right;
    }
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(UnisonWaves, EveryTargetRunsAsTheOneSampleRenderer)
{
    const UnisonCase cases[] = {
        {"two voices, saw and square, a whole run", 2, 64, 0.6f, 0.0f, 0.4f, 0.0f, 0.0f, ClassicWave::Saw, 0.01},
        {"three voices, every wave, a pulse second", 3, 13, 0.5f, 0.3f, 0.2f, 0.4f, 0.6f, ClassicWave::Pulse, 0.02},
        {"four voices, sine, a triangle second", 4, 8, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, ClassicWave::Triangle, 0.005},
        {"five voices, saw, a saw second", 5, 61, 1.0f, 0.0f, 0.0f, 0.0f, 0.7f, ClassicWave::Saw, 0.013},
        {"six voices near their wraps, triangle", 6, 64, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, ClassicWave::Pulse, 0.31},
        {"seven voices, a silent triangle second", 7, 37, 0.4f, 0.0f, 0.6f, 0.0f, 0.0f, ClassicWave::Triangle, 0.11},
        {"eight voices, a sine second, odd run", 8, 7, 0.5f, 0.5f, 0.0f, 0.0f, 0.8f, ClassicWave::Sine, 0.04},
        {"eight voices, every wave, a run of one", 8, 1, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, ClassicWave::Pulse, 0.2},
        {"eight voices near their wraps, a whole run", 8, 64, 0.7f, 0.0f, 0.3f, 0.2f, 0.5f, ClassicWave::Saw, 0.27},
        {"eight voices on a grid of sixteenths, a pulse second", 8, 64, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f,
         ClassicWave::Pulse, 0.0, Start::kOnGrid},
        {"four voices on a grid of sixteenths, a saw second", 4, 64, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, ClassicWave::Saw,
         0.0, Start::kOnGrid},
        {"eight voices at the edges' bounds, a triangle second", 8, 64, 0.5f, 0.0f, 0.3f, 0.2f, 0.5f,
         ClassicWave::Triangle, 0.0, Start::kAtBounds},
        {"three voices at the edges' bounds, a saw second", 3, 40, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, ClassicWave::Saw, 0.0,
         Start::kAtBounds},
    };
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t t = allowed; t != 0; t &= t - 1) {
        const std::int64_t target = t & -t;
        RestrictSimdTargets(target);
        for (const UnisonCase& c : cases) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", " + c.name + ", seed " + std::to_string(seed));
                UnisonRun run, reference;
                Fill(c, seed, run);
                Fill(c, seed, reference);
                RenderUnisonRun(run);
                Reference(reference);
                for (std::uint32_t j = 0; j < c.samples; ++j) {
                    ASSERT_TRUE(SameBits(run.left[j], reference.left[j]))
                        << "sample " << j << ": " << run.left[j] << " against " << reference.left[j];
                    ASSERT_TRUE(SameBits(run.right[j], reference.right[j]))
                        << "sample " << j << ": " << run.right[j] << " against " << reference.right[j];
                }
                for (std::uint32_t u = 0; u < c.count; ++u) {
                    EXPECT_EQ(run.phase1[u], reference.phase1[u]) << "voice " << u;
                    EXPECT_EQ(run.phase2[u], reference.phase2[u]) << "voice " << u;
                    EXPECT_TRUE(SameBits(run.triangle1[u], reference.triangle1[u])) << "voice " << u;
                    EXPECT_TRUE(SameBits(run.triangle2[u], reference.triangle2[u])) << "voice " << u;
                }
            }
        }
    }
    RestrictSimdTargets(allowed);
}

struct StacksCase {
    const char* name;
    std::uint32_t counts[UnisonStacks::kMembers]; // 0: the member renders nothing
    std::uint32_t samples;
    ClassicWave wave2;
    double increment;
    Start start = Start::kRandom;
    bool defaultWaves = false; // every member weighs the default patch's waves (their own road)
    bool loneWaves = false;    // each wave is weighed by one member alone
};

// Member m's weights: each member weighs other waves, some none, so the stacks add waves some
// members do not weigh; with defaultWaves, the default patch's saw, sine and square alone; with
// loneWaves, each wave by one member, so a wave only the last member weighs must still run.
void Weigh(std::uint32_t m, UnisonShape& shape, bool defaultWaves, bool loneWaves)
{
    const float mixed[UnisonStacks::kMembers][5] = {
        {0.6f, 0.0f, 0.4f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {0.3f, 0.3f, 0.3f, 0.3f, 0.7f}, {0.0f, 0.0f, 0.0f, 1.0f, 0.2f}};
    const float standard[UnisonStacks::kMembers][5] = {
        {0.86f, 0.08f, 0.06f, 0.0f, 0.0f}, {0.5f, 0.3f, 0.2f, 0.0f, 0.0f},
        {0.1f, 0.7f, 0.4f, 0.0f, 0.0f}, {0.86f, 0.08f, 0.06f, 0.0f, 0.0f}};
    const float lone[UnisonStacks::kMembers][5] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.9f, 0.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.7f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f, 0.6f, 0.4f}};
    const auto& weights = loneWaves ? lone : defaultWaves ? standard : mixed;
    shape.saw = weights[m][0];
    shape.sine = weights[m][1];
    shape.square = weights[m][2];
    shape.triangle = weights[m][3];
    shape.level2 = weights[m][4];
    shape.normaliser = 0.85f - 0.1f * static_cast<float>(m);
    shape.level1 = 0.9f;
}

void FillStacks(const StacksCase& c, unsigned seed, UnisonStacks& s)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    s.wave2 = static_cast<int>(c.wave2);
    s.samples = c.samples;
    s.rows = 0;
    s.noisy = (seed & 1u) != 0;
    s.finished = 0;
    for (std::uint32_t j = 0; j < c.samples; ++j) {
        for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m) {
            s.noiseLeft[j][m] = static_cast<float>(0.1 * (unit(random) - 0.5));
            s.noiseRight[j][m] = static_cast<float>(0.1 * (unit(random) - 0.5));
        }
    }
    for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m) {
        s.rows = std::max(s.rows, c.counts[m]);
        s.level[m] = 0.5f + 0.13f * static_cast<float>(m);
        if (c.counts[m] != 0)
            s.finished |= 1u << m;
        UnisonShape shape;
        Weigh(m, shape, c.defaultWaves, c.loneWaves);
        s.Weigh(m, shape);
    }
    // Up to rows rounded up to even, as the renderer reads them.
    for (std::uint32_t u = 0; u < ((s.rows + 1) & ~1u); ++u) {
        for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m) {
            const std::uint32_t k = u * UnisonStacks::kMembers + m;
            const std::uint32_t count = c.counts[m];
            const bool used = u < count;
            const std::uint32_t centre = (count & 1u) != 0 ? (count - 1) / 2 : UnisonStacks::kRows;
            s.phase1[k] = unit(random);
            s.phase2[k] = unit(random);
            s.increment1[k] = used ? c.increment * (1.0 + 0.02 * (unit(random) - 0.5)) : 0.0;
            s.increment2[k] = s.increment1[k] * 1.4983;
            s.width1[k] = static_cast<double>(static_cast<float>(0.1 + 0.8 * unit(random)));
            s.width2[k] = static_cast<double>(static_cast<float>(0.1 + 0.8 * unit(random)));
            s.triangle1[k] = used ? static_cast<float>(unit(random) - 0.5) : 0.0f;
            s.triangle2[k] = used ? static_cast<float>(unit(random) - 0.5) : 0.0f;
            s.gain[k] = u == centre ? 0.7f : 1.0f;
            s.panLeft[k] = used ? static_cast<float>(unit(random)) : 0.0f;
            s.panRight[k] = used ? static_cast<float>(unit(random)) : 0.0f;
            if (used)
                Place(c.start, u * 3 + m, k, s);
        }
    }
}

// Member m of the stacks as a run of its own (its spare entries repeat its first voice).
void RunOf(const UnisonStacks& s, std::uint32_t m, std::uint32_t count, const StacksCase& c, UnisonRun& r)
{
    Weigh(m, r, c.defaultWaves, c.loneWaves);
    r.wave2 = s.wave2;
    r.count = count;
    r.samples = s.samples;
    for (std::uint32_t k = 0; k < UnisonRun::kMaxVoices; ++k) {
        const std::uint32_t from = (k < count ? k : 0) * UnisonStacks::kMembers + m;
        r.phase1[k] = s.phase1[from];
        r.phase2[k] = s.phase2[from];
        r.increment1[k] = s.increment1[from];
        r.increment2[k] = s.increment2[from];
        r.width1[k] = s.width1[from];
        r.width2[k] = s.width2[from];
        r.triangle1[k] = s.triangle1[from];
        r.triangle2[k] = s.triangle2[from];
        r.gain[k] = s.gain[from];
        r.panLeft[k] = s.panLeft[from];
        r.panRight[k] = s.panRight[from];
    }
}

TEST(UnisonWaves, EveryTargetRendersStacksAsEachVoiceAlone)
{
    const StacksCase cases[] = {
        {"four stacks of seven, a saw second, a whole run", {7, 7, 7, 7}, 64, ClassicWave::Saw, 0.01},
        {"stacks of 3, 5, 2 and 8 near their wraps", {3, 5, 2, 8}, 29, ClassicWave::Pulse, 0.29},
        {"two stacks of three, two members silent", {3, 0, 0, 3}, 16, ClassicWave::Triangle, 0.02},
        {"stacks of 2, 4, 6 and 4, a sine second, a run of one", {2, 4, 6, 4}, 1, ClassicWave::Sine, 0.13},
        {"three stacks of five, odd run", {5, 5, 0, 5}, 13, ClassicWave::Pulse, 0.004},
        {"stacks of 8, 3, 6 and 5 on a grid of sixteenths", {8, 3, 6, 5}, 64, ClassicWave::Saw, 0.0, Start::kOnGrid},
        {"stacks of 4, 7, 2 and 8 at the edges' bounds", {4, 7, 2, 8}, 64, ClassicWave::Pulse, 0.0, Start::kAtBounds},
        {"stacks of 5, 8, 3 and 6 on the default waves", {5, 8, 3, 6}, 64, ClassicWave::Saw, 0.037, Start::kRandom,
         true},
        {"stacks of 8, 2, 0 and 7 on the default waves at the edges' bounds", {8, 2, 0, 7}, 45, ClassicWave::Pulse, 0.0,
         Start::kAtBounds, true},
        {"stacks of 3, 3, 3 and 3 on the default waves on a grid of sixteenths", {3, 3, 3, 3}, 64, ClassicWave::Saw,
         0.0, Start::kOnGrid, true},
        {"stacks of 4, 5, 3 and 5, each wave weighed by one member", {4, 5, 3, 5}, 37, ClassicWave::Saw, 0.05,
         Start::kRandom, false, true},
        {"stacks of 2, 3, 0 and 6, each wave weighed by one member, a triangle second", {2, 3, 0, 6}, 64,
         ClassicWave::Triangle, 0.0, Start::kAtBounds, false, true},
    };
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t t = allowed; t != 0; t &= t - 1) {
        const std::int64_t target = t & -t;
        RestrictSimdTargets(target);
        for (const StacksCase& c : cases) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", " + c.name + ", seed " + std::to_string(seed));
                UnisonStacks stacks;
                FillStacks(c, seed, stacks);
                float frames[UnisonStacks::kMaxSamples][2 * UnisonStacks::kMembers] = {};
                stacks.frames = frames;
                UnisonRun runs[UnisonStacks::kMembers];
                for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m)
                    RunOf(stacks, m, c.counts[m], c, runs[m]);
                RenderUnisonStacks(stacks);
                for (std::uint32_t m = 0; m < UnisonStacks::kMembers; ++m) {
                    if (c.counts[m] == 0)
                        continue;
                    UnisonRun& r = runs[m];
                    RenderUnisonRun(r);
                    for (std::uint32_t j = 0; j < c.samples; ++j) {
                        ASSERT_TRUE(SameBits(stacks.left[j][m], r.left[j]))
                            << "member " << m << ", sample " << j << ": " << stacks.left[j][m] << " against "
                            << r.left[j];
                        ASSERT_TRUE(SameBits(stacks.right[j][m], r.right[j]))
                            << "member " << m << ", sample " << j << ": " << stacks.right[j][m] << " against "
                            << r.right[j];
                        // Finished as the one-sample renderer finishes a voice's sum.
                        const float noiseLeft = stacks.noisy ? stacks.noiseLeft[j][m] : 0.0f;
                        const float noiseRight = stacks.noisy ? stacks.noiseRight[j][m] : 0.0f;
                        EXPECT_TRUE(SameBits(frames[j][2 * m], (r.left[j] + noiseLeft) * stacks.level[m]))
                            << "member " << m << ", sample " << j;
                        EXPECT_TRUE(SameBits(frames[j][2 * m + 1], (r.right[j] + noiseRight) * stacks.level[m]))
                            << "member " << m << ", sample " << j;
                    }
                    for (std::uint32_t u = 0; u < c.counts[m]; ++u) {
                        const std::uint32_t k = u * UnisonStacks::kMembers + m;
                        EXPECT_EQ(stacks.phase1[k], r.phase1[u]) << "member " << m << ", voice " << u;
                        EXPECT_EQ(stacks.phase2[k], r.phase2[u]) << "member " << m << ", voice " << u;
                        EXPECT_TRUE(SameBits(stacks.triangle1[k], r.triangle1[u])) << "member " << m << ", voice " << u;
                        EXPECT_TRUE(SameBits(stacks.triangle2[k], r.triangle2[u])) << "member " << m << ", voice " << u;
                    }
                }
            }
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
