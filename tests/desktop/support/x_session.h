// A virtual X server with a window manager, for the tests of what only a real
// window system shows: focus, key events, shortcuts and captions.
#pragma once

#include <string>
#include <sys/types.h>

class XSession {
public:
    // Starts Xvfb on a display number it chooses itself (so sessions of tests
    // running side by side never meet) and openbox on it; returns once the
    // window manager has taken the screen and manages the windows mapped on
    // it. Throws std::runtime_error saying which step failed.
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // The display name, ":N", for DISPLAY.
    const std::string& Display() const { return display_; }

private:
    void StartServer();
    void StartWindowManager();
    // false, with openbox's wait status, when it ended before taking the screen.
    bool WindowManagerStarted(int& status);
    bool WindowManagerReady() const;
    void WaitUntilWindowsAreManaged() const;

    std::string display_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
};
