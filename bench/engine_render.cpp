// Whole-engine render speed: 10 s of audio at 48 kHz, 2x oversampling, blocks of 256 samples, for
// a few patches and voice counts. Each case prints one line
//   realtime_factor <case> <voices> <seconds of audio per second of CPU on one thread>
// and reports the same figure as the realtime_factor counter. The default sound at 16 voices is
// also rendered with the vector code held to its lowest build (what a processor without SSE4 or
// AVX2 runs), alternating with the full build so that both see the same machine, and printed as
//   realtime_factor default_lowest_target 16 <factor>
//   speedup_over_lowest_target default 16 <full build's factor / lowest build's factor>
#include "engine/ExpressionCompiler.h"
#include "engine/dsp/SimdTargets.h"
#include "engine/synth/SynthEngine.h"
#include "model/Patch.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kestrune::dsp;

constexpr double kRate = 48000.0;
constexpr std::uint64_t kBlock = 256;
constexpr double kAudioSeconds = 10.0;
constexpr double kPhraseSeconds = 2.0;  // a new chord every phrase
constexpr double kReleaseSeconds = 1.5; // held this long, then released into its tail

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

Patch DefaultPatch(int voices)
{
    Patch p;
    p.performance.voice_limit = static_cast<std::uint8_t>(voices > 8 ? 16 : 8);
    return p;
}

Patch HeavyAdditivePatch(int voices)
{
    Patch p = DefaultPatch(voices);
    p.architecture = Architecture::Additive;
    p.add.partials = 48;
    p.add.shimmer = 0.4f;
    return p;
}

Patch HeavyHybridPatch(int voices)
{
    Patch p = DefaultPatch(voices);
    p.architecture = Architecture::Hybrid;
    p.hybrid = {0.5f, 0.4f, 0.3f, 0.4f};
    p.unison.voices = 8;
    p.add.partials = 24;
    return p;
}

// A hybrid sound with the wavetable layer's filter switched off, as old patches load.
Patch HybridUnfilteredPatch(int voices)
{
    Patch p = DefaultPatch(voices);
    p.architecture = Architecture::Hybrid;
    p.hybrid = {0.5f, 0.3f, 0.2f, 0.5f};
    p.unison.voices = 3;
    p.add.partials = 24;
    p.mix.engine[kSlotWavetable].filter_enabled = false;
    return p;
}

// The same sound with the wavetable layer switched off: its source runs, and nothing of its strip.
Patch HybridMutedPatch(int voices)
{
    Patch p = HybridUnfilteredPatch(voices);
    p.mix.engine[kSlotWavetable].enabled = false;
    return p;
}

// The unfiltered hybrid sound with its classic layer switched off: the classic source runs, and
// nothing of its strip.
Patch HybridClassicMutedPatch(int voices)
{
    Patch p = HybridUnfilteredPatch(voices);
    p.mix.engine[kSlotSubtractive].enabled = false;
    return p;
}

// 24 active modulation routes: both LFOs, the envelope, note sources, a controller, random and
// expressions, onto filter, oscillator, envelope, unison and master-bus controls.
Patch RoutesPatch(int voices)
{
    Patch p = DefaultPatch(voices);
    p.mod.lfo[0].rate = 3.0f;
    p.mod.lfo[1].rate = 0.4f;
    struct Row {
        ModSourceKind source;
        ControlId destination;
        ModMode mode;
        float depth;
        const char* expression;
    };
    const Row rows[kModulationRouteCount] = {
        {ModSourceKind::Lfo1, 9, ModMode::Add, 0.2f, nullptr},
        {ModSourceKind::Lfo2, 10, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Envelope, 9, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Velocity, 11, ModMode::Add, 0.2f, nullptr},
        {ModSourceKind::Key, 12, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Lfo1, 7, ModMode::Add, 0.2f, nullptr},
        {ModSourceKind::Lfo2, 2, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Lfo1, 3, ModMode::Add, -0.1f, nullptr},
        {ModSourceKind::Random, 8, ModMode::Add, 0.05f, nullptr},
        {ModSourceKind::MidiCc, 13, ModMode::Add, 0.2f, nullptr},
        {ModSourceKind::Pressure, 16, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Timbre, 89, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Lfo2, 95, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Lfo1, 138, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Envelope, 139, ModMode::Add, 0.2f, nullptr},
        {ModSourceKind::Expression, 9, ModMode::Add, 0.3f, "sine(input,beats(1))*0.5"},
        {ModSourceKind::Expression, 10, ModMode::Add, 1.0f, "rampUp(0.5,2s)"},
        {ModSourceKind::Expression, 2, ModMode::Add, 0.2f, "lfo1*env"},
        {ModSourceKind::Expression, 11, ModMode::Transform, 1.0f, "x*0.5+velocity*0.2"},
        {ModSourceKind::Expression, 90, ModMode::Add, 1.0f, "ENV(0.2,0.2,0.6,0.2,1s,rampDown(1))"},
        {ModSourceKind::Lfo1, 0, ModMode::Add, 0.05f, nullptr},
        {ModSourceKind::Velocity, 141, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Lfo2, 152, ModMode::Add, 0.1f, nullptr},
        {ModSourceKind::Expression, 146, ModMode::Add, 1.0f, "rampDown(0.5,2s)"},
    };
    for (int i = 0; i < kModulationRouteCount; ++i) {
        ModulationRoute& r = p.mod.route[i];
        r.enabled = true;
        r.source = rows[i].source;
        r.destination = rows[i].destination;
        r.mode = rows[i].mode;
        r.depth = rows[i].depth;
        if (rows[i].expression != nullptr)
            r.expression = CompileExpression(rows[i].expression).program;
    }
    return p;
}

// Renders the note script once; returns seconds of CPU spent in the engine.
double RenderScript(SynthEngine& engine, int voices)
{
    std::vector<float> left(kBlock), right(kBlock);
    std::vector<std::uint32_t> ids;
    const auto total = static_cast<std::uint64_t>(kAudioSeconds * kRate);
    const auto phrase = static_cast<std::uint64_t>(kPhraseSeconds * kRate);
    const auto hold = static_cast<std::uint64_t>(kReleaseSeconds * kRate);
    double cpu = 0.0;
    for (std::uint64_t start = 0; start < total; start += kBlock) {
        const double begin = ThreadCpuSeconds();
        const std::uint64_t inPhrase = start % phrase;
        if (inPhrase < kBlock) {
            ids.clear();
            for (int v = 0; v < voices; ++v)
                ids.push_back(engine.NoteOn(static_cast<std::uint8_t>(40 + 3 * v + (start / phrase) % 5), 0.8f));
        } else if (inPhrase >= hold && inPhrase < hold + kBlock) {
            for (std::uint32_t id : ids)
                engine.NoteOff(id);
        }
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        engine.Render({left.data(), kBlock, right.data(), kBlock});
        cpu += ThreadCpuSeconds() - begin;
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    return cpu;
}

void RunCase(benchmark::State& state, const char* name, Patch (*makePatch)(int))
{
    const int voices = static_cast<int>(state.range(0));
    const auto engine = std::make_unique<SynthEngine>();
    engine->Prepare(kRate, kBlock, Quality::Factor2);
    engine->SetPatch(makePatch(voices));
    double cpu = 0.0;
    for (auto _ : state)
        cpu += RenderScript(*engine, voices);
    const double factor = kAudioSeconds * static_cast<double>(state.iterations()) / cpu;
    state.counters["realtime_factor"] = factor;
    std::printf("realtime_factor %s %d %.1f\n", name, voices, factor);
    std::fflush(stdout);
}

// One render of the script on a new engine; the restriction of SIMD targets in force when the
// engine is made is the one it keeps.
double RenderOnce(int voices)
{
    const auto engine = std::make_unique<SynthEngine>();
    engine->Prepare(kRate, kBlock, Quality::Factor2);
    engine->SetPatch(DefaultPatch(voices));
    return kAudioSeconds / RenderScript(*engine, voices);
}

void LowestTargetCase(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const std::int64_t allowed = AllowedSimdTargets();
    constexpr int kPairs = 3;
    double full[kPairs] = {};
    double lowest[kPairs] = {};
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            RestrictSimdTargets(allowed);
            full[i] = RenderOnce(voices);
            RestrictSimdTargets(LowestSimdTarget());
            lowest[i] = RenderOnce(voices);
        }
    }
    RestrictSimdTargets(allowed);
    std::sort(full, full + kPairs);
    std::sort(lowest, lowest + kPairs);
    const double fullFactor = full[kPairs / 2];
    const double lowestFactor = lowest[kPairs / 2];
    state.counters["realtime_factor"] = lowestFactor;
    std::printf("realtime_factor default_lowest_target %d %.1f\n", voices, lowestFactor);
    std::printf("speedup_over_lowest_target default %d %.2f\n", voices, fullFactor / lowestFactor);
    std::fflush(stdout);
}

void DefaultPatchCase(benchmark::State& state) { RunCase(state, "default", DefaultPatch); }
void HeavyAdditiveCase(benchmark::State& state) { RunCase(state, "additive_heavy", HeavyAdditivePatch); }
void HeavyHybridCase(benchmark::State& state) { RunCase(state, "hybrid_heavy", HeavyHybridPatch); }
void HybridUnfilteredCase(benchmark::State& state)
{
    RunCase(state, "hybrid_wavetable_unfiltered", HybridUnfilteredPatch);
}
void HybridMutedCase(benchmark::State& state) { RunCase(state, "hybrid_wavetable_muted", HybridMutedPatch); }
void HybridClassicMutedCase(benchmark::State& state)
{
    RunCase(state, "hybrid_classic_muted", HybridClassicMutedPatch);
}
void RoutesCase(benchmark::State& state) { RunCase(state, "routes_24", RoutesPatch); }

BENCHMARK(DefaultPatchCase)->Arg(1)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HeavyAdditiveCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HeavyHybridCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HybridUnfilteredCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HybridMutedCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HybridClassicMutedCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RoutesCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LowestTargetCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
