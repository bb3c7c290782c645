#pragma once
// A test window whose ticks come only from the test: message pumps would also run the window's
// real 30 ms timer and eat into the hold counts the test is counting.
#include "tests/ui/main/window/TestWindow.h"

namespace kestrune::desktop::testing {

struct QuietWindow : TestWindow {
    explicit QuietWindow(KestruneAudio* audio = nullptr, HostedBridge* bridge = nullptr) : TestWindow(audio, bridge)
    {
        Main().stopTimer();
    }
};

} // namespace kestrune::desktop::testing
