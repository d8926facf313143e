// Deadlines for whole phases of a connection (the request head, the body):
// a watcher thread closes each connection that overruns its deadline, so a
// client that trickles bytes cannot keep its slot for ever. The same thread
// watches for each client's close and makes the server see it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "thread_annotations.h"

namespace platform::isapihost {

class TConnectionDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    // One open connection; its deadline changes without the registry's lock.
    class Entry {
    public:
        Entry(int fd, uint64_t id) : fd_(fd), id_(id) {}
        // Closes the connection when `after` passes from now.
        void Arm(std::chrono::milliseconds after);
        // No deadline: the host itself is working on the request or answering it.
        void Disarm() { deadline_.store(0, std::memory_order_relaxed); }

    private:
        friend class TConnectionDeadlines;
        int fd_;
        uint64_t id_;  // names the entry in the watcher's epoll set, where a pointer might be reused
        std::atomic<int64_t> deadline_{0};  // steady-clock milliseconds, 0 = none
        bool clientClosed_ = false;         // guarded by the registry's lock_
    };

    // `tick`: how often the watcher looks, the precision of every deadline.
    explicit TConnectionDeadlines(std::chrono::milliseconds tick);
    ~TConnectionDeadlines();
    TConnectionDeadlines(const TConnectionDeadlines&) = delete;
    TConnectionDeadlines& operator=(const TConnectionDeadlines&) = delete;

    // Registers a connection's socket; Remove must come before the socket closes.
    Entry* Add(int fd);
    void Remove(Entry* entry);

private:
    void Watch();
    void Sweep() REQUIRES(lock_);
    void ClientClosed(uint64_t id) REQUIRES(lock_);
    static void PassOnClose(const Entry& entry);

    std::chrono::milliseconds tick_;
    int hangUps_;  // epoll set of every connection's socket, for the client's close
    int stopFd_;   // in that set too, under id 0
    std::mutex lock_;
    std::unordered_map<uint64_t, Entry*> entries_ GUARDED_BY(lock_);
    uint64_t nextId_ GUARDED_BY(lock_) = 1;
    std::thread watcher_;
};

}  // namespace platform::isapihost
