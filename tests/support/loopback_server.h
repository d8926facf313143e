// A TCP server on a loopback address for tests: each connection it accepts is
// handed to a handler on a thread of its own, working on the raw socket
// (answer, stall, trickle, flood, keep silent...).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    // Runs per connection; returns once `stop` is set at the latest. The
    // server closes the socket afterwards.
    using Handler = std::function<void(int fd, const std::atomic<bool>& stop)>;

    // Listens on 127.0.0.1, on a free port.
    explicit LoopbackServer(Handler handler);
    // Listens on host:port (an address of 127.0.0.0/8); throws
    // std::runtime_error when that address is taken.
    LoopbackServer(Handler handler, const std::string& host, int port);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    std::string Url(const std::string& path = "/soap") const;

private:
    void AcceptLoop();

    Handler handler_;
    std::string host_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// Reads up to the blank line that ends the request's head (or until stop).
std::string ReadRequestHead(int fd, const std::atomic<bool>& stop);
// Reads until the peer closes or stop, passing on what arrives.
void ReadUntilClosed(int fd, const std::atomic<bool>& stop, const std::function<void(std::string_view)>& received = {});
// Writes all of `text`; false when the peer has gone.
bool WriteAll(int fd, const std::string& text);
// Sleeps `time` unless stop is set first; false when stopped.
bool Pause(std::chrono::milliseconds time, const std::atomic<bool>& stop);
