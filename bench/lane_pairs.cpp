// Two voice lane groups run one after the other against run as a pair (RunVoiceLaneGroupPair), and
// four groups with classic ladders and state-variable layer filters run as two pairs against four
// at once (RunVoiceLaneGroupQuad), in nanoseconds per oversampled sample of all the groups (the
// per_sample counter).
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/StateVariableFilter.h"
#include "engine/voice/VoiceLaneGroup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using namespace kestrune::dsp;
using G = VoiceLaneGroup;

// A classic group of four voices playing a saw on each oscillator through the classic and the
// layer filter (state-variable low passes, or ladders), the coefficients set every fourth sample.
std::unique_ptr<G> ClassicGroup(bool ladders, float detune, bool layerLadders)
{
    auto g = std::make_unique<G>();
    std::memset(static_cast<void*>(g.get()), 0, sizeof(G));
    g->classicStage = true; // the oscillators and the classic filter run (the memset cleared it)
    for (int lane = 0; lane < G::kLanes; ++lane) {
        g->mainOutput[lane] = ladders ? G::kLadderOutput : 0;
        g->layerOutput[lane] = layerLadders ? G::kLadderOutput : 0;
        g->level[lane] = 0.5f;
        g->end[lane] = static_cast<std::int32_t>(G::kMaxRun);
        g->oscillatorsHere[lane] = -1;
    }
    for (int v = 0; v < 4; ++v) {
        g->voiceEnd[v] = G::kMaxRun;
        g->pulseWidth1[v] = g->pulseWidth2[v] = 0.5;
        g->sawWeight[v] = 1.0f, g->sawOn[v] = -1;
        g->normaliser[v] = g->osc1Level[v] = g->level2[v] = g->centreGain[v] = g->unisonLevel[v] = 0.7f;
        g->osc2Saw[v] = -1;
    }
    StateVariableFilter svf;
    svf.Prepare(96000.0);
    for (std::uint32_t j = 0; j < G::kMaxRun; ++j) {
        g->mainSet[j] = g->layerSet[j] = j % 4 == 0 ? 0xf : 0;
        for (int v = 0; v < 4; ++v)
            g->increment1[j][v] = (0.004 + 0.001 * v) * detune, g->increment2[j][v] = 0.0051 * detune;
        for (int lane = 0; lane < G::kLanes; ++lane) {
            g->panGain[j][lane] = 0.7f;
            g->layerEnvelope[j][lane] = 0.8f;
            const float cutoff = 800.0f + 40.0f * static_cast<float>(j + lane);
            const float h = cutoff / 48000.0f;
            const float ladder[G::kCoefficients] = {2.0f, 0.1f, FastTanh(0.1f), h / (1.0f + h), 2.5f, 1.5f};
            svf.SetCoefficients(cutoff, 0.4f);
            const StateVariableFilter::Coefficients& k = svf.GetCoefficients();
            const float stateVariable[G::kCoefficients] = {k.a1, k.a2, k.a3, k.k, 0.0f, 0.0f};
            for (int c = 0; c < G::kCoefficients; ++c) {
                g->mainCoefficients[j][c][lane] = ladders ? ladder[c] : stateVariable[c];
                g->layerCoefficients[j][c][lane] = layerLadders ? ladder[c] : stateVariable[c];
            }
        }
    }
    return g;
}

// Arguments: ladder (0 state-variable, 1 ladder) and pair (0 one run after the other, 1 a pair).
void GroupPairs(benchmark::State& state)
{
    const bool ladders = state.range(0) == 1, pair = state.range(1) == 1;
    auto a = ClassicGroup(ladders, 1.0f, ladders), b = ClassicGroup(ladders, 1.01f, ladders);
    for (auto _ : state) {
        if (pair) {
            RunVoiceLaneGroupPair(*a, *b, G::kMaxRun);
        } else {
            RunVoiceLaneGroup(*a, G::kMaxRun);
            RunVoiceLaneGroup(*b, G::kMaxRun);
        }
        benchmark::DoNotOptimize(a->signal[0][0] + b->signal[0][0]);
    }
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(G::kMaxRun),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(GroupPairs)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"ladder", "pair"});

// Argument: quad (0 two pairs, 1 four at once).
void GroupQuads(benchmark::State& state)
{
    const bool quad = state.range(0) == 1;
    std::unique_ptr<G> groups[4];
    G* run[4];
    for (int k = 0; k < 4; ++k) {
        groups[k] = ClassicGroup(true, 1.0f + 0.01f * static_cast<float>(k), false);
        run[k] = groups[k].get();
    }
    for (auto _ : state) {
        if (quad) {
            RunVoiceLaneGroupQuad(run, G::kMaxRun);
        } else {
            RunVoiceLaneGroupPair(*run[0], *run[1], G::kMaxRun);
            RunVoiceLaneGroupPair(*run[2], *run[3], G::kMaxRun);
        }
        benchmark::DoNotOptimize(run[0]->signal[0][0] + run[3]->signal[0][0]);
    }
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(G::kMaxRun),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(GroupQuads)->Arg(0)->Arg(1)->ArgName("quad");

} // namespace

BENCHMARK_MAIN();
