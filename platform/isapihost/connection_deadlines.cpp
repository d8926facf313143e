#include "connection_deadlines.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace platform::isapihost {

namespace {

constexpr uint64_t kStopId = 0;

int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(TConnectionDeadlines::Clock::now().time_since_epoch()).count();
}

void Watch(int epoll, int fd, uint64_t id, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
}

}  // namespace

void TConnectionDeadlines::Entry::Arm(std::chrono::milliseconds after) {
    deadline_.store(NowMilliseconds() + after.count(), std::memory_order_relaxed);
}

TConnectionDeadlines::TConnectionDeadlines(std::chrono::milliseconds tick) : tick_(tick) {
    hangUps_ = epoll_create1(EPOLL_CLOEXEC);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (hangUps_ < 0 || stopFd_ < 0) {
        if (hangUps_ >= 0) close(hangUps_);
        if (stopFd_ >= 0) close(stopFd_);
        throw std::runtime_error("cannot make the connection watcher's epoll set");
    }
    platform::isapihost::Watch(hangUps_, stopFd_, kStopId, EPOLLIN);
    watcher_ = std::thread([this] { Watch(); });
}

TConnectionDeadlines::~TConnectionDeadlines() {
    uint64_t one = 1;
    while (write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    watcher_.join();
    for (auto& [id, entry] : entries_) delete entry;
    close(stopFd_);
    close(hangUps_);
}

// The client's close is looked for once (one-shot), so the watcher's own
// shutdown of the socket does not wake it again. The socket leaves the set
// by itself when it is closed.
TConnectionDeadlines::Entry* TConnectionDeadlines::Add(int fd) {
    std::lock_guard guard(lock_);
    auto* entry = new Entry(fd, nextId_++);
    entries_.emplace(entry->id_, entry);
    platform::isapihost::Watch(hangUps_, fd, entry->id_, EPOLLRDHUP | EPOLLET | EPOLLONESHOT);
    return entry;
}

void TConnectionDeadlines::Remove(Entry* entry) {
    {
        std::lock_guard guard(lock_);
        entries_.erase(entry->id_);
    }
    delete entry;
}

void TConnectionDeadlines::Watch() {
    epoll_event events[64];
    int64_t nextSweep = NowMilliseconds() + tick_.count();
    for (;;) {
        int wait = static_cast<int>(std::max<int64_t>(0, nextSweep - NowMilliseconds()));
        int ready = epoll_wait(hangUps_, events, 64, wait);
        std::lock_guard guard(lock_);
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.u64 == kStopId) return;
            ClientClosed(events[i].data.u64);
        }
        if (NowMilliseconds() < nextSweep) continue;
        Sweep();
        nextSweep = NowMilliseconds() + tick_.count();
    }
}

void TConnectionDeadlines::ClientClosed(uint64_t id) {
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    found->second->clientClosed_ = true;
    PassOnClose(*found->second);
}

// The server reads the last bytes a client sent and its close together, as
// one event of its edge-triggered epoll; it stops reading after a short read
// and so sees the close only at its idle timeout. Shutting the reading side
// down wakes it again: it reads what is left, then the end, and goes on as
// for any close. Nothing is lost: the client sends nothing more, and the
// answer to a request it finished still goes out. The server may take that
// wake-up together with the close too, so it is repeated at every sweep
// until the server closes the connection.
void TConnectionDeadlines::PassOnClose(const Entry& entry) { shutdown(entry.fd_, SHUT_RD); }

// Called with the lock held, so no socket is closed and its number reused
// while it is shut down here. Shutting the socket down makes the server's
// own loop see the end of the connection and close it the ordinary way.
void TConnectionDeadlines::Sweep() {
    int64_t now = NowMilliseconds();
    for (auto& [id, entry] : entries_) {
        if (entry->clientClosed_) PassOnClose(*entry);
        int64_t deadline = entry->deadline_.load(std::memory_order_relaxed);
        if (deadline == 0 || deadline > now) continue;
        // A connection that moved on to its next phase meanwhile keeps going.
        if (entry->deadline_.compare_exchange_strong(deadline, 0)) shutdown(entry->fd_, SHUT_RDWR);
    }
}

}  // namespace platform::isapihost
