#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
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

using XConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

xcb_atom_t AtomOf(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, strlen(name), name), nullptr), free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool HasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                               nullptr),
        free);
    return reply && reply->type != XCB_ATOM_NONE;
}

}  // namespace

XSession::XSession() {
    try {
        StartServer();
        StartWindowManager();
        WaitUntilWindowsAreManaged();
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

// openbox announces itself before it has finished starting, and a request
// that reaches it meanwhile may wait unread until a later event wakes it: a
// window the test maps then is never managed, and never shown. So a probe
// window is mapped, and openbox woken by a change to a property of the root
// window each round, until it has taken the probe (set its WM_STATE): from
// then on it handles each window as it comes.
void XSession::WaitUntilWindowsAreManaged() const {
    XConnection connection(xcb_connect(display_.c_str(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) throw Failure("cannot connect to " + display_);
    xcb_connection_t* c = connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t wmState = AtomOf(c, "WM_STATE"), nudge = AtomOf(c, "_VARNHOLT_TEST_NUDGE");
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c, probe);
    const auto deadline = Clock::now() + kStartLimit;
    for (uint32_t round = 0; !HasProperty(c, probe, wmState); ++round) {
        if (Clock::now() > deadline) throw Failure("openbox managed no window on " + display_ + " within a minute");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, nudge, XCB_ATOM_CARDINAL, 32, 1, &round);
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    xcb_delete_property(c, screen->root, nudge);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
}

// A window manager that follows the EWMH announces itself on the root window,
// which wmctrl reads.
bool XSession::WindowManagerReady() const {
    pid_t pid = QuietChild().Spawn({"wmctrl", "-m"}, "DISPLAY=" + display_);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
