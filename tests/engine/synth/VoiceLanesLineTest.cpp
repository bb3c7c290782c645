// The voice lanes keep each group's decimator histories in the group's line from block to block
// while the group keeps its members in the same lanes. These scripts move voices between groups
// and lanes between blocks (kills, steals, new notes in freed voices), switch the lanes off and
// on mid-note (each voice's own renderer then goes on from the history the line held) and mix
// mono and panned voices (a group whose line turns mono and back); the output must be the same
// bit for bit as with the lanes off.
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

enum class Step { NoteOn, Kill, Lanes, NoLanes };

struct Event {
    std::size_t at; // output sample before which the event happens
    Step step;
    int note = 60; // NoteOn: the note, Kill: index of the started note
    float pan = 0.0f;
};

// Six held notes, a kill that moves the later voices down a lane, a note that takes the freed
// voice, the lanes off for a while and on again, more notes than voices (steals when the patch
// has fewer than 16), a panned note among centred ones.
const Event kScript[] = {
    {0, Step::NoteOn, 48},   {0, Step::NoteOn, 52},    {16, Step::NoteOn, 55, -0.6f},
    {16, Step::NoteOn, 59},  {32, Step::NoteOn, 62},   {48, Step::NoteOn, 65, 0.8f},
    {400, Step::Kill, 1},    {650, Step::NoteOn, 67},  {900, Step::NoLanes},
    {1040, Step::Lanes},     {1300, Step::NoteOn, 71}, {1316, Step::NoteOn, 74, 0.3f},
    {1500, Step::NoLanes},   {1501, Step::Lanes},      {1700, Step::Kill, 0},
    {1900, Step::NoteOn, 45, -1.0f},
};
constexpr std::size_t kLength = 3000;

Patch Sends(Patch p)
{
    p.fx.delay_mix = 0.3f;
    p.fx.reverb_mix = 0.3f;
    return p;
}

Patch Classic() { return Sends(WithVoiceLimit(Patch{}, 16)); }
Patch ClassicFew() { return Sends(WithVoiceLimit(Patch{}, 5)); }
Patch ClassicOneSend()
{
    Patch p = Classic();
    p.mix.engine[kSlotSubtractive].reverb_send_enabled = false;
    return p;
}
Patch Hybrid()
{
    Patch p = Classic();
    p.architecture = Architecture::Hybrid;
    p.hybrid.wavetable = 0.4f;
    p.add.partials = 24;
    return p;
}
Patch HybridFew() { return WithVoiceLimit(Hybrid(), 5); }

struct LineCase {
    const char* name;
    Patch (*patch)();
    Quality quality;
    std::size_t block;
};

Stereo Play(const LineCase& c, bool lanes)
{
    const auto engine = MakeEngine(c.patch(), kRate, c.block, c.quality);
    engine->SetVoiceLanes(lanes);
    std::vector<std::uint32_t> ids;
    Stereo all{std::vector<float>(kLength, 0.0f), std::vector<float>(kLength, 0.0f)};
    std::size_t next = 0;
    for (std::size_t done = 0; done < kLength;) {
        for (; next < std::size(kScript) && kScript[next].at <= done; ++next) {
            const Event& e = kScript[next];
            switch (e.step) {
            case Step::NoteOn: {
                NoteExpression expression;
                expression.pan = e.pan;
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(e.note), 0.8f, expression));
                break;
            }
            case Step::Kill: engine->KillNote(ids.at(static_cast<std::size_t>(e.note))); break;
            case Step::Lanes: engine->SetVoiceLanes(lanes); break;
            case Step::NoLanes: engine->SetVoiceLanes(false); break;
            }
        }
        std::size_t n = std::min(c.block, kLength - done);
        if (next < std::size(kScript))
            n = std::min(n, kScript[next].at - done);
        engine->Render({all.left.data() + done, n, all.right.data() + done, n});
        done += n;
    }
    return all;
}

bool SameBits(const std::vector<float>& x, const std::vector<float>& y)
{
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
}

TEST(VoiceLanesLine, HistoriesKeptAcrossBlocksRenderTheSameAsWithoutLanes)
{
    const LineCase cases[] = {
        {"classic 2x, blocks of 16", Classic, Quality::Factor2, 16},
        {"classic 1x, odd blocks", Classic, Quality::Factor1, 37},
        {"classic 4x, steals", ClassicFew, Quality::Factor4, 64},
        {"classic one send", ClassicOneSend, Quality::Factor2, 50},
        {"hybrid 2x, blocks of 16", Hybrid, Quality::Factor2, 16},
        {"hybrid 4x, steals, odd blocks", HybridFew, Quality::Factor4, 41},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Stereo lanes = Play(c, true);
        const Stereo own = Play(c, false);
        EXPECT_GT(Peak(lanes.left), 0.01f);
        EXPECT_TRUE(SameBits(lanes.left, own.left));
        EXPECT_TRUE(SameBits(lanes.right, own.right));
    }
}

} // namespace
} // namespace kestrune::dsp
