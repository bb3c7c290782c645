/*
 * Starts a program with posix_spawnp and later collects its exit status through waitpid. Both
 * constructors go through Spawn, which merges the environments and gives -1 on failure, a value on
 * which WaitForExit and the destructor do nothing. WaitForExit polls and sets reaped_ once it has
 * the status. From then on the id is neither signalled nor waited for, since the system may give
 * it to another process.
 */
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kestrune::test {
namespace {

// The pointers lead into the strings themselves, so the vector has to outlive the result and stay
// unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
            const posix_spawn_file_actions_t* actions)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // The key keeps its '=', so an extra PATH=/x replaces PATH=/bin but leaves PATHS=/y in
        // place.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment)
            replaced = replaced || extra.rfind(key, 0) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // posix_spawnp takes pointers to non-const characters, hence the copy.
    std::vector<std::string> args = argv;
    auto argp = Pointers(args);
    auto envp = Pointers(environment);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argp[0], actions, nullptr, argp.data(), envp.data()) != 0)
        return -1;
    return pid;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child, so the output of this process stays as it is.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_ = Spawn(argv, extraEnvironment, &actions);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                           const posix_spawn_file_actions_t& actions)
    : pid_(Spawn(argv, extraEnvironment, &actions))
{
}

ChildProcess::~ChildProcess()
{
    if (pid_ <= 0 || reaped_)
        return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait ends, and it leaves no zombie behind.
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0 || reaped_)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. The deadline is tested after this call, so even a
        // zero timeout notices a child that has ended.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            // A child ended by SIGTERM, number 15, gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace kestrune::test
