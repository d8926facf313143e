// The places each client address holds among the host's connections, up to a
// limit an address. A connection's place comes back when the server closes
// it, or earlier, as soon as its client has gone (or the host has shut it)
// while the server is not working on a request of it: the server may close a
// connection some time after it has ended, and the client may already be
// opening new ones. Not thread-safe: its one user calls it under a lock.
#pragma once

#include <sys/socket.h>

#include <string>
#include <unordered_map>

namespace platform::isapihost {

class TAddressPlaces {
public:
    explicit TAddressPlaces(unsigned limit);
    ~TAddressPlaces();
    TAddressPlaces(const TAddressPlaces&) = delete;
    TAddressPlaces& operator=(const TAddressPlaces&) = delete;

    // Gives the connection on `fd` a place of its address, or answers false
    // when the address holds its limit.
    bool Take(int fd, const sockaddr* address);
    // The server has closed the connection, or is about to.
    void Closed(int fd);
    // Whether the server works on a request of the connection (from handing
    // it to the module till the answer); meanwhile the connection keeps its
    // place though its client has gone, and takes it again if it had lost it
    // while its request was still arriving.
    void Busy(int fd, const sockaddr* address, bool busy);

private:
    struct Held {
        std::string address;
        bool busy = false;
        bool gone = false;  // the client has gone, or the host has shut the connection
    };
    void TakeBackEnded();
    void GiveBack(std::unordered_map<int, Held>::iterator held);

    unsigned limit_;
    int ended_;  // epoll set of the held connections, telling when each client goes
    std::unordered_map<int, Held> held_;             // by descriptor
    std::unordered_map<std::string, unsigned> taken_;  // by address
};

}  // namespace platform::isapihost
