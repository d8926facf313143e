/*
 * Starts a server program as a child process with its standard output sent into a pipe, then waits
 * up to 10 s for its first line. That line must begin with "listening on ", and the rest becomes
 * the base URL. If the child cannot be spawned or gives any other line, the constructor throws,
 * and a started child is first stopped with SIGTERM and reaped. Stop is safe to call more than
 * once because it marks the child gone by setting pid_ to -1.
 */
#include "child_server.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

const std::string kReadyPrefix = "listening on ";

// Reads the child's output until its first full line, for at most `timeoutMs`.
std::string ReadFirstLine(int fd, int timeoutMs) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Each poll waits only for the time left before one shared deadline, so the whole read is
    // bounded. A timeout, an error or end of output ends the loop early. With no newline seen,
    // find gives npos, so substr returns all the text read.
    while (text.find('\n') == std::string::npos) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

ChildServer::ChildServer(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("cannot make a pipe: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // After the dup2, the child closes both original ends, so only its standard output holds the
    // write end.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that read sees end of output once the child exits, instead
    // of waiting out the timeout.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    std::string line = ReadFirstLine(out[0], 10000);
    // The server writes nothing more, so the pipe can close here.
    close(out[0]);
    if (!line.starts_with(kReadyPrefix)) {
        // A constructor that throws never runs the destructor, so the started child has to be
        // stopped here.
        Stop();
        throw std::runtime_error(argv[0] + " did not report that it listens (got \"" + line + "\")");
    }
    baseUrl_ = line.substr(kReadyPrefix.size());
}

ChildServer::~ChildServer() { Stop(); }

void ChildServer::Stop() {
    // A value of -1 marks no child or one already reaped, so the destructor's call after an
    // explicit Stop does nothing.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}
