// A loopback TCP server that accepts every connection and never answers: the
// database server that hangs, for time-out tests.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

class SilentPeer {
public:
    SilentPeer();   // listens on a free loopback port
    ~SilentPeer();  // closes every connection
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    int Port() const { return port_; }

private:
    void AcceptLoop();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<int> accepted_;
    std::thread thread_;
};
