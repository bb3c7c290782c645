// A default learn (the learn job: 144 refinement steps, at most 4 s kept) from three
// recordings made by sox, on a pool of 8 workers, timed from the file to the result. A plain
// program rather than a Google Benchmark one: each learn is long and is run once, one line per
// recording, with how far the learned patch's render sounds from the recording:
//   learn <name> threads 8 seconds <wall seconds> renders <renders> loss <loss> cents <cents>
#include "learn/LearnJob.h"
#include "learn/PitchCorrection.h"
#include "learn/WavReader.h"
#include "learn/WorkerPool.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kThreads = 8;

struct Recording {
    const char* name;
    const char* effects; // sox effects after "-n"
};

constexpr Recording kRecordings[] = {
    {"sawtooth", "synth 2 sawtooth 220 vol 0.5"},
    {"decaying_sine", "synth 2 sine 660 fade l 0 2 1.995 vol 0.7"},
    {"noisy_pad", "synth 2 sawtooth 220 synth sawtooth mix 330 synth pinknoise mix lowpass 1800 fade t 0.3 2 0.4 vol 0.35"},
};

std::string Number(double value, int decimals)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

} // namespace

int main()
{
    if (std::system("command -v sox >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "bench_learn needs sox to make its recordings\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("kestrune-bench-learn-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int status = 0;
    kestrune::learn::WorkerPool workers(kThreads);
    for (const Recording& recording : kRecordings) {
        const fs::path wav = folder / (std::string(recording.name) + ".wav");
        const std::string command = "sox -q -D -R -n -r 48000 -c 1 -e signed-integer -b 16 '" + wav.string() +
                                    "' " + recording.effects;
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "sox failed: %s\n", command.c_str());
            status = 1;
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        // As the learn job does it, on the benchmark's own workers.
        const kestrune::learn::WavSamples read = kestrune::learn::ReadWavFile(wav, {});
        const std::span<const float> kept(read.samples.data(),
                                          kestrune::learn::LearnedSampleCount(read.sampleRate, read.samples.size()));
        const kestrune::learn::LearnResult result =
            kestrune::learn::LearnOn(workers, kept, read.sampleRate, kestrune::learn::kLearnBudget, {});
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double cents = kestrune::learn::CentsBetween(result.renderFeatures.fundamentalHz,
                                                           result.referenceFeatures.fundamentalHz);
        std::printf("learn %s threads %zu seconds %s renders %llu loss %s cents %s\n", recording.name, kThreads,
                    Number(elapsed.count(), 3).c_str(), static_cast<unsigned long long>(result.renders),
                    Number(result.loss, 6).c_str(), Number(cents, 1).c_str());
        std::fflush(stdout);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
