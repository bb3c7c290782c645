#pragma once

namespace kestrune::desktop::testing {

// Runs the message loop for `ms` milliseconds (0: delivers what is already posted, then returns).
void PumpMessages(int ms = 0);

} // namespace kestrune::desktop::testing
