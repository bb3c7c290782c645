/*
 * Runs queued jobs one at a time on the worker thread. Enqueue, Shutdown and WorkerLoop meet at
 * the queue under one mutex, while job bodies run outside it, so submitting never waits for a
 * running job.
 */
#include "io/jobs/Executor.h"

namespace kestrune::desktop::jobs {

Executor::Executor() : worker_([this](std::stop_token workerStop) { WorkerLoop(workerStop); }) {}

Executor::~Executor()
{
    Shutdown();
    worker_.request_stop();
    if (worker_.joinable())
        worker_.join();
}

void Executor::Enqueue(Job job)
{
    std::deque<Job> dropped; // destroyed after the lock is released
    bool appended = false;
    {
        std::lock_guard lock(mutex_);
        std::deque<Job> kept;
        // Cancelled jobs are swept out at each submission, so they do not pile up behind a long
        // one; the others keep their order.
        for (Job& queued : queue_)
            (queued.stop.stop_requested() ? dropped : kept).push_back(std::move(queued));
        queue_.swap(kept);
        if (stopping_) {
            job.stop.request_stop();
        } else {
            queue_.push_back(std::move(job));
            appended = true;
        }
    }
    if (appended)
        wake_.notify_one();
}

void Executor::Shutdown()
{
    std::deque<Job> cleared; // destroyed after the lock is released
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        runningSource_.request_stop();
        for (Job& queued : queue_)
            queued.stop.request_stop();
        cleared.swap(queue_);
    }
    worker_.request_stop();
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void Executor::WorkerLoop(std::stop_token workerStop)
{
    while (!workerStop.stop_requested()) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Wakes for a job or a stop request; only a stop can leave the queue empty here.
            wake_.wait(lock, workerStop, [this] { return !queue_.empty(); });
            if (queue_.empty())
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // The copy shares the job's stop state. Set under the lock that dequeues, it lets
            // Shutdown reach every job, queued or taken.
            runningSource_ = job.stop;
        }
        if (!job.stop.stop_requested())
            job.run();
    }
}

} // namespace kestrune::desktop::jobs
