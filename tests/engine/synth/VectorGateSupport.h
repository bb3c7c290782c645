#pragma once
// The vector code's gate as a musician plays: a chord over the voice budget, a parameter and the
// host tempo automated during play, a release and a kill, rendered through every SIMD target this
// processor runs with lanes on and through the lowest build with every voice on its own (the
// reference). The renders must agree within -120 dB of the reference's peak, and every voice must
// hold the same note and be released or killed at the same block.
#include "tests/engine/synth/EngineTestSupport.h"

#include "engine/dsp/SimdTargets.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::dsp::vector_gate {

using namespace engine_test;

constexpr double kLimitDb = -120.0;

struct VoiceState {
    std::uint32_t noteId;
    bool active, released, killed;
    bool operator==(const VoiceState&) const = default;
};

struct Take {
    Stereo audio;
    std::vector<VoiceState> states;
    std::uint64_t laneSamples = 0; // the voice samples the lanes rendered
};

// Appends what every voice of the engine holds after a block.
inline void RecordVoiceStates(const SynthEngine& engine, Take& take)
{
    for (int v = 0; v < kVoiceCount; ++v) {
        const Voice& voice = engine.VoiceAt(v);
        take.states.push_back({voice.NoteId(), voice.IsActive(), voice.IsReleased(), voice.IsKilled()});
    }
}

inline Take Play(const Patch& patch, double rate, std::size_t block, bool lanes)
{
    auto engine = MakeEngine(patch, rate, 512, patch.quality);
    engine->SetVoiceLanes(lanes);
    const auto samples = static_cast<std::size_t>(0.12 * rate);
    Take take{{std::vector<float>(samples, 0.0f), std::vector<float>(samples, 0.0f)}, {}};
    std::vector<std::uint32_t> ids;
    std::size_t index = 0;
    for (std::size_t start = 0; start < samples; start += block, ++index) {
        if (index == 0) {
            for (int n = 0; n < 12; ++n)
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(40 + 4 * n), 0.35f + 0.05f * n));
        } else if (index == 5) {
            engine->NoteOff(ids[11]);
            engine->KillNote(ids[10]);
        }
        if (index % 2 == 1) { // automation: the cutoff moves, then the tempo
            Patch moved = patch;
            moved.filter.cutoff = patch.filter.cutoff * (0.8f + 0.02f * static_cast<float>(index % 10));
            engine->SetPatch(moved);
        }
        if (index % 6 == 3)
            engine->SetHostTempo(100.0f + static_cast<float>(index));
        const std::size_t n = std::min(block, samples - start);
        engine->Render({take.audio.left.data() + start, n, take.audio.right.data() + start, n});
        RecordVoiceStates(*engine, take);
    }
    take.laneSamples = engine->LaneSamples();
    return take;
}

inline double WorstDifferenceDb(const Stereo& reference, const Stereo& other)
{
    const double peak = std::max(Peak(reference.left), Peak(reference.right));
    double worst = 0.0;
    for (std::size_t i = 0; i < reference.left.size(); ++i) {
        worst = std::max(worst, std::fabs(static_cast<double>(reference.left[i]) - other.left[i]));
        worst = std::max(worst, std::fabs(static_cast<double>(reference.right[i]) - other.right[i]));
    }
    return worst == 0.0 ? -400.0 : 20.0 * std::log10(worst / std::max(peak, 1e-30));
}

struct Sound {
    std::string name;
    Patch patch;
    bool inLanes = false; // its voices must render in the lanes on every target
};

// Each sound at the next of three rates and block sizes, on every target against the reference.
class VectorGate : public testing::Test {
protected:
    void SetUp() override { allowed_ = AllowedSimdTargets(); }
    void TearDown() override { RestrictSimdTargets(allowed_); }

    void ExpectEveryTargetMatches(const std::vector<Sound>& sounds)
    {
        std::vector<std::int64_t> targets;
        for (std::int64_t t = allowed_; t != 0; t &= t - 1)
            targets.push_back(t & -t);
        const double rates[] = {48000.0, 44100.0, 96000.0};
        const std::size_t blocks[] = {256, 61, 128};
        int index = 0;
        for (const Sound& sound : sounds) {
            const double rate = rates[index % 3];
            const std::size_t block = blocks[index % 3];
            ++index;
            RestrictSimdTargets(LowestSimdTarget());
            const Take reference = Play(sound.patch, rate, block, false);
            ASSERT_GT(std::max(Peak(reference.audio.left), Peak(reference.audio.right)), 1e-4f) << sound.name;
            for (std::int64_t target : targets) {
                RestrictSimdTargets(target);
                const Take take = Play(sound.patch, rate, block, true);
                const std::string where = sound.name + " on " + hwy::TargetName(target) + " at " +
                                          std::to_string(rate) + " Hz, blocks of " + std::to_string(block);
                EXPECT_LT(WorstDifferenceDb(reference.audio, take.audio), kLimitDb) << where;
                EXPECT_TRUE(take.states == reference.states) << where;
                if (sound.inLanes) {
                    EXPECT_GT(take.laneSamples, 0u) << where << ": no voice rendered in the lanes";
                }
            }
        }
    }

    std::int64_t allowed_ = 0;
};

} // namespace kestrune::dsp::vector_gate
