#pragma once
#include "io/jobs/JobState.h"
#include "io/jobs/Request.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace kestrune::desktop::jobs {

// One worker thread serving a first-in, first-out queue of jobs. Cancellation is
// cooperative: a stop request keeps a queued job from starting, reaches a running job
// through its stop token, and makes sure nothing a cancelled job produces is published.
class Executor {
public:
    Executor(); // throws std::system_error when the worker thread cannot be started
    ~Executor(); // stops every job and waits for a running one to return
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Queues work(std::stop_token) -> T for the worker. The work must be copy-constructible.
    // After shutdown has begun the returned handle never becomes ready.
    template <typename T, typename Work>
    Request<T> Submit(Work work);

private:
    template <typename T, typename Work>
    static void RunJob(State<T>& state, Work& work);

    void Enqueue(Job job);
    void Shutdown();
    void WorkerLoop(std::stop_token workerStop);

    std::mutex mutex_; // guards queue_, runningSource_ and stopping_
    std::condition_variable_any wake_;
    std::deque<Job> queue_;
    std::stop_source runningSource_{std::nostopstate}; // the job taken last
    bool stopping_ = false;
    std::jthread worker_; // last: starts once everything above exists
};

template <typename T, typename Work>
Request<T> Executor::Submit(Work work)
{
    auto state = std::make_shared<State<T>>();
    Job job;
    job.stop = state->stop;
    job.run = [state, work = std::move(work)]() mutable { RunJob(*state, work); };
    Enqueue(std::move(job));
    return Request<T>(std::move(state));
}

template <typename T, typename Work>
void Executor::RunJob(State<T>& state, Work& work)
{
    const std::stop_token stop = state.stop.get_token();
    if (stop.stop_requested())
        return;
    Outcome<T> outcome;
    try {
        outcome.value.emplace(work(stop));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    // Whatever a job returns or throws after a stop request is discarded.
    if (stop.stop_requested())
        return;
    std::lock_guard lock(state.mutex);
    state.value = std::move(outcome.value);
    state.error = std::move(outcome.error);
    state.ready = true;
}

} // namespace kestrune::desktop::jobs
