// The plug-in's status line: the window holds a bridge and a hosted audio side, and the line
// follows the host's tempo-sync setting as the timer pulls the host's changes.
#include "host/KestruneAudio.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/QuietWindow.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

TEST(MainWindowPluginStatus, TheLineShowsTheHostTempoOrManualTempo)
{
    juce::MidiKeyboardState keys;
    auto audio = std::make_unique<KestruneAudio>(keys, true);
    test::FakeBridge bridge;
    bridge.host->state.hostTempoSync = true;
    {
        testing::QuietWindow window(audio.get(), &bridge);
        auto& main = window.Main();
        window.Tick();
        EXPECT_EQ(main.StatusText(), "HOST / 0.0 BPM   VOICES 0/8") << "no block has brought a tempo yet";

        plugin::HostState manual = bridge.host->state;
        manual.hostTempoSync = false;
        bridge.HostLoad(manual);
        window.Tick();
        EXPECT_EQ(main.StatusText(), "HOST / MANUAL TEMPO   VOICES 0/8");
    }
}

} // namespace
} // namespace kestrune::desktop
