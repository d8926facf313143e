// Deadlines for whole phases of a connection (the request head, the body):
// a watcher thread closes each connection that overruns its deadline, so a
// client that trickles bytes cannot keep its slot for ever.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

class TConnectionDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    // One open connection; its deadline changes without the registry's lock.
    class Entry {
    public:
        explicit Entry(int fd) : fd_(fd) {}
        // Closes the connection when `after` passes from now.
        void Arm(std::chrono::milliseconds after);
        // No deadline: the host itself is working on the request or answering it.
        void Disarm() { deadline_.store(0, std::memory_order_relaxed); }

    private:
        friend class TConnectionDeadlines;
        int fd_;
        std::atomic<int64_t> deadline_{0};  // steady-clock milliseconds, 0 = none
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
    void CloseOverdue();

    std::chrono::milliseconds tick_;
    std::mutex lock_;
    std::condition_variable stopChanged_;
    std::unordered_set<Entry*> entries_;
    bool stopping_ = false;
    std::thread watcher_;
};
