// A child process for tests: a program run with its arguments, or a function
// run in a forked copy of the test. A child still running when the object
// goes is killed and reaped, so no test leaves one behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Where a child program's output goes, and what it may use.
struct ChildSetup {
    bool pipeStdout = false;  // standard output readable with ChildProcess::ReadLine
    std::string logFile;      // standard error (and output, unless piped) go here
    unsigned openFiles = 0;   // > 0: an open-files limit the child cannot raise
};

class ChildProcess {
public:
    // Runs `program` (a path) with `args`. Throws std::runtime_error when it cannot fork.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup = {});
    // Runs `body` in a forked copy of this process, which exits with its result
    // (1 when it throws).
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const;
    // Waits for the end: the exit code, or -1 when a signal ended it.
    int Wait();
    // Whether it has ended, without waiting (it is then reaped).
    bool Ended();
    // Whether it ends within `limit`; Wait then answers how.
    bool EndsWithin(std::chrono::milliseconds limit);
    // One line of standard output without its "\n"; what came before the
    // end of output or of `limit` when no whole line did.
    std::string ReadLine(std::chrono::milliseconds limit);

private:
    void Fork(const std::function<void()>& child);

    pid_t pid_ = -1;
    int status_ = 0;
    int stdout_ = -1;
};
