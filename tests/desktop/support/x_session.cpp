#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Generous: the machine may be busy with other tests.
constexpr auto kStartLimit = std::chrono::seconds(60);

std::runtime_error Failure(const std::string& what) {
    return std::runtime_error("Cannot start the virtual X session: " + what);
}

// What a spawned child starts with: its output goes to /dev/null.
class QuietChild {
public:
    QuietChild() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    }
    ~QuietChild() { posix_spawn_file_actions_destroy(&actions_); }
    QuietChild(const QuietChild&) = delete;
    QuietChild& operator=(const QuietChild&) = delete;

    void Close(int fd) { posix_spawn_file_actions_addclose(&actions_, fd); }

    // Runs argv[0] from the PATH, with extraEnv added to the environment.
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& extraEnv = {}) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> env;
        std::string extra = extraEnv;
        if (!extra.empty()) env.push_back(extra.data());
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.push_back(nullptr);
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, args[0], &actions_, nullptr, args.data(), env.data());
        if (rc != 0) throw Failure(argv[0] + ": " + std::strerror(rc));
        return pid;
    }

private:
    posix_spawn_file_actions_t actions_;
};

void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Reads the display number that Xvfb writes to fd once it accepts clients.
std::string ReadDisplayNumber(int fd, pid_t server) {
    std::string text;
    const auto deadline = Clock::now() + kStartLimit;
    while (text.find('\n') == std::string::npos) {
        if (Clock::now() > deadline) throw Failure("Xvfb named no display within a minute");
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) {
            if (waitpid(server, nullptr, WNOHANG) == server) throw Failure("Xvfb ended at start");
            continue;
        }
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) throw Failure("Xvfb closed its display pipe without naming a display");
        text.append(buffer, size_t(n));
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

XSession::XSession() {
    try {
        StartServer();
        StartWindowManager();
    } catch (...) {
        Stop(windowManager_);
        Stop(server_);
        throw;
    }
}

XSession::~XSession() {
    Stop(windowManager_);
    Stop(server_);
}

void XSession::StartServer() {
    int fds[2];
    if (pipe(fds) != 0) throw Failure(std::string("pipe: ") + std::strerror(errno));
    try {
        QuietChild child;
        child.Close(fds[0]);
        server_ = child.Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp"});
        close(fds[1]);
        fds[1] = -1;
        display_ = ":" + ReadDisplayNumber(fds[0], server_);
    } catch (...) {
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
        throw;
    }
    close(fds[0]);
}

// openbox now and then ends at start with status 1 and no message while other
// sessions start beside it (about 1 start in 100 here); the next start holds.
void XSession::StartWindowManager() {
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        int status = 0;
        if (WindowManagerStarted(status)) return;
        if (attempt == kAttempts)
            throw Failure("openbox ended at start on " + display_ + " " + std::to_string(kAttempts) +
                          " times, the last with wait status " + std::to_string(status));
    }
}

bool XSession::WindowManagerStarted(int& status) {
    windowManager_ = QuietChild().Spawn({"openbox", "--sm-disable"}, "DISPLAY=" + display_);
    const auto deadline = Clock::now() + kStartLimit;
    while (!WindowManagerReady()) {
        if (waitpid(windowManager_, &status, WNOHANG) == windowManager_) {
            windowManager_ = -1;
            return false;
        }
        if (Clock::now() > deadline)
            throw Failure("openbox did not take " + display_ + " within a minute");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A window manager that follows the EWMH announces itself on the root window,
// which wmctrl reads.
bool XSession::WindowManagerReady() const {
    pid_t pid = QuietChild().Spawn({"wmctrl", "-m"}, "DISPLAY=" + display_);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
