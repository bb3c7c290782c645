#include "engine/voice/AdditivePartials.h"
#include "engine/voice/WavetableSourceStep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

namespace kestrune::dsp {
namespace {

// A run of samples: a frequency that starts at startHz and moves by glideHz per sample, on a patch.
struct Run {
    std::uint32_t samples;
    float startHz;
    float glideHz;
    const Patch* patch;
};

// Two voices started alike render the same runs, one through `runForm` (a voice, a patch, the
// frequencies, the outputs, the count), one a sample at a time through `single` (a voice, a
// patch, a frequency); `beforeRun` goes to both voices before each run. Expects the same samples
// bit for bit, on the vector and plain builds, and a source that sounded.
template <class Single, class RunForm, class BeforeRun>
void ExpectRunsMatchSingleSamples(const Patch& start, std::initializer_list<Run> runs, Single single, RunForm runForm,
                                  BeforeRun beforeRun)
{
    for (const bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector build" : "plain build");
        auto one = std::make_unique<Voice>();
        auto many = std::make_unique<Voice>();
        for (Voice* v : {one.get(), many.get()}) {
            v->UseVectorPaths(vectors);
            v->Prepare(48000.0, 2);
            v->StartNote(57, 220.0f, 0.8f, start, 3, 1, 1, NoteExpression{});
        }
        std::vector<float> hertz;
        std::vector<float> out;
        int n = 0;
        bool sounded = false;
        for (const Run& r : runs) {
            beforeRun(*one, *r.patch);
            beforeRun(*many, *r.patch);
            hertz.resize(r.samples);
            out.assign(r.samples, -1.0f);
            for (std::uint32_t j = 0; j < r.samples; ++j)
                hertz[j] = r.startHz + r.glideHz * static_cast<float>(j);
            runForm(*many, *r.patch, hertz.data(), out.data(), r.samples);
            for (std::uint32_t j = 0; j < r.samples; ++j, ++n) {
                const float expected = single(*one, *r.patch, hertz[j]);
                ASSERT_EQ(std::memcmp(&expected, &out[j], sizeof expected), 0)
                    << "sample " << n << ": " << expected << " " << out[j];
                sounded = sounded || expected != 0.0f;
            }
        }
        EXPECT_TRUE(sounded);
    }
}

// The additive source while the fundamental holds, glides, jumps past the band limit of high
// partials and back, and while the partial table changes between runs.
TEST(SourceRuns, AdditivePartialsMatchSampleBySample)
{
    Patch patch;
    patch.architecture = Architecture::Additive;
    patch.add.partials = 48;
    patch.add.shimmer = 0.3f;
    patch.add.stretch = 0.4f;
    Patch fewer = patch;
    fewer.add.partials = 13;
    fewer.add.odd_even = 0.5f;
    Patch silent = patch;
    silent.mix.engine[kSlotAdditive].enabled = false;
    ExpectRunsMatchSingleSamples(
        patch,
        {{1, 220.0f, 0.0f, &patch},
         {300, 220.0f, 0.0f, &patch},
         {90, 220.0f, 0.37f, &patch},
         {64, 2400.0f, 0.0f, &patch},
         {700, 2400.0f, 0.0f, &fewer},
         {2000, 110.0f, 0.0f, &fewer},
         {5, 110.0f, 0.0f, &silent},
         {129, 330.0f, 0.0f, &silent},
         {77, 330.0f, -0.5f, &patch},
         {1200, 330.0f, 0.0f, &patch}},
        [](Voice& v, const Patch& p, float hz) { return v.RenderAdditivePartials(p, hz); },
        [](Voice& v, const Patch& p, const float* hz, float* out, std::uint32_t n) {
            v.RenderAdditivePartials(p, hz, out, n);
        },
        [](Voice& v, const Patch& p) { v.UpdatePartialTable(p, true); });
}

// The wavetable source while the frequency holds and glides, the table switches and crossfades,
// the position moves on one table, the position and pitch move between runs and settle inside
// one, the frequency is not finite for a few samples or rises past the band limit, the position
// reaches the table's end and the layer is switched off.
TEST(SourceRuns, WavetableMatchesSampleBySample)
{
    Patch patch;
    patch.architecture = Architecture::Hybrid;
    patch.wavetable.table = 2;
    patch.wavetable.position = 0.3f;
    Patch other = patch;
    other.wavetable.table = 7;
    other.wavetable.position = 0.8f;
    other.wavetable.pitch = 7.0f;
    Patch moved = other;
    moved.wavetable.position = 0.2f;
    Patch silent = other;
    silent.mix.engine[kSlotWavetable].enabled = false;
    Patch edge = other; // the last position, which reads the last pair of positions at fraction 1
    edge.wavetable.position = 1.0f;
    ExpectRunsMatchSingleSamples(
        patch,
        {{1, 220.0f, 0.0f, &patch},
         {500, 220.0f, 0.0f, &patch},
         {300, 220.0f, 1.5f, &patch},
         {1200, 440.0f, 0.0f, &other},
         {12000, 440.0f, 0.0f, &other},
         {3, std::numeric_limits<float>::infinity(), 0.0f, &other},
         {600, 440.0f, 0.0f, &moved},
         {64, 9000.0f, 0.0f, &other},
         {700, 30.0f, 0.02f, &other},
         {129, 330.0f, 0.0f, &silent},
         {200, 14000.0f, 5.0f, &other}, // crosses 0.45 of the output rate, above which it reads 0
         {900, 440.0f, 0.0f, &edge},
         {800, 330.0f, -0.2f, &patch}},
        [](Voice& v, const Patch& p, float hz) { return v.RenderWavetableSource(p, hz); },
        [](Voice& v, const Patch& p, const float* hz, float* out, std::uint32_t n) {
            v.RenderWavetableSource(p, hz, out, n);
        },
        [](Voice&, const Patch&) {});
}

} // namespace
} // namespace kestrune::dsp
