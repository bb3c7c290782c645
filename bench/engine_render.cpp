// Whole-engine render speed: 10 s of audio at 48 kHz, 2x oversampling, blocks of 256 samples, for
// a few patches and voice counts. Each case prints one line
//   realtime_factor <case> <voices> <seconds of audio per second of CPU on one thread>
// and reports the same figure as the realtime_factor counter.
#include "engine/synth/SynthEngine.h"
#include "model/Patch.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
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

void DefaultPatchCase(benchmark::State& state) { RunCase(state, "default", DefaultPatch); }
void HeavyAdditiveCase(benchmark::State& state) { RunCase(state, "additive_heavy", HeavyAdditivePatch); }
void HeavyHybridCase(benchmark::State& state) { RunCase(state, "hybrid_heavy", HeavyHybridPatch); }

BENCHMARK(DefaultPatchCase)->Arg(1)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HeavyAdditiveCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HeavyHybridCase)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
