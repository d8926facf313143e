// A listener on one fixed port of a loopback address that no other listener
// holds, keeping count of who connects and what they send: the place a
// request must never reach (libcurl's default proxy port, 1080).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class PortWatch {
public:
    // Tries addresses 127.x.y.z until one takes the port; throws when none does.
    explicit PortWatch(int port);
    ~PortWatch();
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    const std::string& Host() const { return host_; }
    int Connections() const { return connections_; }
    // Every byte received so far, all connections together.
    std::string Received();

private:
    void Watch();

    std::string host_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};
