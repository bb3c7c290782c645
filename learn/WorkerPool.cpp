#include "learn/WorkerPool.h"

#include "learn/UsableCores.h"

#include <algorithm>

namespace kestrune::learn {

WorkerPool::WorkerPool(std::size_t workers) : workerCount_(std::max<std::size_t>(workers, 1))
{
    workers_.reserve(workerCount_);
    try {
        for (std::size_t i = 0; i < workerCount_; ++i)
            workers_.emplace_back([this] { WorkerLoop(); });
    } catch (...) {
        Shutdown();
        throw;
    }
}

WorkerPool::~WorkerPool() { Shutdown(); }

std::shared_ptr<PoolTask> WorkerPool::Submit(std::function<void()> work)
{
    auto task = std::make_shared<PoolTask>(std::move(work));
    {
        std::unique_lock lock(mutex_);
        if (!stopping_) {
            queue_.push_back(task);
            lock.unlock();
            wake_.notify_one();
            return task;
        }
    }
    task->Run();
    return task;
}

void WorkerPool::Shutdown()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

void WorkerPool::WorkerLoop()
{
    for (;;) {
        std::shared_ptr<PoolTask> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return; // stopping, and nothing left to do
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task->Run();
    }
}

WorkerPool& LearnWorkers()
{
    // Never destroyed, so that a learn that is still running while the program ends keeps a
    // valid pool; its threads are joined then by `joiner`, declared after it.
    static WorkerPool* const pool = new WorkerPool(UsableCores());
    static const struct Joiner {
        ~Joiner() { pool->Shutdown(); }
    } joiner;
    return *pool;
}

} // namespace kestrune::learn
