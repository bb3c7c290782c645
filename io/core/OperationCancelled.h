#pragma once
#include <stdexcept>
#include <stop_token>

namespace kestrune::core {

// Ends a background job whose stop was requested. It derives from the runtime error, so a
// handler that must let cancellation through catches it before std::exception.
class OperationCancelled : public std::runtime_error {
public:
    OperationCancelled() : std::runtime_error("Operation cancelled") {}
};

// The cancellation point of every background job.
inline void ThrowIfCancelled(std::stop_token stop)
{
    if (stop.stop_requested())
        throw OperationCancelled();
}

} // namespace kestrune::core
