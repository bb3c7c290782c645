// The engine's vector code against its width-1 reference: many varied sounds rendered through
// every SIMD target this processor runs (lanes on) and through the lowest build with every voice
// on its own (the reference). The renders must agree to within -120 dB of the reference's peak,
// and the voices must make exactly the same decisions: which note each voice holds, and when it
// is stolen, released or killed.
#include "tests/engine/synth/VectorGateSupport.h"

#include "engine/dsp/SimdTargets.h"
#include "model/Mutation.h"
#include "model/RandomPatch.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;
using vector_gate::kLimitDb;
using vector_gate::Sound;
using vector_gate::Take;
using vector_gate::WorstDifferenceDb;

struct Setting {
    double rate;
    Quality quality;
    std::size_t block;
};

// A chord above the voice limit so that voices are stolen, a release, a kill and a second chord.
Take Play(const Patch& patch, const Setting& setting, bool lanes)
{
    Patch p = patch;
    p.quality = setting.quality;
    p.performance.voice_limit = 8;
    auto engine = MakeEngine(p, setting.rate, 512, setting.quality);
    engine->SetVoiceLanes(lanes);
    const auto samples = static_cast<std::size_t>(0.15 * setting.rate);
    Take take{{std::vector<float>(samples, 0.0f), std::vector<float>(samples, 0.0f)}, {}};
    std::vector<std::uint32_t> ids;
    std::size_t blockIndex = 0;
    for (std::size_t start = 0; start < samples; start += setting.block, ++blockIndex) {
        if (blockIndex == 0) {
            for (int n = 0; n < 10; ++n)
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(43 + 5 * n), 0.3f + 0.07f * n));
        } else if (blockIndex == 4) {
            engine->NoteOff(ids[9]);
            engine->NoteOff(ids[6]);
            engine->KillNote(ids[8]);
        } else if (start >= samples / 2 && ids.size() == 10) {
            for (int n = 0; n < 4; ++n)
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(50 + 7 * n), 0.9f));
        }
        const std::size_t n = std::min(setting.block, samples - start);
        engine->Render({take.audio.left.data() + start, n, take.audio.right.data() + start, n});
        vector_gate::RecordVoiceStates(*engine, take);
    }
    take.laneSamples = engine->LaneSamples();
    return take;
}

std::vector<Sound> Sounds(Architecture architecture)
{
    std::vector<Sound> sounds;
    Patch base;
    base.architecture = architecture;
    sounds.push_back({"default", base});
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        sounds.push_back({"random " + std::to_string(seed), RandomizePatch(seed * 7919, architecture)});
        sounds.push_back({"mutation " + std::to_string(seed), MutatePatch(base, seed * 104729, 0.6f)});
        // The same random sound with its routes taken away.
        Patch plain = RandomizePatch(seed * 7919, architecture);
        for (ModulationRoute& r : plain.mod.route)
            r.enabled = false;
        for (EngineRoute& r : plain.route.engine)
            r.enabled = false;
        sounds.push_back({"random " + std::to_string(seed) + " without routes", plain});
    }
    // Every layer filter switched off, and for hybrids the wavetable's filter alone, then its layer.
    Patch unfiltered = base;
    for (SourceLayer& layer : unfiltered.mix.engine)
        layer.filter_enabled = false;
    sounds.push_back({"layer filters off", unfiltered});
    if (architecture == Architecture::Hybrid) {
        Patch p = base;
        p.hybrid.wavetable = 0.5f;
        p.mix.engine[kSlotWavetable].filter_enabled = false;
        sounds.push_back({"wavetable filter off", p});
        p.mix.engine[kSlotWavetable].enabled = false;
        sounds.push_back({"wavetable layer off", p});
        // The classic layer off, then the FM layer too: their sources run in the lanes, silenced.
        p = base;
        p.hybrid.wavetable = 0.5f;
        p.unison.voices = 3;
        p.mix.engine[kSlotSubtractive].enabled = false;
        sounds.push_back({"classic layer off", p, true});
        p.unison.voices = 1;
        p.mix.engine[kSlotFm].enabled = false;
        sounds.push_back({"classic and fm layers off", p, true});
    }
    if (architecture != Architecture::Subtractive && architecture != Architecture::Hybrid)
        return sounds; // the filter responses below are the subtractive layer's
    for (FilterModel model : {FilterModel::Multimode, FilterModel::Ladder}) {
        for (FilterMode mode : {FilterMode::LowPass, FilterMode::BandPass, FilterMode::HighPass, FilterMode::Notch}) {
            Patch p = base;
            p.filter.model = model;
            p.filter.mode = mode;
            p.filter.resonance = 0.6f;
            p.filter.env = 0.5f;
            p.filter.drive = 0.3f;
            p.mix.engine[kSlotSubtractive].filter_model = model;
            p.mix.engine[kSlotSubtractive].filter_mode = mode;
            sounds.push_back({"filter " + std::to_string(static_cast<int>(model)) + "/" +
                                  std::to_string(static_cast<int>(mode)),
                              p});
        }
    }
    return sounds;
}

// Each sound takes the next of these, so every rate, factor and odd block size is met.
const Setting kSettings[] = {
    {44100.0, Quality::Factor1, 37}, {48000.0, Quality::Factor2, 101}, {96000.0, Quality::Factor4, 257},
    {48000.0, Quality::Factor4, 63}, {44100.0, Quality::Factor2, 255}, {96000.0, Quality::Factor1, 129},
    {96000.0, Quality::Factor2, 77}, {48000.0, Quality::Factor1, 511}, {44100.0, Quality::Factor4, 19},
};

class VectorTargets : public testing::TestWithParam<Architecture> {
protected:
    void SetUp() override { allowed_ = AllowedSimdTargets(); }
    void TearDown() override { RestrictSimdTargets(allowed_); }
    std::int64_t allowed_ = 0;
};

TEST_P(VectorTargets, EveryTargetRendersTheReferenceWithinRounding)
{
    std::vector<std::int64_t> targets;
    for (std::int64_t t = allowed_; t != 0; t &= t - 1)
        targets.push_back(t & -t);
    // Not every sound qualifies for the lanes, but some of each architecture's do, on every target.
    std::vector<std::uint64_t> laneSamples(targets.size(), 0);
    int index = 0;
    for (const Sound& sound : Sounds(GetParam())) {
        const Setting& setting = kSettings[index++ % std::size(kSettings)];
        RestrictSimdTargets(LowestSimdTarget());
        const Take reference = Play(sound.patch, setting, false);
        ASSERT_GT(std::max(Peak(reference.audio.left), Peak(reference.audio.right)), 1e-4f) << sound.name;
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const std::int64_t target = targets[t];
            RestrictSimdTargets(target);
            const Take take = Play(sound.patch, setting, true);
            laneSamples[t] += take.laneSamples;
            const std::string where = sound.name + " on " + hwy::TargetName(target) + " at " +
                                      std::to_string(setting.rate) + " Hz, quality " +
                                      std::to_string(static_cast<int>(setting.quality)) + ", blocks of " +
                                      std::to_string(setting.block);
            EXPECT_LT(WorstDifferenceDb(reference.audio, take.audio), kLimitDb) << where;
            EXPECT_TRUE(take.states == reference.states) << where;
            if (sound.inLanes) {
                EXPECT_GT(take.laneSamples, 0u) << where << ": no voice rendered in the lanes";
            }
        }
    }
    for (std::size_t t = 0; t < targets.size(); ++t)
        EXPECT_GT(laneSamples[t], 0u) << "no voice rendered in the lanes on " << hwy::TargetName(targets[t]);
}

std::string ArchitectureName(const testing::TestParamInfo<Architecture>& param)
{
    static const char* const kNames[] = {"Subtractive", "Fm", "Additive", "Retired", "Hybrid"};
    return kNames[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(Architectures, VectorTargets,
                         testing::Values(Architecture::Subtractive, Architecture::Fm, Architecture::Additive,
                                         Architecture::Hybrid),
                         ArchitectureName);

} // namespace
} // namespace kestrune::dsp
