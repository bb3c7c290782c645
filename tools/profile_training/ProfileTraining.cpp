// The run that the release build's engine profile comes from (cmake/KestruneProfile.cmake): what
// musicians play, briefly. Every factory sound at 16 voices and at its own budget with a chord
// held and released, single notes, and the default sound still, with one note, and with its
// cutoff moved at every block as a host's automation moves it; then two sound learns, whose
// candidates render through the same engine.
#include "engine/synth/SynthEngine.h"
#include "io/FactoryBank.h"
#include "learn/LearnJob.h"
#include "learn/Learner.h"
#include "learn/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kestrune::dsp;

constexpr double kRate = 48000.0;
constexpr std::uint64_t kBlock = 256;

struct Script {
    int notes;      // struck together at the start, three semitones apart from 36
    double seconds; // of audio; the notes are released two thirds of the way
    bool automated; // the cutoff moved at every block
};

void Play(const Patch& patch, const Script& script)
{
    const auto engine = std::make_unique<SynthEngine>();
    engine->Prepare(kRate, kBlock, Quality::Factor2);
    engine->SetPatch(patch);
    const auto moved = std::make_unique<Patch>(patch);
    std::vector<float> left(kBlock), right(kBlock);
    std::vector<std::uint32_t> ids;
    const auto total = static_cast<std::uint64_t>(script.seconds * kRate);
    const std::uint64_t release = total * 2 / 3;
    for (std::uint64_t start = 0; start < total; start += kBlock) {
        if (script.automated) {
            const double t = static_cast<double>(start) / kRate;
            moved->filter.cutoff = patch.filter.cutoff * static_cast<float>(0.75 + 0.25 * std::sin(t * 1.3));
            engine->SetPatch(*moved);
        }
        if (start == 0) {
            for (int n = 0; n < script.notes; ++n)
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(36 + 3 * n), 0.5f + 0.03f * n));
        } else if (start >= release && start < release + kBlock) {
            for (std::uint32_t id : ids)
                engine->NoteOff(id);
        }
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        engine->Render({left.data(), kBlock, right.data(), kBlock});
    }
}

// Two seconds at 48 kHz: a band-limited sawtooth at 220 Hz, or a sine at 660 Hz fading out.
std::vector<float> Recording(bool sawtooth)
{
    std::vector<float> samples(static_cast<std::size_t>(2.0 * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = 0.0;
        if (sawtooth) {
            for (int k = 1; k * 220.0 < kRate / 2.0; ++k)
                s += 0.3 * std::sin(2.0 * M_PI * 220.0 * k * t) / k;
        } else {
            s = 0.7 * (1.0 - t / 2.0) * std::sin(2.0 * M_PI * 660.0 * t);
        }
        samples[i] = static_cast<float>(s);
    }
    return samples;
}

} // namespace

int main()
{
    for (const kestrune::io::PatchDocument& document : kestrune::io::FactoryBank()) {
        Patch sixteen = document.patch;
        sixteen.performance.voice_limit = 16;
        Play(sixteen, {16, 1.5, false});
        Play(document.patch, {16, 1.0, false});
        Play(document.patch, {1, 0.5, false});
    }
    Patch still;
    still.performance.voice_limit = 16;
    Play(still, {16, 2.0, false});
    Play(still, {16, 2.0, true});
    Play(still, {1, 4.0, false});
    kestrune::learn::WorkerPool workers(4);
    for (bool sawtooth : {true, false})
        kestrune::learn::LearnOn(workers, Recording(sawtooth), kRate, kestrune::learn::kLearnBudget, {});
    std::puts("profile training: played every factory sound and the default sound, and learnt two recordings");
    return 0;
}
