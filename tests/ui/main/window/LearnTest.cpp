// Sound learning in a real window: real WAV files made with sox, the real learn executor, and
// the timer ticked while the job runs.
#include "io/jobs/Executors.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/SawWav.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>

namespace kestrune::desktop {
namespace {

using testing::MakeWav;
using testing::QuietWindow;
using Clock = std::chrono::steady_clock;

constexpr auto kLearnTimeLimit = std::chrono::seconds(120);
// How long a stopped learn may keep the executor's worker busy.
constexpr auto kStopLatency = std::chrono::milliseconds(2000); // a whole learn takes seconds

// Ticks the window, 30 ms of fake clock and about 10 ms of real time each, until the drop zone
// stops learning or the time limit passes. False on the time limit.
bool TickUntilLearned(QuietWindow& window)
{
    const auto end = Clock::now() + kLearnTimeLimit;
    while (window.Main().DropZone().IsLearning()) {
        if (Clock::now() > end)
            return false;
        window.Tick();
        testing::PumpMessages(10);
    }
    return true;
}

// How long the learn executor takes to run a job submitted now: the time its worker needs to
// finish whatever it still runs.
Clock::duration TimeUntilLearnExecutorIdle()
{
    const auto start = Clock::now();
    auto probe = jobs::LearnExecutor().Submit<int>([](std::stop_token) { return 1; });
    while (!probe.TryTake() && Clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Clock::now() - start;
}

TEST(MainWindowLearn, ADroppedWavStartsLearningUntilLEARNIsLeft)
{
    testing::TempDataFolder folder;
    const juce::File wav = MakeWav(folder.Folder(), "dropped.wav", 220.0, 1.0);
    QuietWindow window;
    auto& main = window.Main();

    main.filesDropped({wav.getFullPathName()}, 10, 10);
    EXPECT_TRUE(main.IsLearnMode());
    ASSERT_TRUE(main.DropZone().IsLearning());
    EXPECT_EQ(main.StatusText(), "LEARN / ANALYZING");

    // SAVE does nothing during the learn; OPEN still asks for a file.
    main.SavePatch();
    testing::PumpMessages(20);
    EXPECT_TRUE(window.services.fileRequests.empty());
    main.LoadPatch();
    testing::PumpMessages(20);
    ASSERT_EQ(window.services.fileRequests.size(), 1u);
    EXPECT_EQ(window.services.fileRequests[0].title, "Open Kestrune patch");

    main.SetLearnMode(false);
    EXPECT_FALSE(main.DropZone().IsLearning()) << "leaving LEARN cancels the job";
    main.SavePatch();
    testing::PumpMessages(20);
    EXPECT_EQ(window.services.fileRequests.size(), 2u) << "after the learn, SAVE asks again";
}

TEST(MainWindowLearn, ALearnedWavBecomesTheCurrentSound)
{
    testing::TempDataFolder folder;
    const juce::File wav = MakeWav(folder.Folder(), "saw-220.wav", 220.0, 1.0);
    QuietWindow window;
    auto& main = window.Main();
    main.SetLearnMode(true);
    main.BeginLearn(wav);

    EXPECT_TRUE(main.DropZone().IsLearning());
    EXPECT_EQ(main.DropZone().Text(), juce::String::fromUTF8("Analyzing saw-220.wav\nSearching Kestrune's synthesis space\xe2\x80\xa6"));
    EXPECT_EQ(main.StatusText(), "LEARN / ANALYZING");
    window.Tick(3);
    EXPECT_EQ(main.StatusText(), "LEARN / ANALYZING") << "the timer leaves the line alone while learning";

    ASSERT_TRUE(TickUntilLearned(window));
    const std::regex summary("(SUBTRACTIVE|FM|ADDITIVE|HYBRID) / loss [0-9]+\\.[0-9]{4} / [0-9]+ renders");
    const juce::String status = main.StatusText();
    ASSERT_TRUE(status.startsWith("LEARN / ")) << status;
    EXPECT_TRUE(std::regex_match(status.substring(8).toStdString(), summary)) << status;
    EXPECT_EQ(main.SoundName(), "LEARN / saw-220.wav");
    EXPECT_EQ(main.DropZone().Text(), "Learned saw-220.wav\n" + status.substring(8) + "\nLeave LEARN to edit the structure.");
    EXPECT_TRUE(main.IsLearnMode()) << "LEARN mode stays on";
    testing::PumpMessages(20);
    EXPECT_EQ(main.Session().History().Entries().back().label, "Load patch");
    EXPECT_TRUE(main.Session().History().CanUndo());

    window.Tick(89); // the tick that took the result counted as the first
    EXPECT_EQ(main.StatusText(), status) << "held for 90 ticks";
    window.Tick(2);
    EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
}

// The playing surface's "+ REFERENCE" and a click on the drop zone open the same WAV chooser; a
// chosen file turns LEARN on and starts learning it.
TEST(MainWindowLearn, TheSurfacesReferenceButtonAndTheDropZoneOpenTheChooser)
{
    testing::TempDataFolder folder;
    const juce::File wav = MakeWav(folder.Folder(), "reference.wav", 220.0, 1.0);
    struct Row {
        const char* source;
        std::function<void(MainComponent&)> ask;
    };
    const Row rows[] = {
        {"+ REFERENCE", [](MainComponent& m) { testing::FindOfType<PerformanceWorkspace>(m)->onLearnReference(); }},
        {"drop zone", [](MainComponent& m) { testing::FindOfType<LearnDropZone>(m)->onChooseFile(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        QuietWindow window;
        auto& main = window.Main();
        window.services.fileAnswers.push_back(wav);
        row.ask(main);
        testing::PumpMessages(10);
        ASSERT_EQ(window.services.fileRequests.size(), 1u);
        EXPECT_EQ(window.services.fileRequests[0].title, "Teach Kestrune a sound");
        EXPECT_TRUE(main.IsLearnMode());
        EXPECT_TRUE(main.DropZone().IsLearning());
        EXPECT_EQ(main.StatusText(), "LEARN / ANALYZING");
        main.CancelLearn();
    }
}

TEST(MainWindowLearn, AFileThatIsNotAWavShowsTheReadersMessage)
{
    testing::TempDataFolder folder;
    const juce::File bad = folder.File("notes.wav");
    ASSERT_TRUE(bad.replaceWithText("these are not samples"));
    QuietWindow window;
    auto& main = window.Main();
    const juce::String name = main.SoundName();
    main.SetLearnMode(true);
    main.BeginLearn(bad);
    ASSERT_TRUE(TickUntilLearned(window));
    EXPECT_EQ(main.StatusText(), "LEARN ERROR");
    EXPECT_TRUE(main.DropZone().Text().startsWith("Could not learn this file\n")) << main.DropZone().Text();
    EXPECT_GT(main.DropZone().Text().length(), juce::String("Could not learn this file\n").length());
    EXPECT_EQ(main.SoundName(), name);
    window.Tick(89);
    EXPECT_EQ(main.StatusText(), "LEARN ERROR");
}

TEST(MainWindowLearn, ASecondWavCancelsTheFirst)
{
    testing::TempDataFolder folder;
    const juce::File first = MakeWav(folder.Folder(), "first.wav", 110.0, 3.0);
    const juce::File second = MakeWav(folder.Folder(), "second.wav", 330.0, 1.0);
    QuietWindow window;
    auto& main = window.Main();
    main.SetLearnMode(true);
    main.BeginLearn(first);
    window.Tick();
    testing::PumpMessages(100); // the first job is running
    main.BeginLearn(second);

    const auto end = Clock::now() + kLearnTimeLimit;
    while (main.DropZone().IsLearning() && Clock::now() < end) {
        window.Tick();
        testing::PumpMessages(10);
        ASSERT_NE(main.SoundName(), "LEARN / first.wav");
    }
    EXPECT_EQ(main.SoundName(), "LEARN / second.wav");
    EXPECT_TRUE(main.DropZone().Text().startsWith("Learned second.wav\n"));
}

TEST(MainWindowLearn, ACancelledLearnShowsNothingAndFreesTheExecutor)
{
    testing::TempDataFolder folder;
    const juce::File wav = MakeWav(folder.Folder(), "long.wav", 110.0, 6.0);
    QuietWindow window;
    auto& main = window.Main();
    const juce::String name = main.SoundName();
    main.SetLearnMode(true);
    main.BeginLearn(wav);
    window.Tick();
    testing::PumpMessages(200);
    main.SetLearnMode(false); // leaving LEARN cancels

    EXPECT_FALSE(main.DropZone().IsLearning());
    EXPECT_EQ(main.DropZone().Text(), "");
    EXPECT_LT(TimeUntilLearnExecutorIdle(), kStopLatency);
    for (int i = 0; i < 40; ++i) {
        window.Tick();
        testing::PumpMessages(5);
        EXPECT_FALSE(main.StatusText().startsWith("LEARN")) << main.StatusText();
    }
    EXPECT_EQ(main.SoundName(), name);
}

TEST(MainWindowLearn, AnEditCancelsALearnInFlight)
{
    testing::TempDataFolder folder;
    const juce::File wav = MakeWav(folder.Folder(), "edit.wav", 110.0, 2.0);
    QuietWindow window;
    auto& main = window.Main();
    main.SetLearnMode(true);
    main.BeginLearn(wav);
    main.CycleSequenceLength(); // publishes a sound
    EXPECT_FALSE(main.DropZone().IsLearning());
    EXPECT_LT(TimeUntilLearnExecutorIdle(), kStopLatency);
}

TEST(MainWindowLearn, ClosingTheWindowMidLearnStopsTheJob)
{
    testing::TempDataFolder folder;
    const juce::File wav = MakeWav(folder.Folder(), "closing.wav", 110.0, 6.0);
    {
        QuietWindow window;
        window.Main().SetLearnMode(true);
        window.Main().BeginLearn(wav);
        window.Tick();
        testing::PumpMessages(200);
    }
    EXPECT_LT(TimeUntilLearnExecutorIdle(), kStopLatency);
}

// A plug-in unload runs the static destructors, which join the learn executor's worker: a learn
// in flight must end within the stop latency there too.
TEST(MainWindowLearnDeathTest, ExitWithALearnInFlightEndsWithinTheStopLatency)
{
    testing::TempDataFolder folder;
    const juce::File wav = MakeWav(folder.Folder(), "exit.wav", 110.0, 6.0);
    const std::string path = wav.getFullPathName().toStdString();
    const auto start = Clock::now();
    EXPECT_EXIT(
        {
            auto request = jobs::LearnExecutor().Submit<std::shared_ptr<const learn::LearnResult>>(
                [path](std::stop_token stop) { return MainComponent::LearnJob(path, stop); });
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the learn is running
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child's learn ran for 300 ms before the exit began.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300) + kStopLatency);
}

} // namespace
} // namespace kestrune::desktop
