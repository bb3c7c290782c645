// A search winner that sounds off the recording's pitch, brought in tune, on recordings that the
// test writes as WAV files and reads back as the learner gets them.
#include "learn/PitchCorrection.h"

#include "learn/AudioAnalysis.h"
#include "learn/CandidateRendering.h"
#include "learn/CandidateScoring.h"
#include "learn/WavReader.h"
#include "tests/learn/TestFolder.h"
#include "tests/learn/WavFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::dsp::Architecture;
using kestrune::dsp::Patch;

namespace {

constexpr std::uint32_t kRateHz = 16000;
constexpr double kSeconds = 1.0;

// A plucked FM tone: the carrier at the note, one modulator an octave up, a fast decay.
Patch HarpsichordLike()
{
    Patch p;
    p.architecture = Architecture::Fm;
    p.quality = kestrune::dsp::Quality::Factor4;
    p.fundamental_hz = 220.0f;
    p.env = {0.002f, 0.35f, 0.25f, 0.2f, -0.35f, -0.55f, -0.55f};
    p.fm.op[0].ratio = 1.0f;
    p.fm.op[1].ratio = 2.0f;
    p.fm.op[1].level = 0.6f;
    return p;
}

// A bell-like electric piano: a soft modulator at the note and a faint tine at 14 times it.
Patch ElectricPianoLike()
{
    Patch p = HarpsichordLike();
    p.fundamental_hz = 261.6f;
    p.env = {0.003f, 0.9f, 0.45f, 0.3f, -0.35f, -0.55f, -0.55f};
    p.fm.op[1].ratio = 1.0f;
    p.fm.op[2].ratio = 14.0f;
    p.fm.op[2].level = 0.2f;
    std::fill(std::begin(p.fm.matrix), std::end(p.fm.matrix), 0.0f);
    p.fm.matrix[1] = 1.1f; // operator 2 into the carrier
    p.fm.matrix[2] = 0.4f; // operator 3 into the carrier
    return p;
}

Patch ClassicSaw()
{
    Patch p;
    p.quality = kestrune::dsp::Quality::Factor4;
    p.fundamental_hz = 196.0f;
    return p;
}

struct Recording {
    std::vector<float> samples;
    AudioFeatures features;
    ScoringAnalysis target;
};

class Retuning : public TestFolder {
protected:
    // The patch played once, written as a float WAV file and read back.
    Recording Record(const Patch& patch) const
    {
        const std::vector<float> render = RenderCandidateMono(patch, kRateHz, kSeconds, -1.0, {});
        const std::filesystem::path wav = folder_ / "reference.wav";
        WriteBytes(wav, MonoFloatWav(kRateHz, render));
        Recording r;
        r.samples = ReadWavFile(wav, {}).samples;
        r.features = AnalyzeAudio(r.samples, kRateHz, {});
        r.target = AnalyzeForScoring(r.samples, kRateHz, {});
        return r;
    }

    // The patch scored as the search scores a candidate.
    static SearchCandidate Scored(const Patch& patch, const Recording& r)
    {
        ScoringWorkspace workspace;
        const std::vector<float> render = RenderCandidateMono(patch, kRateHz, kSeconds, -1.0, {});
        const ScoreTerms terms = ScoreCandidate(r.target, render, {}, workspace);
        return {patch, terms, workspace.candidate.features};
    }
};

double CentsOff(const SearchCandidate& c, const Recording& r)
{
    return CentsBetween(c.features.fundamentalHz, r.features.fundamentalHz);
}

} // namespace

TEST_F(Retuning, ADetunedWinnerPlaysInTuneAndKeepsTheRestOfItsSound)
{
    struct Row {
        const char* what;
        Patch recorded;
        std::function<void(Patch&)> detune;
        std::function<bool(const Patch&)> inTune; // of the retuned patch's controls
    };
    const Row rows[] = {
        {"harpsichord-like FM carrier at 1.008", HarpsichordLike(), [](Patch& p) { p.fm.op[0].ratio = 1.008f; },
         [](const Patch& p) { return p.fm.op[0].ratio == 1.0f && p.fm.op[1].ratio == 2.0f; }},
        {"electric-piano-like FM carrier at 1.0136", ElectricPianoLike(),
         [](Patch& p) { p.fm.op[0].ratio = 1.0136f; },
         [](const Patch& p) { return p.fm.op[0].ratio == 1.0f && p.fm.op[2].ratio == 14.0f; }},
        {"classic oscillator 20 cents sharp", ClassicSaw(), [](Patch& p) { p.classic.osc1Fine = 20.0f; },
         [](const Patch& p) { return std::abs(p.classic.osc1Fine) < 5.0f; }},
    };
    for (const Row& row : rows) {
        const Recording r = Record(row.recorded);
        Patch detuned = row.recorded;
        row.detune(detuned);
        const SearchCandidate winner = Scored(detuned, r);
        ASSERT_GT(std::abs(CentsOff(winner, r)), kInTuneCents) << row.what;

        const std::optional<SearchCandidate> tuned =
            TuneToRecording(winner, r.features, r.target, kRateHz, kSeconds, {});
        ASSERT_TRUE(tuned) << row.what;
        EXPECT_LE(std::abs(CentsOff(*tuned, r)), kInTuneCents) << row.what;
        EXPECT_LE(tuned->terms.loss, kRetuneLossAllowance * winner.terms.loss) << row.what;
        EXPECT_TRUE(row.inTune(tuned->patch)) << row.what;
        // Its terms and features are those of its own render.
        const SearchCandidate again = Scored(tuned->patch, r);
        EXPECT_EQ(again.terms.loss, tuned->terms.loss) << row.what;
        EXPECT_EQ(again.features.fundamentalHz, tuned->features.fundamentalHz) << row.what;
        // Nothing but the tuning moved.
        Patch restored = tuned->patch;
        restored.fm = detuned.fm;
        restored.classic = detuned.classic;
        EXPECT_EQ(std::memcmp(&restored, &detuned, sizeof restored), 0) << row.what;
    }
}

TEST_F(Retuning, AWinnerInTuneOrWithoutATrustedPitchStays)
{
    const Recording r = Record(HarpsichordLike());
    EXPECT_FALSE(TuneToRecording(Scored(HarpsichordLike(), r), r.features, r.target, kRateHz, kSeconds, {}));

    Patch detuned = HarpsichordLike();
    detuned.fm.op[0].ratio = 1.008f;
    const SearchCandidate winner = Scored(detuned, r);
    AudioFeatures unpitched = r.features;
    unpitched.pitchConfidence = 0.1;
    EXPECT_FALSE(TuneToRecording(winner, unpitched, r.target, kRateHz, kSeconds, {}));
    // A whole semitone and more is another note, not a detuning.
    Patch otherNote = HarpsichordLike();
    otherNote.fm.op[0].ratio = 1.09f;
    EXPECT_FALSE(TuneToRecording(Scored(otherNote, r), r.features, r.target, kRateHz, kSeconds, {}));
}

TEST(RetunedPatches, MoveOnlyThePitchOfTheSourcesThatSound)
{
    Patch fm = HarpsichordLike();
    fm.fm.op[0].ratio = 0.49f;  // a carrier below the note: 1 / 2
    fm.fm.output[1] = true;
    fm.fm.op[1].ratio = 3.02f;  // a second carrier: 3
    fm.fm.op[2].ratio = 2.71f;  // a modulator keeps its ratio
    const std::vector<Patch> fmTunings = RetunedPatches(fm, 20.0);
    ASSERT_EQ(fmTunings.size(), 2u);
    EXPECT_EQ(fmTunings[0].fm.op[0].ratio, 0.5f);
    EXPECT_EQ(fmTunings[0].fm.op[1].ratio, 3.0f);
    EXPECT_EQ(fmTunings[0].fm.op[2].ratio, 2.71f);
    EXPECT_NEAR(fmTunings[1].fm.op[2].ratio, 2.71 * std::exp2(-20.0 / 1200.0), 1e-6);
    EXPECT_EQ(fmTunings[1].classic.osc1Fine, fm.classic.osc1Fine); // the classic section does not sound

    Patch additive;
    additive.architecture = Architecture::Additive;
    EXPECT_TRUE(RetunedPatches(additive, 20.0).empty());

    Patch hybrid;
    hybrid.architecture = Architecture::Hybrid;
    hybrid.hybrid.wavetable = 0.5f;
    const std::vector<Patch> hybridTunings = RetunedPatches(hybrid, -30.0);
    ASSERT_FALSE(hybridTunings.empty());
    const Patch& shifted = hybridTunings.back();
    EXPECT_FLOAT_EQ(shifted.classic.osc1Fine, 30.0f);
    EXPECT_FLOAT_EQ(shifted.wavetable.pitch, 0.3f);
    EXPECT_NEAR(shifted.fm.op[1].ratio, 2.0 * std::exp2(30.0 / 1200.0), 1e-6);
}
