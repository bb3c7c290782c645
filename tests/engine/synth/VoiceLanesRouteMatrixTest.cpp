// Random route matrices over every source, mode, curve and expression kind, onto any control,
// on classic, hybrid and FM voices: the lanes must render them as each voice's own renderer does.
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>

namespace kestrune::dsp {
namespace {
using namespace engine_test;

// The spellings differ in letter case, in decimals without a leading zero, and in durations given
// in beats, s and ms, so the compiler's parsing of these forms is used as well as the lanes.
const char* const kExpressions[] = {
    "x*0.5+velocity*0.2", "lfo1*env", "sine(input,beats(1))*0.5", "rampUp(0.5,2s)", "rampDown(0.5,2s)",
    "ENV(0.2,0.2,0.6,0.2,1s,rampDown(1))", "cc*random", "pow(key,2)+tanh(pressure)", "sent(1)*2", "sent(3)+lfo2",
    "CurveUp(.5,beats(2),-.5)+oscillate(0.25,750ms)", "oscillate(0.5,1s)", "loop(1s, rampUp(1,500ms))",
    "stepUp(1,300ms)", "clamp(x*2,0,1)", "timbre*0.5+lfo2", "curveDown(1,1s,0.3)", "exp2(lfo1)-1",
};

// The patch depends on the seed and the control list alone, so the seed traced by a failing run
// rebuilds it. Every draw comes from one generator in sequence: adding, removing or reordering one
// changes all that follow. mt19937 gives the same numbers everywhere, but
// uniform_real_distribution may differ between standard libraries.
Patch RandomRoutes(int seed, const std::vector<ControlId>& controls)
{
    std::mt19937 rng(1234u + static_cast<unsigned>(seed));
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    Patch p;
    p.mod.lfo[0].rate = uniform(0.1f, 8.0f);
    p.mod.lfo[1].rate = uniform(0.1f, 8.0f);
    p.mod.lfo[0].shape = static_cast<LfoShape>(rng() % 4);
    const Architecture kinds[] = {Architecture::Subtractive, Architecture::Subtractive, Architecture::Hybrid,
                                  Architecture::Fm};
    // Over the test's 40 seeds this gives 20 classic, 10 hybrid and 10 FM patches.
    p.architecture = kinds[seed % 4];
    for (ModulationRoute& route : p.mod.route) {
        if (rng() % 5 == 0)
            continue;
        route.enabled = true;
        route.source = static_cast<ModSourceKind>(rng() % 10);
        // About a third of the routes land on ids 0 to 15, where several often share one control;
        // the rest spread over the listed controls, which must not be empty because its size is
        // the modulus.
        route.destination = rng() % 3 == 0 ? static_cast<ControlId>(rng() % 16) : controls[rng() % controls.size()];
        route.mode = static_cast<ModMode>(rng() % 3);
        route.curve = static_cast<ModCurve>(rng() % 4);
        route.cc = static_cast<std::uint8_t>(rng() % 4);
        route.depth = uniform(-1.0f, 1.0f);
        route.bias = rng() % 3 == 0 ? uniform(-0.3f, 0.3f) : 0.0f;
        route.slew = rng() % 3 == 0 ? uniform(0.0f, 0.2f) : 0.0f;
        if (route.source == ModSourceKind::Expression)
            route.expression = CompileExpression(kExpressions[rng() % std::size(kExpressions)]).program;
    }
    return p;
}

// Six notes with their own expression, controllers that move between blocks, odd blocks and
// half the notes released part-way.
Stereo Play(const Patch& patch, bool lanes)
{
    // Eight voices for six notes: no note is stolen here.
    auto engine = MakeEngine(WithVoiceLimit(patch, 8));
    engine->SetVoiceLanes(lanes);
    engine->SetController(0, 0.3f);
    engine->SetController(1, 0.7f);
    std::uint32_t ids[6];
    for (int n = 0; n < 6; ++n)
        ids[n] = engine->NoteOn(static_cast<std::uint8_t>(48 + 5 * n), 0.3f + 0.1f * n,
                                NoteExpression{0.0f, 0.2f * n, 0.3f - 0.1f * n, 0.0f});
    Stereo all;
    for (int b = 0; b < 10; ++b) {
        // 97 does not divide 4096, so block ends fall at uneven places in the odd passes.
        const Stereo s = Render(*engine, 4096, b % 2 == 0 ? 256 : 97);
        all.left.insert(all.left.end(), s.left.begin(), s.left.end());
        all.right.insert(all.right.end(), s.right.begin(), s.right.end());
        engine->SetController(1, 0.1f * static_cast<float>(b % 5));
        // Notes 0, 2 and 4 are released after the seventh pass, so the last three mix released and
        // held voices.
        if (b == 6)
            for (int n = 0; n < 6; n += 2)
                engine->NoteOff(ids[n]);
    }
    return all;
}

// Compares bits, so 0.0 and -0.0 differ while identical NaNs match. Returns a.size() when nothing
// differs; b must be at least as long as a.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    std::size_t i = 0;
    while (i < a.size() && std::memcmp(&a[i], &b[i], sizeof(float)) == 0)
        ++i;
    return i;
}

TEST(VoiceLanes, RandomRouteMatricesRenderTheSameWithAndWithoutLanes)
{
    std::vector<ControlId> controls;
    for (int c = 0; c < kControlCount; ++c)
        if (FindControlDescriptor(static_cast<ControlId>(c)) != nullptr)
            controls.push_back(static_cast<ControlId>(c));
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        const Patch patch = RandomRoutes(seed, controls);
        const Stereo lanes = Play(patch, true);
        const Stereo own = Play(patch, false);
        // On failure the left value printed is the index of the first differing sample.
        EXPECT_EQ(FirstDifference(lanes.left, own.left), own.left.size());
        EXPECT_EQ(FirstDifference(lanes.right, own.right), own.right.size());
    }
}

} // namespace
} // namespace kestrune::dsp
