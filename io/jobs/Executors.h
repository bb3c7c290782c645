#pragma once
#include "io/jobs/Executor.h"

namespace kestrune::desktop::jobs {

// The three process-wide executors, each created on first use and destroyed when the
// program ends or the plug-in module is unloaded (which waits for its running job).
Executor& ScanExecutor();     // folder scans of the patch library
Executor& DocumentExecutor(); // patch file reads and tag rewrites
Executor& LearnExecutor();    // reading a recording and learning a sound from it

} // namespace kestrune::desktop::jobs
