/*
 * Listens on a loopback port the kernel picks and accepts connections on a background thread,
 * holding each one open without reading or writing, so a client waits out its own time-out.
 */
#include "silent_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

SilentPeer::SilentPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The value-initialised address leaves the port zero, so bind takes a free port, and
    // getsockname writes the chosen one back into the same address.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("silent peer: cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { AcceptLoop(); });
}

SilentPeer::~SilentPeer() {
    stopping_ = true;
    // Joining first means accepted_ no longer changes while its sockets close.
    thread_.join();
    for (int fd : accepted_) close(fd);
    close(listener_);
}

void SilentPeer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms poll limit lets the loop notice stopping_ instead of blocking in accept.
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(listener_, nullptr, nullptr);
        if (fd >= 0) accepted_.push_back(fd);  // held open, never read or written
    }
}
