// MIDI learn from controllers that pass through a real host block.
#include "ui/main/MidiLearn.h"

#include "host/KestruneAudio.h"
#include "model/ControlTable.h"
#include "model/MidiCcRoute.h"
#include "model/ModulationRouteUse.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kestrune::desktop {
namespace {

// Returns the lowest id whose modulatable flag equals the argument, so it also finds a control
// that cannot be learned. Without a match it records a failure and returns 0.
dsp::ControlId FirstControl(bool modulatable)
{
    for (int c = 0; c < dsp::kControlCount; ++c)
        if (const auto* d = dsp::FindControlDescriptor(static_cast<dsp::ControlId>(c)); d && d->modulatable == modulatable)
            return static_cast<dsp::ControlId>(c);
    ADD_FAILURE();
    return 0;
}

// Runs the audio side as a plugin host would. It is prepared for 48 kHz and 256 samples before any
// block, MoveController sends blocks of that same size, and it is stopped before its members go
// away.
class HostedAudio {
public:
    HostedAudio() : audio_(std::make_unique<KestruneAudio>(keyboard_, true)) { audio_->Prepare(48000.0, 256); }
    ~HostedAudio() { audio_->Stop(); }

    // One host block carrying a controller message; returns what the audio side reports.
    LearnedController MoveController(int controller, int value)
    {
        std::vector<float> left(256), right(256);
        float* channels[] = {left.data(), right.data()};
        juce::MidiBuffer midi;
        // Sent on channel 1 at sample 10, which must stay below the block's 256 samples.
        midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, value), 10);
        audio_->ProcessHostBlock(channels, 2, 256, &midi, HostBlockInfo{});
        return audio_->GetLearnedController();
    }
    LearnedController Current() const { return audio_->GetLearnedController(); }

private:
    // Must stay declared before audio_, whose constructor takes it: members are built in this
    // order and destroyed in reverse, so the keyboard state outlives its user.
    juce::MidiKeyboardState keyboard_;
    std::unique_ptr<KestruneAudio> audio_;
};

TEST(MidiLearn, ArmingNeedsAModulatableControl)
{
    MidiLearnState state;
    const auto fixed = FirstControl(false);
    // A refused control gives a message with hold 90 and arms nothing. The same holds for
    // kNoControl, which has no name to show.
    EXPECT_EQ(ArmMidiLearn(state, fixed, 5), (StatusReport{"THIS CONTROL CANNOT BE MIDI-LEARNED", 90}));
    EXPECT_EQ(ArmMidiLearn(state, dsp::kNoControl, 5).text, "THIS CONTROL CANNOT BE MIDI-LEARNED");
    EXPECT_FALSE(state.Armed());
    const auto id = FirstControl(true);
    const auto status = ArmMidiLearn(state, id, 5);
    EXPECT_EQ(status.text, juce::String("MIDI LEARN / MOVE A CC FOR ") + dsp::FindControlDescriptor(id)->name);
    EXPECT_EQ(status.hold, 0);
    EXPECT_EQ(state.target, id);
    // The baseline is the controller counter at the moment of arming. Polling compares against it,
    // so a controller moved before arming is not learned.
    EXPECT_EQ(state.baseline, 5u);
    // Arming a control that cannot be learned leaves the armed one alone.
    ArmMidiLearn(state, fixed, 9);
    EXPECT_EQ(state.target, id);
    EXPECT_EQ(state.baseline, 5u);
}

TEST(MidiLearn, ControllerFromAHostBlockMapsTheArmedControl)
{
    HostedAudio host;
    dsp::Patch patch{};
    MidiLearnState state;
    const auto id = FirstControl(true);
    // Arming with the host's present counter makes the next poll Idle, since no controller has
    // arrived since.
    ArmMidiLearn(state, id, host.Current().counter);
    EXPECT_EQ(PollMidiLearn(state, host.Current().counter, host.Current().controller), MidiLearnPoll::Idle);

    // Channel-mode controllers keep learn armed.
    auto seen = host.MoveController(121, 0);
    // Both outcomes are allowed, depending on whether the audio side reports controller 121 at
    // all. If it does, the poll sees a number of 120 or more and ignores it; if not, the counter
    // is unchanged and the poll is Idle. Learn stays armed either way.
    EXPECT_EQ(PollMidiLearn(state, seen.counter, seen.controller), seen.controller >= 120 ? MidiLearnPoll::Ignored
                                                                                           : MidiLearnPoll::Idle);
    EXPECT_TRUE(state.Armed());

    seen = host.MoveController(74, 64);
    ASSERT_EQ(seen.controller, 74);
    ASSERT_EQ(PollMidiLearn(state, seen.counter, seen.controller), MidiLearnPoll::Learn);
    // One movement is reported once: a second poll with the same counter is Idle, even though the
    // mapping is completed only afterwards.
    EXPECT_EQ(PollMidiLearn(state, seen.counter, seen.controller), MidiLearnPoll::Idle);
    const auto result = CompleteMidiLearn(state, patch, seen.controller);
    EXPECT_TRUE(result.mapped);
    EXPECT_EQ(result.status, (StatusReport{"MIDI CC 74 > MAPPED", 75}));
    EXPECT_FALSE(state.Armed());
    // Counts the routes in use that lead to the control, so a second route made for the same
    // movement would fail as well as a missing one.
    int routes = 0;
    for (const auto& route : patch.mod.route)
        if (dsp::IsModulationRouteInUse(route) && route.destination == id) {
            ++routes;
            EXPECT_EQ(route.source, dsp::ModSourceKind::MidiCc);
            EXPECT_EQ(route.cc, 74);
        }
    EXPECT_EQ(routes, 1);
}

TEST(MidiLearn, NoFreeRouteDisarmsAndReportsWithoutChangingThePatch)
{
    dsp::Patch patch{};
    // Marking all routes as random_locked is enough to leave none free, without filling them with
    // assignments.
    for (auto& route : patch.mod.route)
        route.random_locked = true;
    const auto before = patch;
    MidiLearnState state;
    ArmMidiLearn(state, FirstControl(true), 0);
    // No host is needed here: counter 1 differs from the baseline 0 that was armed, which makes
    // the poll report Learn.
    ASSERT_EQ(PollMidiLearn(state, 1, 74), MidiLearnPoll::Learn);
    const auto result = CompleteMidiLearn(state, patch, 74);
    EXPECT_FALSE(result.mapped);
    EXPECT_EQ(result.status, (StatusReport{"MIDI LEARN / ALL ROUTES IN USE. REMOVE AN ASSIGNMENT FIRST.", 150}));
    // A failed mapping ends learn too; it does not stay armed for the next controller.
    EXPECT_FALSE(state.Armed());
    // Comparing the bytes of the whole patch covers its other fields as well as the routes.
    EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
}

} // namespace
} // namespace kestrune::desktop
