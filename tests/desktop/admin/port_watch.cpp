/*
 * Binds a listener on a random 127.x.y.z address at the requested port. A background thread
 * accepts every connection, never replies, and appends all bytes received to a shared buffer under
 * a mutex. The destructor sets the stop flag, joins the thread (which closes its connections), and
 * then closes the listener.
 */
#include "port_watch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

// A listening socket on host:port, or -1 when the address is taken.
int Listen(const std::string& host, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 16) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

}  // namespace

PortWatch::PortWatch(int port) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> part(1, 254);
    // Up to 100 random addresses are tried, with 254 choices for each of the three parts.
    for (int attempt = 0; attempt < 100 && listener_ < 0; ++attempt) {
        host_ = "127." + std::to_string(part(random)) + "." + std::to_string(part(random)) + "." +
                std::to_string(part(random));
        listener_ = Listen(host_, port);
    }
    if (listener_ < 0)
        throw std::runtime_error("PortWatch: no loopback address is free on port " + std::to_string(port));
    // The thread starts only once listener_ holds a valid socket, because Watch reads it without
    // locking.
    thread_ = std::thread([this] { Watch(); });
}

PortWatch::~PortWatch() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

std::string PortWatch::Received() {
    std::lock_guard lock(mutex_);
    return received_;
}

// Accepts and reads until stopped; connections stay open and unanswered, so
// a client waits as it would on a silent proxy.
void PortWatch::Watch() {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    while (!stop_) {
        // The 20 ms poll timeout bounds how long the destructor waits for stop_ to be seen.
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // Each accepted socket joins the poll set; connections_ counts accepts and is never
            // lowered on close.
            if (fd >= 0) fds.push_back({fd, POLLIN, 0}), ++connections_;
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            // POLLHUP is watched too, so a closed peer makes recv return 0 and its slot is
            // retired.
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                std::lock_guard lock(mutex_);
                received_.append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;  // poll skips it from now on
            }
        }
    }
    // Sockets still open at stop are closed here; index 0 is the listener, which the destructor
    // closes.
    for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].fd >= 0) close(fds[i].fd);
}
