// A loopback TCP server that accepts every connection and never answers, or
// answers only a SQL Server log-in (TDS 7.4) and then nothing: the database
// server that hangs, for time-out tests.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

class SilentPeer {
public:
    enum Silence { kFromTheStart, kAfterLogIn };
    explicit SilentPeer(Silence when = kFromTheStart);  // listens on a free loopback port
    ~SilentPeer();  // closes every connection
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    int Port() const { return port_; }

private:
    void AcceptLoop();
    static void AnswerLogIn(int fd);

    int listener_ = -1;
    int port_ = 0;
    Silence when_;
    std::atomic<bool> stopping_{false};
    std::vector<int> accepted_;
    std::thread thread_;
};
