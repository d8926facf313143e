// A listener on one fixed port of a loopback address that no other listener
// holds, keeping count of who connects and what they send: the place a
// request must never reach (libcurl's default proxy port, 1080).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "loopback_server.h"

class PortWatch {
public:
    // Tries addresses 127.x.y.z until one takes the port; throws when none does.
    explicit PortWatch(int port);

    const std::string& Host() const { return server_->Host(); }
    int Connections() const { return connections_; }
    // Every byte received so far, all connections together.
    std::string Received();

private:
    // Reads until stopped; the connection stays open and unanswered, so a
    // client waits as it would on a silent proxy.
    void Watch(int fd, const std::atomic<bool>& stop);

    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::string received_;
    std::unique_ptr<LoopbackServer> server_;  // last: stopped before the rest goes
};
