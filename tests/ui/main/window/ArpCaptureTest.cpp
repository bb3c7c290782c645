// Arp capture in a real window: the request and its timeout, refusals, the conversion of a
// capture into the step sequence and the replace menu.
#include "model/RhythmLanes.h"
#include "tests/ui/main/window/QuietWindow.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;
using testing::TestWindow;

// Runs the conversion of captured arp steps into the step sequence inside a real main window,
// moving time forward with Tick. PrepareSound must come first, since it loads the note lane whose
// id Capture then copies. StartArpCapture covers the request side, while FinishArpConversion is
// handed a capture directly, so no audio is needed. A usable capture is converted at once when no
// sequence step is on; otherwise a menu asks first. Outcomes are read from the patch, the sound
// name and the status line.
constexpr std::uint64_t kLane = 2;

// The window's sound with a note lane in slot 2 and, when asked, one sequence step on.
void PrepareSound(MainComponent& main, bool stepOn, dsp::NoteDirection direction = dsp::NoteDirection::Up)
{
    io::PatchDocument document;
    document.patch = main.WorkingPatch();
    document.name = "Arp test";
    // All steps are switched off first, so step 5 alone decides whether the sound counts as having
    // a sequence.
    for (auto& step : document.patch.performance.step)
        step.enabled = false;
    document.patch.performance.step[5].enabled = stepOn;
    auto& lane = document.patch.rhythm[kLane];
    lane = dsp::RhythmLane{};
    lane.present = true;
    lane.notes = true;
    // A capture is tied to its lane by this id, not by the slot number, so a replaced lane can be
    // noticed.
    lane.id = 41;
    lane.note_direction = direction;
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(main.LoadDocumentIntoSession(std::move(document), juce::File()));
}

dsp::ArpCapture Capture(const MainComponent& main, std::uint64_t count)
{
    dsp::ArpCapture capture;
    capture.lane_id = main.WorkingPatch().rhythm[kLane].id;
    capture.count = count;
    capture.cycle_length = count;
    capture.root = 60;
    // The notes cycle through 55 to 61, so with root 60 the offsets run from -5 to 1.
    for (std::uint64_t i = 0; i < count; ++i)
        capture.steps[i] = {true, static_cast<std::uint8_t>(55 + i % 7), 90};
    return capture;
}

TEST(ArpCapture, ConvertsACaptureIntoTheSequence)
{
    struct Row {
        std::uint64_t count;
        int bars;
    };
    // Bars hold 16 steps and are rounded up: 16 steps fit one bar, 17 and 20 need two, and 128
    // fill eight.
    for (const Row row : {Row{20, 2}, {16, 1}, {17, 2}, {128, 8}}) {
        SCOPED_TRACE(row.count);
        QuietWindow window;
        auto& main = window.Main();
        PrepareSound(main, false);
        const dsp::ArpCapture capture = Capture(main, row.count);
        main.FinishArpConversion(kLane, capture, false);

        const auto& perf = main.WorkingPatch().performance;
        EXPECT_EQ(perf.bars, row.bars);
        EXPECT_EQ(perf.sequence_length, row.count);
        EXPECT_EQ(perf.step[0].note, -5) << "note 55 over root 60";
        // The last captured step must be on too, which would catch a conversion that stops one
        // short.
        EXPECT_TRUE(perf.step[row.count - 1].enabled);
        EXPECT_EQ(perf.mode, dsp::PerformanceMode::Sequence);
        // The lane's notes are switched off, so the lane and the new sequence do not both play
        // them.
        EXPECT_FALSE(main.WorkingPatch().rhythm[kLane].notes);
        EXPECT_EQ(main.SoundName(), "ARP " + juce::String(capture.lane_id) + " / CAPTURED");
        const juce::String status = "CAPTURED " + juce::String(static_cast<int>(row.count))
                                    + " PLAYED STEPS / ARP CONTROL OUTPUTS KEPT";
        EXPECT_EQ(main.StatusText(), status);
        // The text is still there after 240 ticks and gone after one more, which pins the hold
        // from both sides.
        window.Tick(240);
        EXPECT_EQ(main.StatusText(), status) << "held for 240 ticks";
        window.Tick();
        EXPECT_NE(main.StatusText(), status);
    }
}

TEST(ArpCapture, RefusalsLeaveTheSoundAndHold150)
{
    struct Row {
        const char* name;
        void (*change)(dsp::ArpCapture&);
    };
    // Each row spoils one thing in an otherwise usable capture of 16 steps. Raising lane_id from
    // 41 to 42 makes it belong to a lane that is no longer in the slot.
    const Row rows[] = {
        {"no step on", [](dsp::ArpCapture& c) { for (auto& s : c.steps) s.on = false; }},
        {"the lane was replaced", [](dsp::ArpCapture& c) { c.lane_id += 1; }},
        {"nothing captured", [](dsp::ArpCapture& c) { c.count = 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuietWindow window;
        auto& main = window.Main();
        PrepareSound(main, false);
        // The copy is taken after the sound is loaded and before the conversion, so the comparison
        // shows what the refusal itself did.
        const auto before = std::make_unique<dsp::Patch>(main.WorkingPatch());
        const juce::String name = main.SoundName();
        dsp::ArpCapture capture = Capture(main, 16);
        row.change(capture);
        main.FinishArpConversion(kLane, capture, false);
        EXPECT_EQ(main.StatusText(), "NO ARP NOTES CAPTURED / PLAY OR LATCH A CHORD FIRST");
        EXPECT_EQ(std::memcmp(&main.WorkingPatch().performance, &before->performance, sizeof before->performance), 0);
        EXPECT_EQ(main.SoundName(), name);
        window.Tick(150);
        EXPECT_EQ(main.StatusText(), "NO ARP NOTES CAPTURED / PLAY OR LATCH A CHORD FIRST");
    }

    QuietWindow window;
    auto& main = window.Main();
    PrepareSound(main, false, dsp::NoteDirection::ChordRepeat);
    // Chord repeat is refused when the capture is requested, before anything becomes pending,
    // because the sequencer plays one note at a time.
    main.StartArpCapture(kLane);
    EXPECT_FALSE(main.ArpCapturePending()) << "nothing is asked of the audio side";
    EXPECT_EQ(main.StatusText(), "CHORD REPEAT CANNOT CONVERT TO THE MONOPHONIC SEQUENCER");
    window.Tick(150);
    EXPECT_EQ(main.StatusText(), "CHORD REPEAT CANNOT CONVERT TO THE MONOPHONIC SEQUENCER");
}

// Without running audio nobody answers: the request gives up after 90 ticks.
TEST(ArpCapture, ARequestWithoutAudioTimesOut)
{
    QuietWindow window;
    auto& main = window.Main();
    PrepareSound(main, false);
    // An index past the last lane is turned away without starting a request.
    main.StartArpCapture(32);
    EXPECT_FALSE(main.ArpCapturePending()) << "lane 32 is past the end";

    main.StartArpCapture(kLane);
    EXPECT_TRUE(main.ArpCapturePending());
    EXPECT_EQ(main.StatusText(), "CAPTURING RECENT ARP OUTPUT...");
    // After 89 ticks the request is still open; the next tick is the 90th and ends it.
    window.Tick(89);
    EXPECT_TRUE(main.ArpCapturePending());
    EXPECT_EQ(main.StatusText(), "CAPTURING RECENT ARP OUTPUT...");
    window.Tick();
    EXPECT_FALSE(main.ArpCapturePending());
    EXPECT_EQ(main.StatusText(), "CAPTURE / AUDIO IS STOPPED; START PLAYBACK AND TRY AGAIN");
    // Set inside a tick, the hold counts that tick as its first.
    window.Tick(149);
    EXPECT_EQ(main.StatusText(), "CAPTURE / AUDIO IS STOPPED; START PLAYBACK AND TRY AGAIN");
    window.Tick();
    // Once the hold runs out, the status line falls back to its regular output text.
    EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
}

TEST(ArpCapture, AnExistingSequenceIsReplacedOnlyWhenConfirmed)
{
    struct Row {
        const char* name;
        std::optional<int> answer; // nullopt dismisses the menu
        bool replaced;
    };
    for (const Row row : {Row{"replace", 1, true}, Row{"keep", 2, false}, Row{"dismissed", std::nullopt, false}}) {
        SCOPED_TRACE(row.name);
        QuietWindow window;
        auto& main = window.Main();
        PrepareSound(main, true);
        // The status is read after a tick and before the conversion, to have a text to compare
        // with when the sequence is kept.
        window.Tick();
        const juce::String status = main.StatusText();
        if (row.answer)
            window.services.menuAnswers.push_back(*row.answer);
        main.FinishArpConversion(kLane, Capture(main, 20), false);
        // The menu is answered asynchronously, so the message loop has to run before the result
        // can be checked.
        testing::PumpMessages(20);

        ASSERT_EQ(window.services.menusShown.size(), 1u);
        const auto& menu = window.services.menusShown[0];
        ASSERT_EQ(menu.size(), 3u);
        EXPECT_TRUE(menu[0].sectionHeader);
        EXPECT_EQ(menu[0].text, "Captured 20 steps");
        EXPECT_EQ(menu[1].text, "Replace current sequence");
        EXPECT_EQ(menu[2].text, "Cancel / keep current sequence");
        // A kept sequence still has length 0 although step 5 is on, so it is the enabled step and
        // not the length that brings up the menu.
        EXPECT_EQ(main.WorkingPatch().performance.sequence_length, row.replaced ? 20 : 0);
        // The lane keeps its notes unless the sequence was really replaced, so a refusal does not
        // silence the arp.
        EXPECT_EQ(main.WorkingPatch().rhythm[kLane].notes, !row.replaced);
        if (!row.replaced) {
            EXPECT_EQ(main.StatusText(), status) << "the status line is left alone";
        }
    }
}

TEST(ArpCapture, AConfirmationAfterTheWindowClosedDoesNothing)
{
    // Owned through a pointer so that reset can destroy the window in the middle of the test.
    auto window = std::make_unique<TestWindow>();
    auto& main = window->Main();
    // With a step on, the conversion has to ask before it replaces the sequence.
    PrepareSound(main, true);
    std::function<void(int)> answer;
    struct Holding : testing::ScriptedUiServices {
        std::function<void(int)>* held = nullptr;
        void ShowMenuAsync(const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void(int)> done) override
        {
            *held = std::move(done);
        }
    } holding;
    holding.held = &answer;
    main.FinishArpConversion(kLane, Capture(main, 20), false);
    ASSERT_TRUE(answer);
    window.reset();
    answer(1); // must not reach the destroyed window
    SUCCEED();
}

} // namespace
} // namespace kestrune::desktop
