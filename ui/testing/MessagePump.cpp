#include "ui/testing/MessagePump.h"

#include <juce_events/juce_events.h>

namespace kestrune::desktop::testing {

void PumpMessages(int ms)
{
    // runDispatchLoopUntil returns after one pass when the time is already up; a few passes
    // deliver callbacks that post further callbacks.
    auto* mm = juce::MessageManager::getInstance();
    if (ms <= 0) {
        for (int i = 0; i < 4; ++i)
            mm->runDispatchLoopUntil(1);
        return;
    }
    mm->runDispatchLoopUntil(ms);
}

} // namespace kestrune::desktop::testing
