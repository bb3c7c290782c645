#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrune::learn {

// One piece of work handed to a WorkerPool: queued until a worker takes it, unless it is
// withdrawn first.
class PoolTask {
public:
    explicit PoolTask(std::function<void()> work) : work_(std::move(work)) {}

    // True when no worker had taken the task: it will never run.
    bool Withdraw()
    {
        int queued = kQueued;
        return phase_.compare_exchange_strong(queued, kWithdrawn, std::memory_order_acq_rel);
    }

private:
    friend class WorkerPool;
    static constexpr int kQueued = 0;
    static constexpr int kTaken = 1;
    static constexpr int kWithdrawn = 2;

    // Runs the work unless it was withdrawn.
    void Run()
    {
        int queued = kQueued;
        if (phase_.compare_exchange_strong(queued, kTaken, std::memory_order_acq_rel))
            work_();
    }

    std::atomic<int> phase_ = kQueued;
    std::function<void()> work_;
};

// A fixed set of worker threads serving one first-in, first-out queue. The threads start with
// the pool and are joined by Shutdown (or the destructor) once the queue is empty. Work handed
// to the pool must not throw and must not wait for other work of the same pool.
class WorkerPool {
public:
    // Starts `workers` threads (at least one). Throws std::system_error, with no thread left
    // running, when a thread cannot be started.
    explicit WorkerPool(std::size_t workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t WorkerCount() const { return workerCount_; }

    // Queues the work for the next free worker. After Shutdown the work runs at once on the
    // calling thread, so that nothing handed to a stopped pool is lost.
    std::shared_ptr<PoolTask> Submit(std::function<void()> work);

    // Lets the workers finish every queued task, then joins them. Later calls do nothing.
    void Shutdown();

private:
    void WorkerLoop();

    const std::size_t workerCount_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<PoolTask>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The workers of sound learning: one pool for the whole process, sized to the cores it may use
// (UsableCores), created on first use and joined when the program ends or the plug-in module is
// unloaded. A learn still running then goes on with its work on its own thread.
WorkerPool& LearnWorkers();

} // namespace kestrune::learn
