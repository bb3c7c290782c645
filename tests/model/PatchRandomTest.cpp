/*
 * Checks the random generator and the patches made from it, from single draws up to whole sounds.
 * The generator tests compare PatchRandom with fixed numbers and with an independent copy of the
 * formula, one draw at a time. The sound tests then compare field images or hashes of patches, or
 * look at properties that must hold for many seeds. The last test covers RandomizeSound, which can
 * carry a wavetable layer over from the current patch using a second generator. Both generators
 * are sensitive to order: one draw more, less or swapped changes what follows.
 */
#include "VariationTestSupport.h"

#include "model/PatchRandom.h"
#include "model/RandomPatch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::PatchHash;
using kestrune::dsp::testing::SameRecord;

namespace {

// xorshift64* written out from its definition, to check the generator against.
struct ReferenceGenerator {
    // Must start nonzero: the shifts and xors turn zero into zero, and this copy has no
    // replacement seed.
    std::uint64_t state;
    // Advances the state and returns it before the multiplication, which is the value
    // PatchRandom::Step is compared with.
    std::uint64_t Next()
    {
        std::uint64_t x = state;
        x = x ^ (x >> 12);
        x = x ^ (x << 25);
        x = x ^ (x >> 27);
        state = x;
        return x;
    }
    // Scrambles the current state without advancing it, so Next has to run once before each
    // reading.
    std::uint64_t Output() const { return state * 0x2545F4914F6CDD1DULL; }
};

} // namespace

TEST(PatchRandom, KnownAnswers)
{
    PatchRandom one(1);
    // From state 1 the right shift by 12 adds nothing, the left shift by 25 sets bit 25, and the
    // right shift by 27 again adds nothing, which leaves 0x2000001.
    EXPECT_EQ(one.Step(), 0x2000001ULL);
    EXPECT_EQ(one.Step(), 0x4004000802801ULL);
    PatchRandom first(1);
    // Unit keeps the top 24 bits of the output: 0x47e4ce is 4711630, and dividing by 2^24 gives a
    // value from 0 up to but not including 1.
    EXPECT_EQ(first.Unit(), 4711630.0f / 16777216.0f); // output 0x47e4ce4b896cdd1d
    PatchRandom pick(1);
    // Pick takes the remainder of the full 64-bit output, not of the 24 bits that Unit uses. Here
    // the result is 5.
    EXPECT_EQ(pick.Pick(10), 0x47e4ce4b896cdd1dULL % 10);
    PatchRandom zero(0);
    EXPECT_EQ(zero.Step(), 0x1d5d2e8d831a25e8ULL); // seed 0 runs as the default seed
    EXPECT_EQ(PatchRandom(0).state, kDefaultPatchSeed);
}

TEST(PatchRandom, MatchesTheFormulaDrawForDraw)
{
    // Zero is left out because the reference would stay at zero, while PatchRandom swaps in its
    // default seed.
    const std::uint64_t seeds[] = {1, 0x0123456789ABCDEFULL, kDefaultPatchSeed, ~std::uint64_t{0}};
    for (std::uint64_t seed : seeds) {
        PatchRandom random(seed);
        ReferenceGenerator reference{seed};
        for (int i = 0; i < 3000; ++i) {
            // The three kinds of draw alternate on one stream, so a kind that used more or fewer
            // than one step would put the two generators out of line and the following comparisons
            // would fail.
            switch (i % 3) {
            case 0: EXPECT_EQ(random.Step(), reference.Next()); break;
            case 1: {
                reference.Next();
                // A 24-bit integer divided by a power of two is exact in both float and double, so
                // the test can ask for equality without a tolerance.
                const double expected = static_cast<double>(reference.Output() >> 40) / 16777216.0;
                EXPECT_EQ(static_cast<double>(random.Unit()), expected);
                break;
            }
            default: {
                // n runs from 1 to 17. With n = 1, first reached at i = 17, the result is always
                // 0, but the step must still be spent.
                const std::uint64_t n = 1 + static_cast<std::uint64_t>(i) % 17;
                reference.Next();
                EXPECT_EQ(random.Pick(n), reference.Output() % n);
            }
            }
        }
    }
}

TEST(PatchRandom, UniformUsesTheSinglePrecisionSpan)
{
    PatchRandom a(77);
    PatchRandom b(77);
    const float u = b.Unit();
    // The span 1.14f - 0.72f rounds to 0.41999996f in single precision, not to 0.42f. Computing it
    // in double, or rearranging the formula, could change the last bit of the result.
    EXPECT_EQ(a.Uniform(0.72f, 1.14f), 0.72f + 0.41999996f * u);
    EXPECT_EQ(a.Chance(2.0f), true); // one draw each
    // a has made two draws, Uniform and Chance; b made one with Unit and makes its second inside
    // the lambda. Equal states show that Chance spends a draw even when its outcome is certain.
    EXPECT_EQ(a.state, [&] { b.Step(); return b.state; }());
}

TEST(RandomizePatch, SameSeedSameSound)
{
    for (int arch = 0; arch < 5; ++arch) {
        const auto architecture = static_cast<Architecture>(arch);
        const auto zero = std::make_unique<Patch>(RandomizePatch(0, architecture));
        const auto standIn = std::make_unique<Patch>(RandomizePatch(kDefaultPatchSeed, architecture));
        const auto again = std::make_unique<Patch>(RandomizePatch(0, architecture));
        EXPECT_TRUE(FieldImage(*zero) == FieldImage(*standIn));
        EXPECT_TRUE(FieldImage(*zero) == FieldImage(*again));
    }
}

// Pinned so that any change to the order or the formulas of the draws shows.
TEST(RandomizePatch, PinnedSounds)
{
    const std::uint64_t seeds[3] = {1, 42, 0x0123456789ABCDEFULL};
    // One row for each seed and one column for each architecture value from 0 to 4, in the same
    // order as the loops below.
    const std::uint64_t expected[3][5] = {
        {0xfdcf45bcca63e79bULL, 0xe589c276e95b9bc5ULL, 0x203f013e2b4dd2baULL, 0x8563d5b55ef34561ULL, 0x4943e4e29aa85277ULL},
        {0xece1e48e5d346454ULL, 0xbb1d274c0e791766ULL, 0xedcde0603b99ff75ULL, 0x1db21a036c1ff359ULL, 0x256c5f071b597580ULL},
        {0x5728acbaa5916689ULL, 0x9f79a0385156402cULL, 0x37cb597613c611e7ULL, 0x04ad64e675780f68ULL, 0x238e36435282c7f5ULL},
    };
    for (int s = 0; s < 3; ++s)
        for (int arch = 0; arch < 5; ++arch) {
            const auto p = std::make_unique<Patch>(RandomizePatch(seeds[s], static_cast<Architecture>(arch)));
            EXPECT_EQ(PatchHash(*p), expected[s][arch]) << std::hex << "seed " << seeds[s] << " architecture " << arch
                                                         << " hash 0x" << PatchHash(*p);
        }
}

TEST(RandomizePatch, ShapeOfARandomSound)
{
    std::set<int> algorithms;
    int unisonSounds = 0;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        for (int arch = 0; arch < 5; ++arch) {
            const auto p = std::make_unique<Patch>(RandomizePatch(seed, static_cast<Architecture>(arch)));
            EXPECT_EQ(p->fm.op[0].ratio, 1.0f);
            EXPECT_EQ(p->fm.op[0].level, 1.0f);
            EXPECT_GE(p->add.partials, 4u);
            // The count is a float between 4 and 42.9 cut down to an integer, so 42 is the largest
            // value.
            EXPECT_LE(p->add.partials, 42u);
            EXPECT_EQ(p->hybrid.wavetable, 0.0f);
            EXPECT_EQ(p->quality, Quality::Factor2);
            EXPECT_TRUE(p->release_stages.assigned);
            EXPECT_FALSE(p->release_stages.env);
            EXPECT_TRUE(p->release_stages.source[0]);
            EXPECT_FALSE(p->release_stages.source[4]);
            EXPECT_EQ(p->env.sustain, 1.0f); // the shared envelope is a gate
            // Which cells carry modulation tells the algorithm.
            std::set<int> cells;
            for (int c = 0; c < 16; ++c)
                if (p->fm.matrix[c] != 0.0f)
                    cells.insert(c);
            // The two-operator algorithm silences operators 3 and 4. It is tested first because
            // the level of those operators, not the matrix, sets it apart.
            const bool pair = p->fm.op[2].level == 0.0f && p->fm.op[3].level == 0.0f;
            if (pair) {
                EXPECT_EQ(cells, (std::set<int>{1}));
                algorithms.insert(3);
            } else if (cells.count(6) != 0) {
                EXPECT_EQ(cells, (std::set<int>{1, 6, 11}));
                algorithms.insert(0);
            } else if (cells.count(11) != 0) {
                EXPECT_EQ(cells, (std::set<int>{1, 2, 11}));
                algorithms.insert(2);
            } else {
                // The amount in cell 2 comes from a range that starts at zero, so that cell may be
                // empty here.
                EXPECT_TRUE(cells == (std::set<int>{1, 2, 3}) || cells == (std::set<int>{1, 3}));
                algorithms.insert(1);
            }
        }
        // Only subtractive and hybrid sounds draw unison; every other architecture
        // draws the same sequence after it, and leaves unison at its defaults.
        const auto sub = std::make_unique<Patch>(RandomizePatch(seed, Architecture::Subtractive));
        const auto hybrid = std::make_unique<Patch>(RandomizePatch(seed, Architecture::Hybrid));
        const auto fm = std::make_unique<Patch>(RandomizePatch(seed, Architecture::Fm));
        const auto additive = std::make_unique<Patch>(RandomizePatch(seed, Architecture::Additive));
        const auto subImage = FieldImage(*sub);
        const auto hybridImage = FieldImage(*hybrid);
        const auto fmImage = FieldImage(*fm);
        const auto additiveImage = FieldImage(*additive);
        EXPECT_TRUE(SameRecord(*sub, subImage, hybridImage, sub->unison));
        EXPECT_TRUE(SameRecord(*sub, subImage, hybridImage, sub->fx));
        EXPECT_TRUE(SameRecord(*sub, subImage, hybridImage, sub->mod));
        EXPECT_TRUE(SameRecord(*fm, fmImage, additiveImage, fm->fx));
        EXPECT_TRUE(SameRecord(*fm, fmImage, additiveImage, fm->mod));
        EXPECT_TRUE(SameRecord(*fm, fmImage, additiveImage, fm->route));
        const Unison defaults;
        EXPECT_EQ(fm->unison.voices, defaults.voices);
        EXPECT_EQ(fm->unison.detune, defaults.detune);
        // Counted once per seed, on the subtractive sound. Drawn unison picks 2, 3, 5 or 7 voices,
        // so a count other than 1 means it was drawn; with 120 seeds about 46 are expected.
        unisonSounds += sub->unison.voices != 1 ? 1 : 0;
    }
    EXPECT_EQ(algorithms, (std::set<int>{0, 1, 2, 3}));
    EXPECT_GT(unisonSounds, 20); // about 38 in 100
    EXPECT_LT(unisonSounds, 75);
}

TEST(RandomizeSound, KeepsAWavetableLayerFromASecondStream)
{
    const std::uint64_t seed = 5;
    auto current = std::make_unique<Patch>(RandomizePatch(99, Architecture::Subtractive));
    const auto plain = std::make_unique<Patch>(RandomizePatch(seed, Architecture::Subtractive));
    // The current sound has no wavetable weight or wavetable route, so nothing is carried over and
    // the result equals a plain random patch of its architecture.
    EXPECT_TRUE(FieldImage(*std::make_unique<Patch>(RandomizeSound(seed, *current))) == FieldImage(*plain));

    // A subtractive sound that feeds wavetable audio into a route uses the layer.
    EngineRoute wave;
    wave.enabled = true;
    wave.source = EngineSignalSource::WavetableAudio;
    wave.control = 10;
    wave.amount = 0.7f;
    // Random sounds fill engine routes from slot 0 and use at most two, so slot 7 does not collide
    // with a drawn route.
    current->route.engine[7] = wave;
    current->hybrid.wavetable = 0.8f;
    const auto kept = std::make_unique<Patch>(RandomizeSound(seed, *current));
    // The second stream starts from the seed xor a fixed constant. It is rebuilt here and read in
    // the order RandomizeSound must use: the table first, then the position.
    PatchRandom second(seed ^ 0x574156455441424CULL);
    EXPECT_EQ(kept->wavetable.table, second.Pick(12));
    EXPECT_EQ(kept->wavetable.position, second.Unit());
    EXPECT_EQ(kept->hybrid.wavetable, 0.8f);
    const auto keptImage = FieldImage(*kept);
    const auto plainImage = FieldImage(*plain);
    // Layer 4 is the wavetable strip and layer 0 the subtractive one. Comparing images rather than
    // the records keeps padding out of the memcmp.
    EXPECT_EQ(std::memcmp(&keptImage[offsetof(Patch, mix) + offsetof(SourceMix, engine) + 4 * sizeof(SourceLayer)],
                          &plainImage[offsetof(Patch, mix) + offsetof(SourceMix, engine)], sizeof(SourceLayer)),
              0); // the wavetable strip is a copy of the subtractive one
    EXPECT_EQ(kept->route.engine[7].source, EngineSignalSource::WavetableAudio);
    EXPECT_EQ(kept->route.engine[7].amount, 0.7f);
    // The first stream's sound is untouched by the carry-over.
    EXPECT_TRUE(SameRecord(*kept, keptImage, plainImage, kept->fm));
    EXPECT_TRUE(SameRecord(*kept, keptImage, plainImage, kept->mod));

    // A hybrid current sound with a wavetable weight, and a seed whose second stream would start at 0.
    auto hybrid = std::make_unique<Patch>(RandomizePatch(3, Architecture::Hybrid));
    hybrid->hybrid.wavetable = 0.5f;
    const std::uint64_t clash = 0x574156455441424CULL;
    const auto layered = std::make_unique<Patch>(RandomizeSound(clash, *hybrid));
    // The seed equals the constant, so the xor gives 0 and the second generator has to fall back
    // to the default seed.
    PatchRandom fallback(kDefaultPatchSeed);
    EXPECT_EQ(layered->wavetable.table, fallback.Pick(12));
    EXPECT_EQ(layered->wavetable.position, fallback.Unit());
    EXPECT_EQ(layered->hybrid.wavetable, 0.5f);
}
