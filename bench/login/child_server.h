// A server program run as a child process for a benchmark: started with its
// arguments, ready once it prints "listening on URL", stopped with SIGTERM.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class ChildServer {
public:
    // Starts the program and waits (up to 10 s) for its "listening on" line.
    // Throws std::runtime_error when it cannot start or never reports.
    explicit ChildServer(const std::vector<std::string>& argv);
    ~ChildServer();
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    const std::string& BaseUrl() const { return baseUrl_; }

private:
    void Stop();

    pid_t pid_ = -1;
    std::string baseUrl_;
};
