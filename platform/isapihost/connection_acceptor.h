// Accepts connections on the listening socket on a thread of its own and
// hands each to the server, which spreads them evenly over its I/O threads;
// connections beyond the global cap, or beyond their client address's limit,
// are closed at once. A client's place is its own again once its connection
// has ended, though the server may close the connection some time later.
#pragma once

#include <sys/socket.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "thread_annotations.h"

namespace platform::isapihost {

class TConnectionAcceptor {
public:
    // Takes over a connection, or closes it and answers false.
    using HandOver = std::function<bool(int fd, const sockaddr* address, socklen_t length)>;

    // `maxPerAddress` 0: no limit; `maxOpen`: open connections from all addresses together.
    TConnectionAcceptor(int listenFd, unsigned maxPerAddress, unsigned maxOpen);
    ~TConnectionAcceptor();
    TConnectionAcceptor(const TConnectionAcceptor&) = delete;
    TConnectionAcceptor& operator=(const TConnectionAcceptor&) = delete;

    // Starts accepting, on a thread of its own.
    void Start(HandOver handOver);
    // Accepts no more; later connections wait in the socket's backlog.
    void Stop();
    // A connection handed over has ended; called before its descriptor closes.
    void Closed(int fd, const sockaddr* address);
    // Whether the server works on a request of the connection, from handing
    // it to the module till the answer: meanwhile the connection keeps its
    // place even when its client has gone.
    void Busy(int fd, const sockaddr* address, bool busy);

private:
    struct Held {
        int fd;
        bool busy;
    };
    void Accept();
    bool TakeSlot(int fd, const sockaddr* address);
    void Reclaim(std::vector<Held>& held) REQUIRES(lock_);
    void Admit(int fd, const sockaddr* address, socklen_t length);

    int listenFd_;
    unsigned maxPerAddress_;
    unsigned maxOpen_;
    HandOver handOver_;
    int stopFd_;
    std::mutex lock_;
    unsigned open_ GUARDED_BY(lock_) = 0;
    // the connections holding each address's places
    std::unordered_map<std::string, std::vector<Held>> perAddress_ GUARDED_BY(lock_);
    std::thread thread_;
};

}  // namespace platform::isapihost
