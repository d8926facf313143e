// A loopback TCP server that misbehaves on purpose: each connection it accepts
// is handed to a script working on the raw socket (stall, trickle, flood...).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawServer {
public:
    // Runs on a thread of its own per connection; returns once `stop` is set.
    using Script = std::function<void(int fd, const std::atomic<bool>& stop)>;

    explicit RawServer(Script script);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string Url(const std::string& path = "/soap") const;  // on 127.0.0.1

private:
    void AcceptLoop();

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// Reads up to the blank line that ends the request's head (or until stop).
std::string ReadRequestHead(int fd, const std::atomic<bool>& stop);
// Writes all of `text`; false when the peer has gone.
bool WriteAll(int fd, const std::string& text);
// Sleeps `time` unless stop is set first; false when stopped.
bool Pause(std::chrono::milliseconds time, const std::atomic<bool>& stop);
