#pragma once
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace kestrune::desktop::jobs {

// What a taker receives from a finished job: its value, or the exception it ended with.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// The result holder shared by a job and its Request. When ready, exactly one of value and
// error is set.
template <typename T>
struct State {
    std::stop_source stop; // a fresh stop state per job
    std::mutex mutex;      // guards the three fields below
    bool ready = false;
    std::optional<T> value;
    std::exception_ptr error;
};

// One queued job: the stop source it shares with its State, and the type-erased body.
struct Job {
    std::stop_source stop{std::nostopstate};
    std::function<void()> run;
};

} // namespace kestrune::desktop::jobs
