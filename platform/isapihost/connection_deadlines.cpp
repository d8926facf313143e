#include "connection_deadlines.h"

#include <sys/socket.h>

namespace {

int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(TConnectionDeadlines::Clock::now().time_since_epoch()).count();
}

}  // namespace

void TConnectionDeadlines::Entry::Arm(std::chrono::milliseconds after) {
    deadline_.store(NowMilliseconds() + after.count(), std::memory_order_relaxed);
}

TConnectionDeadlines::TConnectionDeadlines(std::chrono::milliseconds tick)
    : tick_(tick), watcher_([this] { Watch(); }) {}

TConnectionDeadlines::~TConnectionDeadlines() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    stopChanged_.notify_all();
    watcher_.join();
    for (Entry* entry : entries_) delete entry;
}

TConnectionDeadlines::Entry* TConnectionDeadlines::Add(int fd) {
    auto* entry = new Entry(fd);
    std::lock_guard guard(lock_);
    entries_.insert(entry);
    return entry;
}

void TConnectionDeadlines::Remove(Entry* entry) {
    {
        std::lock_guard guard(lock_);
        entries_.erase(entry);
    }
    delete entry;
}

void TConnectionDeadlines::Watch() {
    std::unique_lock guard(lock_);
    while (!stopChanged_.wait_for(guard, tick_, [this] { return stopping_; })) CloseOverdue();
}

// Called with the lock held, so no socket is closed and its number reused
// while it is shut down here. Shutting the socket down makes the server's
// own loop see the end of the connection and close it the ordinary way.
void TConnectionDeadlines::CloseOverdue() {
    int64_t now = NowMilliseconds();
    for (Entry* entry : entries_) {
        int64_t deadline = entry->deadline_.load(std::memory_order_relaxed);
        if (deadline == 0 || deadline > now) continue;
        // A connection that moved on to its next phase meanwhile keeps going.
        if (entry->deadline_.compare_exchange_strong(deadline, 0)) shutdown(entry->fd_, SHUT_RDWR);
    }
}
