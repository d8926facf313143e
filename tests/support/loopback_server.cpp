/*
 * Listens on an IPv4 loopback address and runs an accept loop on its own thread, starting one
 * thread per accepted connection that runs the handler on the socket and then closes it. The
 * shared stop_ flag ends all of them: the accept loop and the free helpers below poll in 20 ms
 * steps and check it between steps, so handlers built on them return soon after the destructor
 * sets it.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Port 0 lets the kernel choose a free port, which getsockname reads back below.
LoopbackServer::LoopbackServer(Handler handler) : LoopbackServer(std::move(handler), "127.0.0.1", 0) {}

LoopbackServer::LoopbackServer(Handler handler, const std::string& host, int port)
    : handler_(std::move(handler)), host_(host) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("loopback server: " + host + " is no IPv4 address");
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // Saved before close, which could change errno.
        const std::string why = std::strerror(errno);
        if (listener_ >= 0) close(listener_);
        throw std::runtime_error("loopback server: cannot listen on " + host + ":" + std::to_string(port) + ": " + why);
    }
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

// Joining the acceptor first means connections_ gains no threads while they are joined; each
// handler must return once stop_ is set for its join to finish.
LoopbackServer::~LoopbackServer() {
    stop_ = true;
    acceptor_.join();
    close(listener_);
    for (std::thread& t : connections_) t.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://" + host_ + ":" + std::to_string(port_) + path;
}

void LoopbackServer::AcceptLoop() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] {
            handler_(fd, stop_);
            close(fd);
        });
    }
}

std::string ReadRequestHead(int fd, const std::atomic<bool>& stop) {
    std::string head;
    char buffer[4096];
    // May return bytes past the blank line when they came in the same recv, or a partial head when
    // the peer closed or stop was set.
    while (!stop && head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    return head;
}

void ReadUntilClosed(int fd, const std::atomic<bool>& stop, const std::function<void(std::string_view)>& received) {
    char buffer[4096];
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        if (received) received(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Pause(std::chrono::milliseconds time, const std::atomic<bool>& stop) {
    auto end = std::chrono::steady_clock::now() + time;
    while (!stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !stop;
}
