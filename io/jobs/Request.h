#pragma once
#include "io/jobs/JobState.h"

#include <memory>
#include <optional>
#include <utility>

namespace kestrune::desktop::jobs {

// The polling thread's handle on one submitted job. Handles are moved, never copied;
// destroying a handle, or assigning another one over it, cancels the job it held.
template <typename T>
class Request {
public:
    Request() = default;
    explicit Request(std::shared_ptr<State<T>> state) noexcept : state_(std::move(state)) {}
    Request(Request&& other) noexcept : state_(std::move(other.state_)) {}
    Request& operator=(Request&& other) noexcept
    {
        if (this != &other) {
            Cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() { Cancel(); }

    // Asks the job to stop and lets go of it: a queued job never runs, a running one
    // publishes nothing, a published result is never taken. The handle becomes empty.
    void Cancel() noexcept
    {
        if (state_) {
            state_->stop.request_stop();
            state_.reset();
        }
    }

    // The job's outcome once it is published, handed over exactly once; never waits.
    std::optional<Outcome<T>> TryTake()
    {
        if (!state_)
            return std::nullopt;
        std::lock_guard lock(state_->mutex);
        if (!state_->ready)
            return std::nullopt;
        std::optional<Outcome<T>> taken(Outcome<T>{std::move(state_->value), std::move(state_->error)});
        state_->value.reset();
        state_->error = nullptr;
        state_->ready = false;
        return taken;
    }

private:
    std::shared_ptr<State<T>> state_;
};

} // namespace kestrune::desktop::jobs
