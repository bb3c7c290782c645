#pragma once
// A child process that a test starts and stops by its process id.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

namespace kestrune::test {

// Started with the environment of this process plus (or replacing) the given entries, its
// output sent to /dev/null; ended with SIGTERM (then SIGKILL) at destruction if still running.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment);
    // With the caller's file actions (they decide the output).
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                 const posix_spawn_file_actions_t& actions);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The exit code once the process ended within the timeout (a signal gives 128 + its number).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

} // namespace kestrune::test
