// What musicians play: every factory bank sound, 10 s of audio at 48 kHz, 2x oversampling, blocks
// of 256 samples, with a 16-note chord held for 6 s and then released into its tail. Each sound is
// rendered at 16 voices and at its own voice budget (the chord steals down to it):
//   realtime_factor factory_<name> <voices> <seconds of audio per second of CPU on one thread>
// The default sound at 16 voices with its cutoff automated every block is rendered alternating
// with the same sound held still, so that both see the same machine:
//   realtime_factor default_automated 16 <factor>
//   automated_over_steady default 16 <automated factor / steady factor>
// Last, one sound learn of a 2 s sawtooth (the learn job's budget of 144 steps), printed beside the
// engine figures since a learn renders through the same engine:
//   learn sawtooth threads <n> seconds <wall> cpu_seconds <CPU of the whole process>
// Each figure with an aim is followed by whether this machine meets it:
//   aim <case> <voices> <aim> met|missed
#include "engine/synth/SynthEngine.h"
#include "io/FactoryBank.h"
#include "learn/LearnJob.h"
#include "learn/Learner.h"
#include "learn/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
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
constexpr double kHoldSeconds = 6.0;
constexpr int kChordNotes = 16;
constexpr std::size_t kLearnThreads = 4;

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// A case name of letters, digits, '-' and '_' only.
std::string CaseName(const std::string& soundName)
{
    std::string name = "factory_";
    for (char c : soundName)
        name += (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-') ? c : '_';
    return name;
}

// Called before each block with the block's first sample: writes the block's patch into `block`
// and says whether it changed. The default holds the sound still.
using BlockHook = bool (*)(const Patch&, std::uint64_t, Patch& block);

bool HoldStill(const Patch&, std::uint64_t, Patch&) { return false; }

// The cutoff swept slowly up and down, a new value at every block, as a host's automation does:
// one field written into the patch the host keeps, which the engine is then given.
bool AutomateCutoff(const Patch& patch, std::uint64_t start, Patch& block)
{
    const double t = static_cast<double>(start) / kRate;
    block.filter.cutoff = patch.filter.cutoff * static_cast<float>(0.75 + 0.25 * std::sin(t * 1.3));
    return true;
}

// Renders the chord script once on a fresh engine; returns seconds of audio per second of CPU.
double RenderChord(const Patch& patch, BlockHook hook)
{
    const auto engine = std::make_unique<SynthEngine>();
    engine->Prepare(kRate, kBlock, Quality::Factor2);
    engine->SetPatch(patch);
    std::vector<float> left(kBlock), right(kBlock);
    std::vector<std::uint32_t> ids;
    const auto total = static_cast<std::uint64_t>(kAudioSeconds * kRate);
    const auto hold = static_cast<std::uint64_t>(kHoldSeconds * kRate);
    // The host's copy of the patch, written outside the timed part: only the engine's work is timed.
    const auto block = std::make_unique<Patch>(patch);
    double cpu = 0.0;
    for (std::uint64_t start = 0; start < total; start += kBlock) {
        const bool changed = hook(patch, start, *block);
        const double begin = ThreadCpuSeconds();
        if (changed)
            engine->SetPatch(*block);
        if (start == 0) {
            for (int n = 0; n < kChordNotes; ++n)
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(36 + 3 * n), 0.5f + 0.03f * n));
        } else if (start >= hold && start < hold + kBlock) {
            for (std::uint32_t id : ids)
                engine->NoteOff(id);
        }
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        engine->Render({left.data(), kBlock, right.data(), kBlock});
        cpu += ThreadCpuSeconds() - begin;
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    return kAudioSeconds / cpu;
}

void Report(benchmark::State& state, const std::string& name, int voices, double factor)
{
    state.counters["realtime_factor"] = factor;
    std::printf("realtime_factor %s %d %.1f\n", name.c_str(), voices, factor);
    std::fflush(stdout);
}

constexpr double kFactoryAim = 10.0;      // every factory sound at 16 voices
constexpr double kAutomatedAim = 0.9;     // automated within 10 % of the steady sound

void PrintAim(const std::string& name, int voices, double aim, double figure)
{
    std::printf("aim %s %d %.2f %s\n", name.c_str(), voices, aim, figure >= aim ? "met" : "missed");
    std::fflush(stdout);
}

void FactoryCase(benchmark::State& state, std::size_t index, bool ownBudget)
{
    const kestrune::io::PatchDocument& document = kestrune::io::FactoryBank()[index];
    Patch patch = document.patch;
    if (!ownBudget)
        patch.performance.voice_limit = 16;
    const int voices = std::clamp<int>(patch.performance.voice_limit, 1, kVoiceCount);
    double factor = 0.0;
    for (auto _ : state)
        factor = RenderChord(patch, HoldStill);
    Report(state, CaseName(document.name), voices, factor);
    if (!ownBudget)
        PrintAim(CaseName(document.name), voices, kFactoryAim, factor);
}

void AutomatedCase(benchmark::State& state)
{
    Patch patch;
    patch.performance.voice_limit = 16;
    constexpr int kPairs = 3;
    double steady[kPairs] = {};
    double automated[kPairs] = {};
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            steady[i] = RenderChord(patch, HoldStill);
            automated[i] = RenderChord(patch, AutomateCutoff);
        }
    }
    std::sort(steady, steady + kPairs);
    std::sort(automated, automated + kPairs);
    Report(state, "default_automated", 16, automated[kPairs / 2]);
    const double ratio = automated[kPairs / 2] / steady[kPairs / 2];
    std::printf("automated_over_steady default 16 %.3f\n", ratio);
    PrintAim("automated_over_steady", 16, kAutomatedAim, ratio);
}

// A band-limited sawtooth at 220 Hz, 2 s at 48 kHz, at half scale.
std::vector<float> Sawtooth()
{
    std::vector<float> samples(static_cast<std::size_t>(2.0 * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double s = 0.0;
        for (int k = 1; k * 220.0 < kRate / 2.0; ++k)
            s += std::sin(2.0 * M_PI * 220.0 * k * static_cast<double>(i) / kRate) / k;
        samples[i] = static_cast<float>(0.5 * (2.0 / M_PI) * s);
    }
    return samples;
}

void LearnCase(benchmark::State& state)
{
    const std::vector<float> recording = Sawtooth();
    kestrune::learn::WorkerPool workers(kLearnThreads);
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const double cpuBegin = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto begin = std::chrono::steady_clock::now();
        const kestrune::learn::LearnResult result =
            kestrune::learn::LearnOn(workers, recording, kRate, kestrune::learn::kLearnBudget, {});
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBegin;
        benchmark::DoNotOptimize(result.loss);
    }
    state.counters["cpu_seconds"] = cpu;
    std::printf("learn sawtooth threads %zu seconds %.3f cpu_seconds %.3f\n", kLearnThreads, wall, cpu);
    std::fflush(stdout);
}

void RegisterCases()
{
    const auto& bank = kestrune::io::FactoryBank();
    for (std::size_t i = 0; i < bank.size(); ++i) {
        for (bool own : {false, true}) {
            const std::string name = CaseName(bank[i].name) + (own ? "/own_budget" : "/16");
            benchmark::RegisterBenchmark(name.c_str(), [i, own](benchmark::State& s) { FactoryCase(s, i, own); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("default_automated/16", AutomatedCase)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("learn_sawtooth", LearnCase)->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
