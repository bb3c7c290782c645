// Whole-engine renders of a table of sounds compared with stored output, so that work on the
// engine's speed can show it left the sound alone. Each case plays half a second: its notes start
// together, the first is released at a quarter second and the others at three eighths, so the
// render covers attack, the steady sound, release and the tails of the effects. The stored values
// are every 16th sample of each channel, compared within kRelativeTolerance of the channel's peak:
// float rounding (a sum reordered, a build with other optimisation) stays below it, any audible
// change lies orders of magnitude above.
//
// How the stored file was checked when it was made: every case is finite, audible and below the
// limiter's ceiling; its first 1,024 samples (before any release) agree within 1e-6 of the peak
// with the renders stored before the cases grew to half a second; and the Release build and the
// AddressSanitizer build (other optimisation) agree within the tolerance over the whole case.
//
// KESTRUNE_REGENERATE_GOLDEN=1 rewrites the data file from the current engine instead of checking.
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

constexpr float kRelativeTolerance = 1e-6f;
constexpr std::size_t kSamples = 24000; // half a second at kRate
constexpr std::size_t kFirstRelease = kSamples / 2;
constexpr std::size_t kOtherReleases = kSamples * 3 / 4;
constexpr std::size_t kStride = 16;
constexpr std::size_t kBlock = 256;
const char* const kDataFile = KESTRUNE_TEST_DATA_DIR "/synth/GoldenRender.txt";

struct GoldenCase {
    const char* name;
    Patch (*patch)();
    Quality quality = Quality::Factor2;
    int notes = 3;              // a chord from middle C up in thirds
    bool rhythmLanes = false;   // lanes 0 and 1 run, with a change of values halfway
    NoteExpression expression = {};
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

Patch Default() { return Patch{}; }

Patch Fm()
{
    Patch p;
    p.architecture = Architecture::Fm;
    p.fm.op[0].feedback = 0.3f;
    return p;
}

Patch Additive()
{
    Patch p;
    p.architecture = Architecture::Additive;
    return p;
}

Patch Hybrid()
{
    Patch p;
    p.architecture = Architecture::Hybrid;
    return p;
}

Patch HeavyAdditive()
{
    Patch p = WithVoiceLimit(Patch{}, 16);
    p.architecture = Architecture::Additive;
    p.add.partials = 48;
    p.add.shimmer = 0.4f;
    p.add.stretch = 0.1f;
    return p;
}

Patch HybridUnison()
{
    Patch p = WithVoiceLimit(Patch{}, 16);
    p.architecture = Architecture::Hybrid;
    p.hybrid = {0.5f, 0.4f, 0.3f, 0.4f};
    p.unison.voices = 8;
    p.add.partials = 24;
    return p;
}

Patch ClassicFull()
{
    Patch p;
    p.osc.triangle = 0.3f;
    p.osc.noise = 0.05f;
    p.osc.pulse_width = 0.3f;
    p.classic.osc2Level = 0.6f;
    p.classic.osc2Tune = 7.0f;
    p.classic.osc2_wave = ClassicWave::Triangle;
    p.unison.voices = 3;
    p.mix.engine[kSlotSubtractive].vibrato_depth = 30.0f;
    return p;
}

Patch LadderDrive()
{
    Patch p;
    p.filter.model = FilterModel::Ladder;
    p.filter.cutoff = 900.0f;
    p.filter.resonance = 0.7f;
    p.filter.drive = 0.8f;
    p.filter.env = 0.6f;
    return p;
}

Patch BandPassDrive()
{
    Patch p;
    p.filter.mode = FilterMode::BandPass;
    p.filter.cutoff = 1500.0f;
    p.filter.resonance = 0.5f;
    p.filter.drive = 0.5f;
    return p;
}

Patch Effects()
{
    Patch p;
    p.fx.chorus_mix = 0.4f;
    p.fx.delay_mix = 0.3f;
    p.fx.delay_time = 0.01f;
    p.fx.reverb_mix = 0.3f;
    p.fx.warmth = 0.3f;
    p.fx.tone = 0.2f;
    return p;
}

// Both LFOs, the envelope, note sources, a controller, random and expressions onto filter,
// oscillator, envelope, unison and master-bus controls.
Patch Routes()
{
    Patch p = WithVoiceLimit(Patch{}, 16);
    p.mod.lfo[0].rate = 3.0f;
    p.mod.lfo[1].rate = 0.4f;
    struct Row {
        ModSourceKind source;
        ControlId destination;
        float depth;
        const char* expression;
        ModMode mode = ModMode::Add;
    };
    const Row rows[] = {
        {ModSourceKind::Lfo1, 9, 0.2f, nullptr},
        {ModSourceKind::Lfo2, 10, 0.1f, nullptr},
        {ModSourceKind::Envelope, 9, 0.1f, nullptr},
        {ModSourceKind::Velocity, 11, 0.2f, nullptr},
        {ModSourceKind::Key, 12, 0.1f, nullptr},
        {ModSourceKind::Lfo1, 7, 0.2f, nullptr},
        {ModSourceKind::Lfo2, 2, 0.1f, nullptr},
        {ModSourceKind::Random, 8, 0.05f, nullptr},
        {ModSourceKind::MidiCc, 13, 0.2f, nullptr},
        {ModSourceKind::Pressure, 16, 0.1f, nullptr},
        {ModSourceKind::Timbre, 89, 0.1f, nullptr},
        {ModSourceKind::Lfo1, 138, 0.1f, nullptr},
        {ModSourceKind::Envelope, 139, 0.2f, nullptr},
        {ModSourceKind::Expression, 9, 0.3f, "sine(input,beats(1))*0.5"},
        {ModSourceKind::Expression, 10, 1.0f, "rampUp(0.5,2s)"},
        {ModSourceKind::Expression, 2, 0.2f, "lfo1*env"},
        {ModSourceKind::Expression, 11, 1.0f, "x*0.5+velocity*0.2", ModMode::Transform},
        {ModSourceKind::Expression, 90, 1.0f, "ENV(0.2,0.2,0.6,0.2,1s,rampDown(1))"},
        {ModSourceKind::Lfo1, 0, 0.05f, nullptr},
        {ModSourceKind::Lfo2, 152, 0.1f, nullptr},
        {ModSourceKind::Expression, 146, 1.0f, "rampDown(0.5,2s)"},
    };
    int i = 0;
    for (const Row& row : rows) {
        p.mod.route[i] = row.expression != nullptr ? ExpressionRoute(row.expression, row.destination, row.depth)
                                                   : Route(row.source, row.destination, row.mode, row.depth);
        p.mod.route[i].mode = row.mode;
        ++i;
    }
    return p;
}

// Typed routes put the voice on its layered path: audio followers onto controls, a source onto
// the filter bus and one straight to the master.
Patch TypedRoutes()
{
    Patch p;
    p.architecture = Architecture::Hybrid;
    p.hybrid.wavetable = 0.2f;
    p.route.engine[0] = TypedRoute(EngineSignalSource::FmAudio, EngineRouteTarget::Control, 9, 0.3f);
    p.route.engine[1] = TypedRoute(EngineSignalSource::AmpEnvelope, EngineRouteTarget::Control, 10, 0.2f);
    p.route.engine[2] =
        TypedRoute(EngineSignalSource::NotePitch, EngineRouteTarget::Control, 11, 0.1f, EngineRouteAdapter::SampleHold);
    p.route.engine[3] = TypedRoute(EngineSignalSource::AdditiveAudio, EngineRouteTarget::FilterBus, kNoControl, 0.5f);
    p.route.engine[4] = TypedRoute(EngineSignalSource::WavetableAudio, EngineRouteTarget::MasterAudio, kNoControl, 0.4f);
    p.mix.engine[kSlotFm].drive = 0.4f;
    p.mix.engine[kSlotFm].tone = 0.3f;
    p.mix.engine[kSlotAdditive].filter_cutoff = 2000.0f;
    return p;
}

// Unison voices whose detune, width and pulse width move with an LFO and the envelope, and a
// second oscillator, so the unison renderer is retuned and respread on the way.
Patch UnisonRoutes()
{
    Patch p;
    p.unison.voices = 5;
    p.osc.pulse_width = 0.4f;
    p.classic.osc2Level = 0.5f;
    p.classic.osc2_wave = ClassicWave::Pulse;
    p.mod.lfo[0].rate = 6.0f;
    p.mod.route[0] = Route(ModSourceKind::Lfo1, 138, ModMode::Add, 0.2f);
    p.mod.route[1] = Route(ModSourceKind::Envelope, 139, ModMode::Add, -0.3f);
    p.mod.route[2] = Route(ModSourceKind::Lfo1, 7, ModMode::Add, 0.2f);
    p.mod.route[3] = Route(ModSourceKind::Velocity, 137, ModMode::Add, 0.3f);
    return p;
}

// Rhythm lanes onto a voice control (the cutoff) and a master-bus control (the gain).
Patch Rhythm()
{
    Patch p;
    p.rhythm[0].present = true;
    p.rhythm[0].route[0] = {true, 9, RhythmRouteMode::Add, 0.3f};
    p.rhythm[1].present = true;
    p.rhythm[1].route[0] = {true, 0, RhythmRouteMode::Multiply, 0.5f};
    return p;
}

const GoldenCase kCases[] = {
    {"default", Default},
    {"default_1x", Default, Quality::Factor1},
    {"default_4x", Default, Quality::Factor4},
    {"fm", Fm},
    {"additive", Additive},
    {"hybrid", Hybrid},
    {"additive_heavy", HeavyAdditive, Quality::Factor2, 8},
    {"hybrid_unison", HybridUnison, Quality::Factor2, 6},
    {"classic_full", ClassicFull, Quality::Factor2, 3, false, {1.5f, 0.4f, 0.5f, -0.3f}},
    {"ladder_drive", LadderDrive},
    {"bandpass_drive", BandPassDrive},
    {"effects", Effects},
    {"routes", Routes, Quality::Factor2, 6, false, {-0.5f, 0.6f, -0.4f, 0.2f}},
    {"typed_routes", TypedRoutes},
    {"rhythm", Rhythm, Quality::Factor2, 3, true},
    {"unison_routes", UnisonRoutes, Quality::Factor2, 3, false, {0.7f, 0.2f, 0.0f, 0.3f}},
};

RhythmLaneValues Lanes(float first, float second)
{
    RhythmLaneValues lanes;
    lanes.active[0] = lanes.active[1] = true;
    lanes.value[0] = first;
    lanes.value[1] = second;
    return lanes;
}

Stereo RenderCase(const GoldenCase& c)
{
    const auto engine = MakeEngine(c.patch(), kRate, 512, c.quality);
    engine->SetController(1, 0.6f);
    if (c.rhythmLanes)
        engine->SetRhythmValues(Lanes(1.0f, 0.4f));
    std::vector<std::uint32_t> ids;
    for (int n = 0; n < c.notes; ++n)
        ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(60 + 4 * n - 12 * (n / 3)),
                                     0.5f + 0.06f * static_cast<float>(n), c.expression));
    Stereo out = Render(*engine, kFirstRelease, kBlock);
    const auto append = [&out](const Stereo& more) {
        out.left.insert(out.left.end(), more.left.begin(), more.left.end());
        out.right.insert(out.right.end(), more.right.begin(), more.right.end());
    };
    engine->NoteOff(ids.front());
    if (c.rhythmLanes)
        engine->SetRhythmValues(Lanes(0.2f, 1.0f));
    append(Render(*engine, kOtherReleases - kFirstRelease, kBlock));
    for (std::size_t n = 1; n < ids.size(); ++n)
        engine->NoteOff(ids[n]);
    append(Render(*engine, kSamples - kOtherReleases, kBlock));
    return out;
}

std::vector<float> Strided(const std::vector<float>& x)
{
    std::vector<float> kept;
    for (std::size_t i = 0; i < x.size(); i += kStride)
        kept.push_back(x[i]);
    return kept;
}

// One line per case and channel: "<case> <L|R> v0 v1 ...", numbers in shortest round-trip form.
using GoldenData = std::map<std::string, std::vector<float>>;

std::string Key(const char* name, char channel) { return std::string(name) + ' ' + channel; }

GoldenData ReadData()
{
    GoldenData data;
    std::ifstream in(kDataFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name, channel, number;
        words >> name >> channel;
        std::vector<float>& values = data[name + ' ' + channel];
        while (words >> number) {
            float v = 0.0f;
            std::from_chars(number.data(), number.data() + number.size(), v);
            values.push_back(v);
        }
    }
    return data;
}

void WriteData()
{
    std::ofstream out(kDataFile);
    out << "# Golden engine renders: every " << kStride << "th sample of " << kSamples
        << " per channel. Written by GoldenRenderTest with KESTRUNE_REGENERATE_GOLDEN=1.\n";
    for (const GoldenCase& c : kCases) {
        const Stereo s = RenderCase(c);
        for (const auto& [channel, samples] : {std::pair{'L', &s.left}, std::pair{'R', &s.right}}) {
            out << c.name << ' ' << channel;
            for (float v : Strided(*samples)) {
                char text[32];
                const auto end = std::to_chars(text, text + sizeof text, v).ptr;
                out << ' ' << std::string_view(text, static_cast<std::size_t>(end - text));
            }
            out << '\n';
        }
    }
}

bool Regenerating()
{
    const char* flag = std::getenv("KESTRUNE_REGENERATE_GOLDEN");
    return flag != nullptr && std::string(flag) == "1";
}

TEST(GoldenRender, RegenerateOnRequest)
{
    if (!Regenerating())
        GTEST_SKIP() << "set KESTRUNE_REGENERATE_GOLDEN=1 to rewrite " << kDataFile;
    WriteData();
}

// One test per case, so that the cases render in parallel.
class GoldenRenderCase : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRenderCase, MatchesItsStoredRender)
{
    if (Regenerating())
        GTEST_SKIP() << "regenerating";
    const GoldenCase& c = GetParam();
    const GoldenData data = ReadData();
    ASSERT_FALSE(data.empty()) << "no golden data in " << kDataFile;
    const Stereo s = RenderCase(c);
    EXPECT_GT(Peak(s.left), 1e-3f) << c.name << " is silent";
    for (const auto& [channel, samples] : {std::pair{'L', &s.left}, std::pair{'R', &s.right}}) {
        const auto stored = data.find(Key(c.name, channel));
        ASSERT_NE(stored, data.end()) << c.name << ' ' << channel << " missing from " << kDataFile;
        const std::vector<float> rendered = Strided(*samples);
        ASSERT_EQ(rendered.size(), stored->second.size()) << c.name << ' ' << channel;
        const float tolerance = kRelativeTolerance * Peak(stored->second);
        float worst = 0.0f;
        std::size_t at = 0;
        for (std::size_t i = 0; i < rendered.size(); ++i) {
            const float d = std::fabs(rendered[i] - stored->second[i]);
            if (!(d <= worst)) {
                worst = d;
                at = i * kStride;
            }
        }
        EXPECT_LE(worst, tolerance) << c.name << ' ' << channel << ": largest difference at sample " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRenderCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kestrune::dsp
