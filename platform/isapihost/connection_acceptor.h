// Accepts connections on the listening socket on a thread of its own and
// hands each to the server, which spreads them evenly over its I/O threads;
// connections beyond the global cap, or beyond their client address's limit,
// are closed at once.
#pragma once

#include <sys/socket.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "address_places.h"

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
    void Closed(int fd);
    // Whether the server works on a request of the connection (see TAddressPlaces::Busy).
    void Busy(int fd, const sockaddr* address, bool busy);

private:
    void Accept();
    bool TakeSlot(int fd, const sockaddr* address);
    void Admit(int fd, const sockaddr* address, socklen_t length);

    int listenFd_;
    unsigned maxOpen_;
    HandOver handOver_;
    int stopFd_;
    std::mutex lock_;
    unsigned open_ GUARDED_BY(lock_) = 0;
    std::unique_ptr<TAddressPlaces> places_ GUARDED_BY(lock_);  // none without a per-address limit
    std::thread thread_;
};

}  // namespace platform::isapihost
