// Pitch bend with the bend-range registered parameter, and pressure reaching the right voices.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrune::desktop::test {
namespace {

constexpr int kNote = 60;
const double kNoteHz = 440.0 * std::pow(2.0, (kNote - 69) / 12.0);

// Renders a while after the messages (the bend glides in 2.5 ms) and measures the pitch.
double SemitonesAfter(HostedAudio& host, const std::vector<TimedMessage>& midi)
{
    // The messages take effect in the first block, and two more pass unmeasured: three blocks of
    // 512 samples are 32 ms, so the glide is over before sampling starts.
    host.Block(midi);
    host.Blocks(2);
    // Twelve blocks make 6144 samples, 128 ms or about 33 periods of the unbent note. Each block
    // has to be copied out at once, because the next one replaces the channel buffers.
    std::vector<float> samples;
    for (int b = 0; b < 12; ++b) {
        host.Block();
        samples.insert(samples.end(), host.Channel(0).begin(), host.Channel(0).end());
    }
    // A silent or constant signal measures as 0 Hz, whose logarithm is minus infinity, so a lost
    // note fails the comparison instead of passing for an unbent one.
    return 12.0 * std::log2(MeasureFrequencyHz(samples, kRate) / kNoteHz);
}

// Controllers 101 and 100 at zero select registered parameter 0, the bend range. Data entry on the
// same channel then sets it: controller 6 in semitones, controller 38 in cents.
std::vector<TimedMessage> SelectBendRange(int channel)
{
    return {Controller(channel, 101, 0), Controller(channel, 100, 0)};
}

// The rows share one host and one held note and run in order, so each expected value includes the
// wheel position and range left by the rows before it. Moving a row changes what the later ones
// should give.
TEST(ChannelExpression, BendRangeRegisteredParameterWheelAndReset)
{
    struct Case {
        const char* what;
        std::vector<TimedMessage> midi;
        double semitones;
    };
    std::vector<TimedMessage> range = SelectBendRange(1);
    range.push_back(Controller(1, 6, 12));
    range.push_back(Controller(1, 38, 50));
    std::vector<TimedMessage> deselectThenEntry = SelectBendRange(1);
    // Controller 99 belongs to the non-registered parameters and ends the selection made just
    // before. If the entry of 3 still reached the range, the raised wheel would no longer read
    // 12.5.
    deselectThenEntry.push_back(Controller(1, 99, 0));
    deselectThenEntry.push_back(Controller(1, 6, 3));
    const Case cases[] = {
        {"no bend", {}, 0.0},
        {"full up at the default range", {PitchWheel(1, 16383)}, 2.0},
        {"full down", {PitchWheel(1, 0)}, -2.0},
        {"range 12 semitones 50 cents", range, -12.5}, // the wheel is still full down
        {"full up", {PitchWheel(1, 16383)}, 12.5},
        {"reset all controllers centres the wheel", {Controller(1, 121, 0)}, 0.0},
        {"and keeps the range", {PitchWheel(1, 16383)}, 12.5},
        {"an NRPN select deselects: data entry changes nothing", deselectThenEntry, 12.5},
        {"another channel's wheel", {PitchWheel(2, 0)}, 12.5},
    };
    HostedAudio host;
    host.Block({NoteOn(1, kNote, 100)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(SemitonesAfter(host, c.midi), c.semitones, 0.02);
    }
}

TEST(ChannelExpression, DataEntryIsLearnableUnlessTheBendRangeIsSelected)
{
    HostedAudio host;
    // The counter is compared with its value at the start, so the test does not depend on where
    // counting begins.
    const std::uint64_t before = host.audio().GetLearnedController().counter;
    host.Block({Controller(1, 6, 3)});
    LearnedController learned = host.audio().GetLearnedController();
    EXPECT_EQ(learned.counter, before + 1);
    EXPECT_EQ(learned.controller, 6);

    // With the range selected, controller 6 sets the range and is not learned. The selecting
    // controllers and the channel mode messages from 120 up must not be learned either, so the
    // whole block leaves the counter alone.
    std::vector<TimedMessage> entry = SelectBendRange(1);
    entry.push_back(Controller(1, 6, 3));
    for (int cc : {98, 99, 100, 101, 120, 121, 123, 127})
        entry.push_back(Controller(1, cc, 0));
    host.Block(entry);
    EXPECT_EQ(host.audio().GetLearnedController().counter, before + 1);

    // An ordinary controller afterwards shows that learning still works and that the block above
    // added nothing.
    host.Block({Controller(1, 7, 90)});
    learned = host.audio().GetLearnedController();
    EXPECT_EQ(learned.counter, before + 2);
    EXPECT_EQ(learned.controller, 7);
}

TEST(ChannelExpression, TheDefaultBendRangeReachesEveryChannelAtTheNextBlock)
{
    HostedAudio host;
    // The wheel is raised before the range changes, so the sounding note has to move from 2 to 7
    // semitones without any further MIDI.
    host.Block({NoteOn(3, kNote, 100), PitchWheel(3, 16383)});
    host.audio().SetPitchBendRange(7);
    EXPECT_NEAR(SemitonesAfter(host, {}), 7.0, 0.02);
    EXPECT_EQ(host.audio().GetPitchBendRange(), 7);
    // Values above the limit are clamped, not refused: 200 reads back as 96.
    host.audio().SetPitchBendRange(200);
    EXPECT_EQ(host.audio().GetPitchBendRange(), 96);
}

// The newest voice's smoothed pressure, as the editors see it.
float NewestVoicePressure(HostedAudio& host)
{
    // The snapshot takes two calls with a block between them: the first places the request and its
    // result is ignored, the second must deliver.
    dsp::VisualSnapshot snapshot;
    host.audio().TakeVisualSnapshot(snapshot); // asks for one at the end of the next block
    host.Block();
    EXPECT_TRUE(host.audio().TakeVisualSnapshot(snapshot));
    EXPECT_TRUE(snapshot.has_voice);
    return snapshot.voice_inputs.pressure;
}

// Pressure on `other` leaves the newest voice alone; pressure on `own` reaches it.
void ExpectPressureOnlyFrom(HostedAudio& host, int own, int other)
{
    // The other channel has to come first. Pressure is never lowered again here, so pressing the
    // own channel first would leave the voice near 1 and fail the check for silence.
    host.Block({ChannelPressure(other, 127)});
    host.Blocks(3);
    EXPECT_LT(NewestVoicePressure(host), 0.01f);
    host.Block({ChannelPressure(own, 127)});
    host.Blocks(3);
    EXPECT_GT(NewestVoicePressure(host), 0.95f);
}

// Chord and rhythm voices follow channel 1, while a plain key follows the channel it was played
// on. Each part has its own host, so no pressure carries over.
TEST(ChannelExpression, ChannelOnePressureReachesChordAndRhythmVoices)
{
    {
        SCOPED_TRACE("chord voices");
        HostedAudio host;
        dsp::KeyboardChord chord;
        chord.notes[0] = 62;
        chord.count = 1;
        host.audio().SendChord(chord);
        host.Block();
        ExpectPressureOnlyFrom(host, 1, 2);
    }
    {
        SCOPED_TRACE("rhythm voices");
        dsp::Patch patch = SinePatch();
        patch.rhythm[0].present = true;
        patch.rhythm[0].rate = 1; // one step a beat: the first note lasts all test long
        HostedAudio host(patch);
        host.Block({NoteOn(2, 62, 100)}); // the lane plays the key with channel 1's expression
        ExpectPressureOnlyFrom(host, 1, 2);
    }
    {
        SCOPED_TRACE("a channel 2 key");
        HostedAudio host;
        host.Block({NoteOn(2, 62, 100)});
        ExpectPressureOnlyFrom(host, 2, 1);
    }
}

} // namespace
} // namespace kestrune::desktop::test
