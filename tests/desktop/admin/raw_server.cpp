/*
 * Listens on a loopback port the system picks and, on an acceptor thread, hands each accepted
 * socket to the script on a thread of its own, which closes the socket when the script returns.
 * One stop flag ends the accept loop and is passed to every script. The destructor sets it, joins
 * the acceptor, closes the listener and then joins each connection thread. ReadRequestHead,
 * WriteAll and Pause are building blocks for scripts, and the two that wait give up once stop is
 * set.
 */
#include "raw_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

RawServer::RawServer(Script script) : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("RawServer: cannot listen on loopback");
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawServer::~RawServer() {
    stop_ = true;
    acceptor_.join();
    close(listener_);
    // Connection threads are joined after the acceptor, so none is added while the vector is
    // walked; a script that ignores stop keeps this waiting.
    for (std::thread& t : connections_) t.join();
}

std::string RawServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawServer::AcceptLoop() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The lock guards connections_; the destructor reads it unlocked only after the acceptor
        // has been joined.
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] {
            script_(fd, stop_);
            close(fd);
        });
    }
}

std::string ReadRequestHead(int fd, const std::atomic<bool>& stop) {
    std::string head;
    char buffer[4096];
    // The loop stops at the first CRLF CRLF, so any body bytes that arrived in the same read stay
    // in the result.
    while (!stop && head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed the connection, and the partial head is returned.
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    return head;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Pause(std::chrono::milliseconds time, const std::atomic<bool>& stop) {
    auto end = std::chrono::steady_clock::now() + time;
    // Sleeping in 5 ms steps lets a stop cut the pause short within one step.
    while (!stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !stop;
}
