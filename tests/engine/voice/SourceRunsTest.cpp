#include "engine/voice/AdditivePartials.h"
#include "engine/voice/WavetableSourceStep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace kestrune::dsp {
namespace {

// A voice's additive source rendered in runs against the same source one sample at a time: the
// same samples bit for bit while the fundamental holds, glides, jumps past the band limit of
// high partials and back, and while the table changes between runs, on the vector and plain
// builds.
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

    struct Run {
        std::uint32_t samples;
        float startHz;
        float glideHz; // per sample
        const Patch* table;
    };
    const Run runs[] = {{1, 220.0f, 0.0f, &patch},    {300, 220.0f, 0.0f, &patch},  {90, 220.0f, 0.37f, &patch},
                        {64, 2400.0f, 0.0f, &patch},  {700, 2400.0f, 0.0f, &fewer}, {2000, 110.0f, 0.0f, &fewer},
                        {5, 110.0f, 0.0f, &silent},   {129, 330.0f, 0.0f, &silent}, {77, 330.0f, -0.5f, &patch},
                        {1200, 330.0f, 0.0f, &patch}};
    for (const bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector build" : "plain build");
        auto single = std::make_unique<Voice>();
        auto run = std::make_unique<Voice>();
        for (Voice* v : {single.get(), run.get()}) {
            v->UseVectorPaths(vectors);
            v->Prepare(48000.0, 2);
            v->StartNote(57, 220.0f, 0.8f, patch, 3, 1, 1, NoteExpression{});
        }
        std::vector<float> hertz;
        std::vector<float> out;
        int n = 0;
        bool sounded = false;
        for (const Run& r : runs) {
            for (Voice* v : {single.get(), run.get()})
                v->UpdatePartialTable(*r.table, true);
            hertz.resize(r.samples);
            out.assign(r.samples, -1.0f);
            for (std::uint32_t j = 0; j < r.samples; ++j)
                hertz[j] = r.startHz + r.glideHz * static_cast<float>(j);
            run->RenderAdditivePartials(*r.table, hertz.data(), out.data(), r.samples);
            for (std::uint32_t j = 0; j < r.samples; ++j, ++n) {
                const float expected = single->RenderAdditivePartials(*r.table, hertz[j]);
                ASSERT_EQ(std::memcmp(&expected, &out[j], sizeof expected), 0)
                    << "sample " << n << ": " << expected << " " << out[j];
                sounded = sounded || expected != 0.0f;
            }
        }
        EXPECT_TRUE(sounded);
    }
}

// The wavetable source in runs against one sample at a time: the same samples bit for bit while
// the frequency holds and glides, the table switches and crossfades, the position and pitch move
// between runs and the layer is switched off, on the vector and plain builds.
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
    Patch silent = other;
    silent.mix.engine[kSlotWavetable].enabled = false;

    struct Run {
        std::uint32_t samples;
        float startHz;
        float glideHz; // per sample
        const Patch* patch;
    };
    const Run runs[] = {{1, 220.0f, 0.0f, &patch},    {500, 220.0f, 0.0f, &patch},  {300, 220.0f, 1.5f, &patch},
                        {1200, 440.0f, 0.0f, &other}, {64, 9000.0f, 0.0f, &other},  {700, 30.0f, 0.02f, &other},
                        {129, 330.0f, 0.0f, &silent}, {800, 330.0f, -0.2f, &patch}};
    for (const bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector build" : "plain build");
        auto single = std::make_unique<Voice>();
        auto run = std::make_unique<Voice>();
        for (Voice* v : {single.get(), run.get()}) {
            v->UseVectorPaths(vectors);
            v->Prepare(48000.0, 2);
            v->StartNote(57, 220.0f, 0.8f, patch, 3, 1, 1, NoteExpression{});
        }
        std::vector<float> hertz;
        std::vector<float> out;
        int n = 0;
        bool sounded = false;
        for (const Run& r : runs) {
            hertz.resize(r.samples);
            out.assign(r.samples, -1.0f);
            for (std::uint32_t j = 0; j < r.samples; ++j)
                hertz[j] = r.startHz + r.glideHz * static_cast<float>(j);
            run->RenderWavetableSource(*r.patch, hertz.data(), out.data(), r.samples);
            for (std::uint32_t j = 0; j < r.samples; ++j, ++n) {
                const float expected = single->RenderWavetableSource(*r.patch, hertz[j]);
                ASSERT_EQ(std::memcmp(&expected, &out[j], sizeof expected), 0)
                    << "sample " << n << ": " << expected << " " << out[j];
                sounded = sounded || expected != 0.0f;
            }
        }
        EXPECT_TRUE(sounded);
    }
}

} // namespace
} // namespace kestrune::dsp
