// Inner loops of the voices and the master bus, in nanoseconds per sample (the per_sample counter).
#include "engine/dsp/Decimator.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/dsp/VoiceFilter.h"
#include "engine/dsp/WavetableOscillator.h"
#include "engine/effects/MasterEffects.h"
#include "engine/voice/PartialBank.h"
#include "engine/voice/UnisonWaves.h"
#include "model/PatchEnums.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace kestrune::dsp;

constexpr std::size_t kBlock = 1024;
constexpr double kOutputRate = 48000.0;
constexpr double kVoiceRate = 96000.0; // 2x oversampled

std::vector<float> NoiseBlock(std::uint32_t seed, float gain = 0.5f) {
    NoiseSource noise;
    noise.Seed(seed);
    std::vector<float> x(kBlock);
    for (float& v : x) v = gain * noise.Next();
    return x;
}

void ReportPerSample(benchmark::State& state, std::size_t samplesPerIteration) {
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(samplesPerIteration),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// A voice's filters as the classic filter stage drives them: new coefficients every fourth
// sample from a moving cutoff. Arguments: ladder (0 state-variable low pass, 1 ladder) and pair
// (0 one channel, 1 left and right, the right copying its twin's coefficients, run in one call).
// per_sample counts one sample of all channels.
void VoiceFilters(benchmark::State& state) {
    const FilterModel model = state.range(0) == 1 ? FilterModel::Ladder : FilterModel::Multimode;
    const bool pair = state.range(1) == 1;
    VoiceFilter left, right;
    for (VoiceFilter* f : {&left, &right}) {
        f->Prepare(kVoiceRate);
        f->Reset(model, FilterMode::LowPass);
    }
    const std::vector<float> l = NoiseBlock(2), r = NoiseBlock(3);
    float cutoff = 800.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < kBlock; ++i) {
            if ((i & 3) == 0) {
                cutoff = cutoff > 6000.0f ? 800.0f : cutoff * 1.001f;
                left.SetParams(cutoff, 0.5f, 0.3f, model, FilterMode::LowPass);
                if (pair) right.SetParams(cutoff, 0.5f, 0.3f, model, FilterMode::LowPass, &left);
            }
            if (pair) {
                float a = l[i], b = r[i];
                VoiceFilter::ProcessPair(left, right, a, b);
                sum += a + b;
            } else {
                sum += left.Process(l[i]);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state, kBlock);
}
BENCHMARK(VoiceFilters)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"ladder", "pair"});

// Per output sample: push `factor` oversampled samples, read one.
void DecimatorOutput(benchmark::State& state) {
    const auto factor = static_cast<std::uint32_t>(state.range(0));
    Decimator decimator;
    decimator.Prepare(factor);
    const std::vector<float> input = NoiseBlock(4);
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::size_t i = 0; i + factor <= kBlock; i += factor) {
            for (std::uint32_t j = 0; j < factor; ++j) decimator.Push(input[i + j]);
            sum += decimator.Output();
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state, kBlock / factor);
}
BENCHMARK(DecimatorOutput)->Arg(2)->Arg(4)->ArgName("factor");

// One oversampled wavetable sample with a moving position. Argument 1: the table flips between
// two tables every 16384 samples, so that a crossfade runs about half of the time.
void WavetableRead(benchmark::State& state) {
    const bool crossfading = state.range(0) == 1;
    WavetableOscillator osc;
    osc.Prepare(kVoiceRate, kOutputRate);
    osc.Reset(0, 0.2f);
    std::uint32_t table = 0;
    float position = 0.2f;
    std::size_t n = 0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < kBlock; ++i, ++n) {
            if (crossfading && n % 16384 == 0) table = table == 0 ? 5 : 0;
            position = position > 0.9f ? 0.1f : position + 1e-5f;
            sum += osc.Next(table, position, 220.0f);
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state, kBlock);
}
BENCHMARK(WavetableRead)->Arg(0)->Arg(1)->ArgName("crossfade");

// The wavetable reader over chunks of 64 samples whose position target moves from chunk to
// chunk, at a held frequency: one sample per call (argument 0) or the run form (argument 1),
// which gives the same samples.
void WavetableRun(benchmark::State& state) {
    const bool runs = state.range(0) == 1;
    WavetableOscillator osc;
    osc.Prepare(kVoiceRate, kOutputRate);
    osc.Reset(3, 0.2f);
    float position = 0.2f;
    float hertz[64];
    float out[64];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBlock; i += 64) {
            position = position > 0.9f ? 0.1f : position + 1e-3f;
            for (std::size_t k = 0; k < 64; ++k) hertz[k] = 220.0f;
            if (runs) {
                osc.Run(3, position, hertz, out, 64);
            } else {
                for (std::size_t k = 0; k < 64; ++k) out[k] = osc.Next(3, position, hertz[k]);
            }
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        }
    }
    ReportPerSample(state, kBlock);
}
BENCHMARK(WavetableRun)->Arg(0)->Arg(1)->ArgName("run");

// The additive source's 48 partials at a held pitch, one sample per call (argument 0) or in runs
// of 64 samples (argument 1), which give the same sums.
void PartialSums(benchmark::State& state) {
    const bool runs = state.range(0) == 1;
    double ratios[PartialBank::kPartials];
    double amplitudes[PartialBank::kPartials];
    for (int i = 0; i < PartialBank::kPartials; ++i) {
        ratios[i] = (0.2 * i * i * 0.0008 + 1.0) * (i + 1);
        amplitudes[i] = 1.0 / (i + 1);
    }
    PartialBank bank;
    bank.ResetPhases();
    bank.Tune(110.0, ratios, kVoiceRate);
    std::vector<double> sums(kBlock);
    for (auto _ : state) {
        if (runs) {
            for (std::size_t i = 0; i < kBlock; i += 64) bank.NextRun(48, amplitudes, true, 64, sums.data() + i);
        } else {
            for (std::size_t i = 0; i < kBlock; ++i) sums[i] = bank.Next(48, amplitudes, true);
        }
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
    ReportPerSample(state, kBlock);
}
BENCHMARK(PartialSums)->Arg(0)->Arg(1)->ArgName("run");

// The classic oscillators of a unison stack over runs of 64 samples with tuning and pans held.
// Arguments: voices (3 or 8) and waves (0 saw and square, 1 saw, sine and a triangle second
// oscillator). per_sample counts one sample of the whole stack.
void UnisonRuns(benchmark::State& state) {
    const auto voices = static_cast<std::uint32_t>(state.range(0));
    UnisonRun r;
    r.saw = 0.6f;
    r.square = state.range(1) == 0 ? 0.4f : 0.0f;
    r.sine = state.range(1) == 1 ? 0.3f : 0.0f;
    r.level2 = state.range(1) == 1 ? 0.5f : 0.0f;
    r.wave2 = static_cast<int>(state.range(1) == 1 ? ClassicWave::Triangle : ClassicWave::Saw);
    r.normaliser = 0.8f;
    r.count = voices;
    for (std::uint32_t u = 0; u < UnisonRun::kMaxVoices; ++u) {
        const double detune = 1.0 + 0.003 * (static_cast<double>(u % voices) - 3.5);
        r.phase1[u] = r.phase2[u] = 0.11 * u;
        r.increment1[u] = 220.0 * detune / kVoiceRate;
        r.increment2[u] = 330.0 * detune / kVoiceRate;
        r.width1[u] = r.width2[u] = 0.5;
        r.triangle1[u] = r.triangle2[u] = 0.0f;
        r.gain[u] = 1.0f;
        r.panLeft[u] = 0.5f + 0.05f * static_cast<float>(u);
        r.panRight[u] = 1.0f - r.panLeft[u];
    }
    r.samples = 64;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBlock; i += 64) {
            RenderUnisonRun(r);
            benchmark::DoNotOptimize(r.left);
        }
        benchmark::ClobberMemory();
    }
    ReportPerSample(state, kBlock);
}
BENCHMARK(UnisonRuns)->ArgsProduct({{3, 8}, {0, 1}})->ArgNames({"voices", "waves"});

// The whole master chain per output sample. Argument 0: every stage neutral; 1: the default
// patch's effects with chorus, delay, reverb, warmth and the bus filter all running.
void EffectChain(benchmark::State& state) {
    EffectsParams fx;
    if (state.range(0) == 0) {
        fx.saturation_enabled = fx.tone_enabled = fx.chorus_enabled = fx.delay_enabled = fx.reverb_enabled = false;
    } else {
        fx.tone = 0.3f;
        fx.chorus_mix = 0.4f;
        fx.delay_mix = 0.3f;
        fx.reverb_mix = 0.35f;
        fx.warmth = 0.5f;
        fx.postTone = 0.2f;
        fx.brightness = 9000.0f;
        fx.stereoWidth = 1.3f;
    }
    MasterEffects effects;
    effects.Prepare(kOutputRate, 512);
    const std::vector<float> l = NoiseBlock(5, 0.3f), r = NoiseBlock(6, 0.3f), send = NoiseBlock(7, 0.1f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < kBlock; ++i) {
            float left = l[i], right = r[i];
            effects.Process(left, right, {send[i], send[i]}, {send[i], -send[i]}, fx);
            sum += left + right;
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state, kBlock);
}
BENCHMARK(EffectChain)->Arg(0)->Arg(1)->ArgName("busy");

} // namespace

BENCHMARK_MAIN();
