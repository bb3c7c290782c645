// The master bus alone: an engine with no sounding voice renders 10 s at 48 kHz in blocks of 256,
// so what it spends is the output gain, the effects, the limiter and the meters (and the block
// loop's walk over idle voices). The stage-by-stage bus runs alternately with the sample-by-sample
// reference bus, three times each on a new engine, and each case prints
//   master_bus_ms_per_10s <case> lean <ms> sample_by_sample <ms>
//   speedup_over_sample_by_sample <case> <reference's time / lean time>
#include "engine/synth/SynthEngine.h"
#include "model/Patch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace kestrune::dsp;

constexpr double kRate = 48000.0;
constexpr std::uint64_t kBlock = 256;
constexpr double kAudioSeconds = 10.0;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU milliseconds of 10 s of a silent engine with the given bus.
double RenderMilliseconds(const Patch& patch, bool lean)
{
    const auto engine = std::make_unique<SynthEngine>();
    engine->Prepare(kRate, kBlock, Quality::Factor2);
    engine->SetPatch(patch);
    engine->SetLeanMasterBus(lean);
    std::vector<float> left(kBlock), right(kBlock);
    const auto total = static_cast<std::uint64_t>(kAudioSeconds * kRate);
    const double begin = ThreadCpuSeconds();
    for (std::uint64_t start = 0; start < total; start += kBlock) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        engine->Render({left.data(), kBlock, right.data(), kBlock});
    }
    const double ms = 1000.0 * (ThreadCpuSeconds() - begin);
    if (left[0] != 0.0f) // keeps the render observable
        std::printf("# unexpected output %g\n", left[0]);
    return ms;
}

void RunCase(const char* name, const Patch& patch)
{
    constexpr int kPairs = 3;
    double lean[kPairs], reference[kPairs];
    for (int i = 0; i < kPairs; ++i) {
        lean[i] = RenderMilliseconds(patch, true);
        reference[i] = RenderMilliseconds(patch, false);
    }
    std::sort(lean, lean + kPairs);
    std::sort(reference, reference + kPairs);
    const double l = lean[kPairs / 2], r = reference[kPairs / 2];
    std::printf("master_bus_ms_per_10s %s lean %.2f sample_by_sample %.2f\n", name, l, r);
    std::printf("speedup_over_sample_by_sample %s %.2f\n", name, r / l);
    std::fflush(stdout);
}

} // namespace

int main()
{
    RunCase("default", Patch{});
    Patch lines;
    lines.fx.chorus_mix = 0.3f;
    lines.fx.delay_mix = 0.3f;
    lines.fx.reverb_mix = 0.3f;
    lines.fx.warmth = 0.4f;
    RunCase("all_stages", lines);
    return 0;
}
