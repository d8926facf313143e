/*
 * Starts a child either by fork and execv of a program or by fork alone running a function, and
 * tracks it by pid until it is reaped. pid_ above zero means a child not yet reaped; Wait, Ended
 * and the destructor set it to -1 once waitpid has stored the status in status_, so later calls
 * answer from that stored status. ReadLine needs a child made with pipeStdout, which leaves the
 * pipe's read end in stdout_.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildSetup& setup) {
    int out[2] = {-1, -1};
    if (setup.pipeStdout && pipe(out) != 0)
        throw std::runtime_error("cannot make a pipe for " + program + ": " + std::strerror(errno));
    Fork([&] {
        if (!setup.logFile.empty()) {
            int log = open(setup.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) {
                dup2(log, STDERR_FILENO);
                if (!setup.pipeStdout) dup2(log, STDOUT_FILENO);
            }
        }
        // Done after the log redirection, so a piped stdout replaces any log copy of it.
        if (setup.pipeStdout) dup2(out[1], STDOUT_FILENO);
        rlimit files{setup.openFiles, setup.openFiles};
        // Soft and hard limits are equal, so the child cannot raise the limit; exit code 126
        // reports a failed setrlimit, 127 a failed execv.
        if (setup.openFiles > 0 && setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(126);
        std::vector<std::string> copies(args);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    });
    if (setup.pipeStdout) {
        // If the parent kept its write end open, ReadLine would never see the end of output after
        // the child exits.
        close(out[1]);
        stdout_ = out[0];
    }
}

ChildProcess::ChildProcess(const std::function<int()>& body) {
    Fork([&] {
        int status = 1;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    });
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Signal(SIGKILL);
        Wait();
    }
    if (stdout_ >= 0) close(stdout_);
}

void ChildProcess::Fork(const std::function<void()>& child) {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error(std::string("cannot start a child process: ") + std::strerror(errno));
    if (pid_ == 0) child();
}

void ChildProcess::Signal(int signal) const {
    // The guard keeps kill away from pid -1 and 0, which would signal every permitted process or
    // the whole process group.
    if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Wait() {
    if (pid_ > 0) {
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::Ended() {
    if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
}

bool ChildProcess::EndsWithin(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!Ended() && std::chrono::steady_clock::now() < until) usleep(20000);
    return Ended();
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    std::string line;
    char c;
    pollfd watch{stdout_, POLLIN, 0};
    while (poll(&watch, 1, static_cast<int>(limit.count())) > 0 && read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}
