/*
 * Each function holds its executor in a local static, so concurrent first calls still construct it
 * once.
 */
#include "io/jobs/Executors.h"

namespace kestrune::desktop::jobs {

Executor& ScanExecutor()
{
    static Executor executor;
    return executor;
}

Executor& DocumentExecutor()
{
    static Executor executor;
    return executor;
}

Executor& LearnExecutor()
{
    static Executor executor;
    return executor;
}

} // namespace kestrune::desktop::jobs
